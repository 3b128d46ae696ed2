#include "core/analysis/filters/GaussianBlur.h"

#include "core/image/SimdLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace simd;

inline float truncateToByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return float(int(v));
}

// One position of a line, in the documented order.
inline float blurAt(const float* a, int len, int i, const GaussianKernel& g) {
    const float* k = g.weight.data();
    float sum = k[0] * a[i];
    for (int j = 1; j < g.n; ++j) {
        bool left = i - j >= 0, right = i + j < len;
        if (left && right)
            sum += k[j] * (a[i - j] + a[i + j]);
        else if (right)
            sum += k[j] * a[i + j];
        else if (left)
            sum += k[j] * a[i - j];
    }
    if (i < g.n) sum += g.tail[size_t(i)] * a[0];
    if (i >= len - g.n) sum += g.tail[size_t(len - 1 - i)] * a[len - 1];
    return sum;
}

// Sums clamped to 0..255 and truncated, as bytes or as floats.
template <int L> [[gnu::always_inline]] inline Vec<int32_t, L> truncatedBytes(Vec<float, L> v) {
    v = v > 0 ? v : 0; // not a number gives 0 too, as in the scalar form
    return __builtin_convertvector(v > 255 ? 255 : v, Vec<int32_t, L>);
}
template <int L> [[gnu::always_inline]] inline void storeTruncated(uint8_t* out, Vec<float, L> sum) {
    storeBytes<L>(out, truncatedBytes<L>(sum));
}
template <int L> [[gnu::always_inline]] inline void storeTruncated(float* out, Vec<float, L> sum) {
    store(out, __builtin_convertvector(truncatedBytes<L>(sum), Vec<float, L>));
}

// Positions x0 .. x1 - 1 where every sample exists, L at a time (the last
// block overlaps its neighbour): centre[x] weighted by k[0], then for j = 1 ..
// n - 1 the pair before[j][x] + after[j][x] weighted by k[j]. N is n when it is
// known at compile time (weights in registers), else 0. The sums, truncated to
// byte values, go to bytes or to floats.
template <int L, int N, class Out>
[[gnu::always_inline]] inline void blurSpan(const float* centre, const float* const* before,
                                            const float* const* after, int x0, int x1,
                                            const GaussianKernel& g, Out* out) {
    constexpr int MaxHoisted = 8;
    const int n = N ? N : g.n;
    using Floats = Vec<float, L>;
    Floats k[MaxHoisted];
    for (int j = 0; j < std::min(n, MaxHoisted); ++j) k[j] = splat<L>(g.weight[size_t(j)]);
    for (int x = x0; x < x1; x += L) {
        const int at = std::min(x, x1 - L);
        Floats sum = k[0] * load<L>(centre + at);
        for (int j = 1; j < n; ++j) {
            const Floats kj = j < MaxHoisted ? k[j] : splat<L>(g.weight[size_t(j)]);
            sum += kj * (load<L>(before[j] + at) + load<L>(after[j] + at));
        }
        storeTruncated<L>(out + at, sum);
    }
}

// The row pass of one line: a (len floats) into out, truncated to byte values.
template <int L, int N>
[[gnu::always_inline]] inline void blurLine(const float* a, int len, float* out, const GaussianKernel& g,
                                            const float** before, const float** after) {
    const int n = g.n;
    const int interiorEnd = len - n >= n + L ? len - n : n;
    for (int j = 1; j < n; ++j) before[j] = a - j, after[j] = a + j;
    blurSpan<L, N>(a, before, after, n, interiorEnd, g, out);
    for (int i = 0; i < n; ++i) out[i] = truncateToByte(blurAt(a, len, i, g));
    for (int i = interiorEnd; i < len; ++i) out[i] = truncateToByte(blurAt(a, len, i, g));
}

// The column pass of output row y: all columns at once, rows as the positions.
// Near the top and bottom the terms that exist, and the end weights, are the
// same for every column, so those rows are vectorised as well.
template <int L, int N>
[[gnu::always_inline]] inline void blurColumnsRow(const float* const* rows, int width, int height, int y,
                                                  const GaussianKernel& g, uint8_t* out, const float** before,
                                                  const float** after) {
    const int n = g.n;
    const bool topEnd = y < n, bottomEnd = y >= height - n;
    if (!topEnd && !bottomEnd && width >= L) {
        for (int j = 1; j < n; ++j) before[j] = rows[y - j], after[j] = rows[y + j];
        blurSpan<L, N>(rows[y], before, after, 0, width, g, out);
        return;
    }
    const float* k = g.weight.data();
    const float* first = rows[0];
    const float* last = rows[height - 1];
    const float tTop = topEnd ? g.tail[size_t(y)] : 0,
                tBottom = bottomEnd ? g.tail[size_t(height - 1 - y)] : 0;
    auto column = [&](int x) {
        float sum = k[0] * rows[y][x];
        for (int j = 1; j < n; ++j) {
            bool up = y - j >= 0, down = y + j < height;
            if (up && down)
                sum += k[j] * (rows[y - j][x] + rows[y + j][x]);
            else if (down)
                sum += k[j] * rows[y + j][x];
            else if (up)
                sum += k[j] * rows[y - j][x];
        }
        if (topEnd) sum += tTop * first[x];
        if (bottomEnd) sum += tBottom * last[x];
        return sum;
    };
    if (width < L) {
        for (int x = 0; x < width; ++x) out[x] = uint8_t(truncateToByte(column(x)));
        return;
    }
    for (int x = 0; x < width; x += L) {
        const int at = std::min(x, width - L);
        Vec<float, L> sum = splat<L>(k[0]) * load<L>(rows[y] + at);
        for (int j = 1; j < n; ++j) {
            bool up = y - j >= 0, down = y + j < height;
            if (up && down)
                sum += splat<L>(k[j]) * (load<L>(rows[y - j] + at) + load<L>(rows[y + j] + at));
            else if (down)
                sum += splat<L>(k[j]) * load<L>(rows[y + j] + at);
            else if (up)
                sum += splat<L>(k[j]) * load<L>(rows[y - j] + at);
        }
        if (topEnd) sum += splat<L>(tTop) * load<L>(first + at);
        if (bottomEnd) sum += splat<L>(tBottom) * load<L>(last + at);
        storeTruncated<L>(out + at, sum);
    }
}

