/*
 * Builds pictures with a dark vertical band and two-point dimension lines, then checks
 * sampleProfile and measureCapillaryWidth against the known band columns. Profiles are read
 * through imagePixels or through any PixelSource callable, with one sample per pixel step along
 * the line's path and samples averaged across wide lines. The width test runs a table of method
 * numbers through one line and one scale. The remaining tests cover reading colour as grey, the
 * stored defaults under the "capwidth" settings section, and how an accepted width is written into
 * a line's label.
 */
#include "core/dimensions/CapillaryWidth.h"
#include "core/dimensions/CDimLine.h"
#include "core/image/CZRimage.h"
#include "core/image/GreyConversion.h"
#include "core/settings/SettingsStore.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
// A bright picture with a dark vertical capillary over columns [from, to).
std::unique_ptr<CZRimage> band(int from, int to, int colourSet = ColourSet::Grey) {
    // The picture is 100 x 60 in frame mode. Every byte of each pixel gets the same level, so a
    // colour picture holds equal red, green and blue.
    auto image = std::make_unique<CZRimage>(100, 60, 0, FieldMode::Frame, colourSet);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
            // Columns from to to-1 read 40 and all others read 200, so band(40, 50) darkens
            // columns 40 to 49.
            uint8_t level = x >= from && x < to ? 40 : 200;
            uint8_t* p = image->row(y) + x * image->bytesPerPixel;
            for (int b = 0; b < image->bytesPerPixel; ++b) p[b] = level;
        }
    }
    return image;
}

std::unique_ptr<CDimLine> line(DimPoint a, DimPoint b, int width = 1) {
    auto l = std::make_unique<CDimLine>();
    l->width = width;
    l->AddPoint(a);
    l->AddPoint(b);
    return l;
}
} // namespace

TEST(CapillaryWidth, ProfileAlongALineFollowsThePicture) {
    auto image = band(40, 50);
    Cubyte1Vect profile;
    // Both end pixels are sampled: x runs from 20 to 80, giving 61 samples, and sample i reads
    // column 20 + i. Samples 20 and 29 fall on the dark columns 40 and 49, and sample 30 falls on
    // the bright column 50.
    ASSERT_TRUE(sampleProfile(*line({20, 30}, {80, 30}), imagePixels(*image), profile));
    ASSERT_EQ(profile.count(), 61u);
    EXPECT_EQ(profile.at(19), 200);
    EXPECT_EQ(profile.at(20), 40);
    EXPECT_EQ(profile.at(29), 40);
    EXPECT_EQ(profile.at(30), 200);
    // A polyline is sampled along its path.
    auto bent = line({20, 10}, {20, 30});
    // The path runs 20 steps down x = 20 and then 40 steps along y = 30, 61 samples in all. Sample
    // 40 is column 40, the first dark one, and sample 39 is column 39.
    bent->AddPoint({60, 30});
    ASSERT_TRUE(sampleProfile(*bent, imagePixels(*image), profile));
    ASSERT_EQ(profile.count(), 61u);
    EXPECT_EQ(profile.at(40), 40);
    EXPECT_EQ(profile.at(39), 200);
    CDimLine mark;
    mark.AddPoint({1, 1});
    // A single-point mark has no path to sample, so sampling reports failure.
    EXPECT_FALSE(sampleProfile(mark, imagePixels(*image), profile));
}

TEST(CapillaryWidth, WideLinesAverageAcrossAndOutsidePixelsAreLeftOut) {
    // Only row 30 is dark: a line three pixels wide sees a third of it.
    CZRimage image(50, 50, 0, FieldMode::Frame, ColourSet::Grey);
    // Rows 29 and 31 are 90 and row 30 is 0, so a width-3 line along row 30 averages (90 + 0 + 90)
    // / 3 = 60.
    for (int x = 0; x < 50; ++x)
        image.setPixel(x, 29, 90), image.setPixel(x, 30, 0), image.setPixel(x, 31, 90);
    Cubyte1Vect profile;
    ASSERT_TRUE(sampleProfile(*line({0, 30}, {10, 30}, 3), imagePixels(image), profile));
    EXPECT_EQ(profile.at(5), 60);
    // Half the line lies off the picture.
    ASSERT_TRUE(sampleProfile(*line({-5, 29}, {4, 29}), imagePixels(image), profile));
    EXPECT_EQ(profile.at(0), 0);
    EXPECT_EQ(profile.at(9), 90);
    // Hostile widths are bounded.
    ASSERT_TRUE(sampleProfile(*line({0, 30}, {3, 30}, 2000000000), imagePixels(image), profile));
}

