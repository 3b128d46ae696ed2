// The flow sums against a plain per-pixel reference: frames at offsets, the
// first cover seeding, the 3 x 3 minimum at frame edges, long runs that would
// overflow 32-bit arithmetic, and the spreads of single frames.

#include "core/dynamic/flow/FcfAccumulator.h"

#include "core/image/GreyConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {
// One frame's pixels and the position of its top-left corner on the common canvas.
struct Placed {
    std::vector<uint8_t> pixels; // w x h
    int x = 0, y = 0;            // canvas position
};

// Population standard deviation, dividing by n rather than n − 1; for example, {1, 3} gives mean 2
// and sd 1. An empty set gives 0.
double sd(const std::vector<double>& v) {
    if (v.empty()) return 0;
    double mean = 0, sq = 0;
    for (double a : v) mean += a;
    mean /= double(v.size());
    for (double a : v) sq += (a - mean) * (a - mean);
    return std::sqrt(sq / double(v.size()));
}

// The maps computed the long way.
FcfMaps reference(const std::vector<Placed>& frames, int w, int h, int cw, int ch) {
    const size_t n = size_t(cw) * size_t(ch);
    std::vector<std::vector<double>> xs(n), ds(n);
    // last of −1 marks a canvas pixel that no frame has covered yet.
    std::vector<int> last(n, -1);
    std::vector<double> rmsSum(n, 0);
    for (const Placed& f : frames) {
        std::vector<int> d2(size_t(w) * size_t(h), 0);
        std::vector<bool> had(size_t(w) * size_t(h), false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int cx = x + f.x, cy = y + f.y;
                if (cx < 0 || cy < 0 || cx >= cw || cy >= ch) continue;
                const size_t c = size_t(cy) * size_t(cw) + size_t(cx);
                const int v = f.pixels[size_t(y) * size_t(w) + size_t(x)];
                // A pixel's first cover only seeds last. A pixel covered k times therefore has k −
                // 1 values and differences, and conc excludes its first value.
                if (last[c] >= 0) {
                    xs[c].push_back(v);
                    ds[c].push_back(v - last[c]);
                    // Squared differences are kept per frame pixel, so the minimum below looks
                    // only at this frame's neighbours.
                    d2[size_t(y) * size_t(w) + size_t(x)] = (v - last[c]) * (v - last[c]);
                    had[size_t(y) * size_t(w) + size_t(x)] = true;
                }
                last[c] = v;
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!had[size_t(y) * size_t(w) + size_t(x)]) continue;
                // Takes the minimum squared difference over the 3 × 3 neighbourhood, clipped at
                // the frame edge: a corner pixel looks at 4 pixels. Neighbours with no difference
                // this frame still count as 0.
                int m = 1 << 30;
                for (int j = std::max(0, y - 1); j <= std::min(h - 1, y + 1); ++j)
                    for (int i = std::max(0, x - 1); i <= std::min(w - 1, x + 1); ++i)
                        m = std::min(m, d2[size_t(j) * size_t(w) + size_t(i)]);
                rmsSum[size_t(y + f.y) * size_t(cw) + size_t(x + f.x)] += m;
            }
    }
    FcfMaps out;
    out.width = cw;
    out.height = ch;
    for (size_t c = 0; c < n; ++c) {
        out.conc.push_back(sd(xs[c]));
        out.flux.push_back(sd(ds[c]));
        // rms is the square root of the summed minima over the number of differences, and 0 for a
        // pixel with none.
        out.rms.push_back(xs[c].empty() ? 0 : std::sqrt(rmsSum[c] / double(xs[c].size())));
    }
    return out;
}

void expectNear(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], want[i], 1e-6 * std::max(1.0, want[i])) << what << " at " << i;
}
} // namespace