[[gnu::always_inline]] inline void widenRow(float* __restrict out, const uint8_t* __restrict in, int w) {
    for (int x = 0; x < w; ++x) out[x] = in[x];
}

// Row-pass results for the rows the column pass can reach: a ring of 2n - 1
// rows, filled ahead of the output row. Output row y is written only after
// rows up to y + n - 1 were read, so the source may be the target.
template <int N> struct BlurPlane {
    template <int L>
    [[gnu::always_inline]] static void run(const PlaneView& target, const PlaneView& source,
                                           const GaussianKernel& g) {
        const int w = source.width, h = source.height, n = g.n;
        const bool doRows = 2 * n < w, doColumns = 2 * n < h;
        const int ringRows = 2 * n - 1;
        std::vector<float> ring(size_t(ringRows) * size_t(w));
        std::vector<float> line(static_cast<size_t>(w));
        std::vector<const float*> rowAt(size_t(h), nullptr), before(static_cast<size_t>(n)),
            after(static_cast<size_t>(n));
        int filled = -1;
        for (int y = 0; y < h; ++y) {
            for (const int last = doColumns ? std::min(y + n - 1, h - 1) : y; filled < last;) {
                ++filled;
                float* r = ring.data() + size_t(filled % ringRows) * size_t(w);
                if (doRows) {
                    widenRow(line.data(), source.row(filled), w);
                    blurLine<L, N>(line.data(), w, r, g, before.data(), after.data());
                } else {
                    widenRow(r, source.row(filled), w);
                }
                rowAt[size_t(filled)] = r;
            }
            uint8_t* out = target.row(y);
            if (doColumns) {
                blurColumnsRow<L, N>(rowAt.data(), w, h, y, g, out, before.data(), after.data());
            } else {
                const float* r = rowAt[size_t(y)];
                for (int x = 0; x < w; ++x) out[x] = uint8_t(r[x]);
            }
        }
    }
};

} // namespace

GaussianKernel makeGaussianKernel(float sigma) {
    GaussianKernel g;
    if (!(sigma > 0) || !(sigma < 1e6f)) return g;
    const int n = int(std::ceil(3.0f * sigma)) + 1;
    std::vector<float> k(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) k[size_t(i)] = std::exp(-0.5f * float(i * i) / (sigma * sigma));
    if (n > 3) {
        // Taper the tail: from the end inward, the smallest sqrt(k[i]) / (n - i).
        float smallest = INFINITY;
        int i = n - 1;
        for (; i > n / 2; --i) {
            float v = std::sqrt(k[size_t(i)]) / float(n - i);
            if (!(v < smallest)) break;
            smallest = v;
        }
        const float smallestSquared = smallest * smallest;
        for (int j = i + 2; j < n; ++j) k[size_t(j)] = float((n - j) * (n - j)) * smallestSquared;
    }
    float sides = 0;
    for (int i = 1; i < n; ++i) sides += k[size_t(i)];
    const float total = k[0] + 2 * sides;
    for (float& w : k) w /= total;
    g.tail.resize(size_t(n));
    float cumulative = 0;
    for (int i = 0; i < n; ++i) {
        cumulative += k[size_t(i)];
        g.tail[size_t(i)] = (k[0] + 1) / 2 - cumulative;
    }
    g.n = n;
    g.weight = std::move(k);
    return g;
}

void gaussianBlurPlane(const PlaneView& target, const PlaneView& source, const GaussianKernel& g) {
    if (g.n <= 0 || source.empty()) return;
    const int w = source.width, h = source.height;
    if (2 * g.n >= w && 2 * g.n >= h) {
        if (target.data != source.data)
            for (int y = 0; y < h; ++y) std::memcpy(target.row(y), source.row(y), size_t(w));
        return;
    }
    // Small kernels (sigma up to about 1.5) get their weights in registers.
    switch (g.n) {
    case 2:
        return runWidest<BlurPlane<2>>(target, source, g);
    case 3:
        return runWidest<BlurPlane<3>>(target, source, g);
    case 4:
        return runWidest<BlurPlane<4>>(target, source, g);
    case 5:
        return runWidest<BlurPlane<5>>(target, source, g);
    case 6:
        return runWidest<BlurPlane<6>>(target, source, g);
    default:
        return runWidest<BlurPlane<0>>(target, source, g);
    }
}

void GaussianBlur(CZRimage& region, float sigma) {
    GaussianKernel g = makeGaussianKernel(sigma);
    if (g.n <= 0) return;
    // Each source row is read before its output row is written.
    forEachPlaneSharedSource(region,
                             [&](const PlaneView& t, const PlaneView& s) { gaussianBlurPlane(t, s, g); });
}