TEST(CapillaryWidth, WidthInUnitsByMethod) {
    auto image = band(40, 50);
    auto across = line({20, 30}, {80, 30});
    // Each case gives a method number, the expected width in units and the expected sample count.
    // At a scale of 2.0 the width is twice the count, so 10 samples give 20.0 and 13 give 26.0.
    // Methods 1 and 2 count exactly the ten dark columns, methods 0 and 3 count 13, and method 5
    // gives -1 and 0, meaning no result.
    struct Case {
        int method;
        double width;
        int samples;
    } cases[] = {{1, 20.0, 10}, {2, 20.0, 10}, {0, 26.0, 13}, {3, 26.0, 13}, {5, -1.0, 0}};
    for (const Case& c : cases) {
        CapillaryWidth w = measureCapillaryWidth(*across, imagePixels(*image), 2.0, 2.0, {c.method, 0.9});
        EXPECT_EQ(w.samples, c.samples) << c.method;
        EXPECT_DOUBLE_EQ(w.width, c.width) << c.method;
    }
    // A flat picture has no capillary.
    CZRimage flat(100, 60, 0, FieldMode::Frame, ColourSet::Grey);
    // This picture's pixels are never written, so there is no band and the width comes back as -1.
    EXPECT_EQ(measureCapillaryWidth(*across, imagePixels(flat), 1, 1, {2, 0.9}).width, -1.0);
}

TEST(CapillaryWidth, ColourPicturesAreMeasuredInGrey) {
    auto image = band(40, 50, ColourSet::Colour);
    Cubyte1Vect profile;
    ASSERT_TRUE(sampleProfile(*line({20, 30}, {80, 30}), imagePixels(*image), profile));
    // The shared truncating colour-to-grey rule: 200 grey in colour reads as 198.
    EXPECT_EQ(profile.at(25), weightedGrey(rgbWeights(), 40, 40, 40));
    EXPECT_EQ(profile.at(5), weightedGrey(rgbWeights(), 200, 200, 200));
}

TEST(CapillaryWidth, AnyPixelSourceWillDo) {
    // Columns 10 to 20 read 10 and all others read 250. Method 1 counts those 11 samples, and
    // times 0.5 that gives 5.5. Start and end are the bright columns 9 and 21 on either side of
    // the run.
    PixelSource ramp = [](int x, int) { return x < 10 || x > 20 ? 250 : 10; };
    CapillaryWidth w = measureCapillaryWidth(*line({0, 0}, {30, 0}), ramp, 0.5, 0.5, {1, 0.9});
    EXPECT_EQ(w.samples, 11);
    EXPECT_DOUBLE_EQ(w.width, 5.5);
    EXPECT_EQ(w.start, 9);
    EXPECT_EQ(w.end, 21);
}

TEST(CapillaryWidth, SettingsHaveTheirDefaults) {
    TempDir dir;
    // The guard and the test settings in a temporary directory keep the writes below out of other
    // tests.
    ProcessStateGuard guard;
    useTestSettings(dir);
    CapillaryWidthSettings s = readCapillaryWidthSettings();
    EXPECT_EQ(s.method, 2);
    EXPECT_EQ(s.fraction, 0.9);
    // The method is stored under key "method" and the fraction under key "pointonrise", both in
    // section "capwidth", and both read back once set.
    settings().setInt("capwidth", "method", 1);
    settings().setDouble("capwidth", "pointonrise", 0.5);
    s = readCapillaryWidthSettings();
    EXPECT_EQ(s.method, 1);
    EXPECT_EQ(s.fraction, 0.5);
}

TEST(CapillaryWidth, AnAcceptedWidthKeepsTheLinesOwnLabel) {
    const struct {
        const char* label;
        const char* after;
    } cases[] = {{"", "w=12.5 um"}, {"loop 3", "loop 3"}};
    // An empty label becomes "w=" followed by the width, while a label already present is left as
    // it was.
    for (const auto& c : cases) {
        CDimLine line;
        line.label = c.label;
        noteAcceptedWidth(line, "12.5 um");
        EXPECT_EQ(line.label, c.after);
    }
}