TEST(FcfAccumulator, MatchesThePerPixelReference) {
    struct Case {
        const char* name;
        int frames, w, h, shift; // shift: largest offset step
        int lo, hi;              // pixel value range
    } cases[] = {
        {"still frames", 6, 9, 7, 0, 0, 255},
        {"frames at offsets", 8, 9, 7, 2, 0, 255},
        {"one column wide", 5, 1, 6, 1, 0, 255},
        {"long run of extremes (sums past 32 bits)", 400, 4, 3, 0, 254, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> value(c.lo, c.hi), step(-c.shift, c.shift);
        std::vector<Placed> frames;
        int x = 0, y = 0;
        for (int f = 0; f < c.frames; ++f) {
            Placed p;
            for (int i = 0; i < c.w * c.h; ++i) {
                // Extremes alternate 0 and 255 to make the largest sums.
                p.pixels.push_back(uint8_t(c.lo == 254 ? (f + i) % 2 * 255 : value(random)));
            }
            // Offsets walk randomly, moving at most shift in each axis per frame.
            x += step(random);
            y += step(random);
            p.x = x;
            p.y = y;
            frames.push_back(p);
        }
        int minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (const Placed& p : frames) {
            minX = std::min(minX, p.x), minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
        }
        // Offsets are shifted so the smallest is 0, and the canvas grows by the spread. For
        // example, x offsets from −3 to 2 give width w + 5.
        for (Placed& p : frames) p.x -= minX, p.y -= minY;
        const int cw = c.w + maxX - minX, ch = c.h + maxY - minY;
        FcfAccumulator acc;
        ASSERT_TRUE(acc.reset(cw, ch));
        CZRimage frame(c.w, c.h, 0, FieldMode::Frame, ColourSet::Grey);
        GreyFrame grey;
        for (const Placed& p : frames) {
            for (int j = 0; j < c.h; ++j)
                for (int i = 0; i < c.w; ++i) frame.row(j)[i] = p.pixels[size_t(j) * size_t(c.w) + size_t(i)];
            ASSERT_TRUE(grey.set(frame));
            acc.add(grey, p.x, p.y);
        }
        const FcfMaps got = acc.maps(), want = reference(frames, c.w, c.h, cw, ch);
        expectNear(got.conc, want.conc, "conc");
        expectNear(got.flux, want.flux, "flux");
        expectNear(got.rms, want.rms, "rms");
    }
}

TEST(FcfAccumulator, PixelsWithOneFrameOrNoneAreZero) {
    FcfAccumulator acc;
    ASSERT_TRUE(acc.reset(6, 3));
    CZRimage frame(4, 3, 0, FieldMode::Frame, ColourSet::Grey);
    GreyFrame grey;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) frame.row(j)[i] = uint8_t(40 * i + j);
    ASSERT_TRUE(grey.set(frame));
    // A single frame gives no differences, so conc and rms are 0 everywhere.
    acc.add(grey, 0, 0); // a single frame: every covered pixel has count 1
    FcfMaps maps = acc.maps();
    for (double v : maps.conc) EXPECT_EQ(v, 0);
    for (double v : maps.rms) EXPECT_EQ(v, 0);
    acc.add(grey, 2, 0); // columns 0-1 and 4-5 are covered once, 2-3 twice
    EXPECT_EQ(acc.coverage(0, 0), 1);
    EXPECT_EQ(acc.coverage(3, 0), 2);
    EXPECT_EQ(acc.coverage(5, 2), 1);
    maps = acc.maps();
    EXPECT_EQ(maps.flux[5], 0);
    // Pixel 5 was covered once and pixel 2 twice. One difference has a spread of 0, so both fluxes
    // are 0.
    EXPECT_EQ(maps.flux[2], 0); // one difference has no spread
}

TEST(FcfAccumulator, ColourAndFieldFramesBecomeGreyLines) {
    CZRimage colour(2, 1, 0, FieldMode::Frame, ColourSet::Colour);
    // Colour rows hold three bytes per pixel in blue, green, red order, while weightedGrey is
    // given red, green, blue.
    colour.row(0)[0] = 10, colour.row(0)[1] = 20, colour.row(0)[2] = 30; // blue, green, red
    colour.row(0)[3] = colour.row(0)[4] = colour.row(0)[5] = 200;
    GreyFrame grey;
    ASSERT_TRUE(grey.set(colour));
    EXPECT_EQ(grey.row(0)[0], weightedGrey(rgbWeights(), 30, 20, 10));
    EXPECT_EQ(grey.row(0)[1], weightedGrey(rgbWeights(), 200, 200, 200));

    // A first-field image 4 rows high stores 2 rows. The grey frame repeats each stored row, so
    // rows 0 and 1 come from stored row 0 and row 3 from stored row 1.
    CZRimage field(3, 4, 0, FieldMode::FirstField, ColourSet::Grey); // two stored rows
    field.row(0)[0] = 5;
    field.row(1)[0] = 9;
    ASSERT_TRUE(grey.set(field));
    ASSERT_EQ(grey.height, 4);
    EXPECT_EQ(grey.row(0)[0], 5);
    EXPECT_EQ(grey.row(1)[0], 5);
    EXPECT_EQ(grey.row(3)[0], 9);
}
