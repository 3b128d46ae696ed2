/*
 * Checks traces built from images. A grey-level profile along a dimension line must equal the
 * line's own sampling and carry its scale, units and label. A profile document refreshes its trace
 * in place only while the length holds, histograms count a whole image or a region, and a
 * two-dimensional trace becomes a picture and a row profile.
 */
#include "ChartTestSupport.h"

#include "core/charts/ChartDocuments.h"
#include "core/charts/ImageTraces.h"
#include "core/dimensions/CDimLine.h"
#include "core/dimensions/CapillaryWidth.h"
#include "core/image/CZRimage.h"

namespace {

// Pixel (x, y) holds 3x + y, so (2, 1) is 7. A 64 by 48 image peaks at 236, which still fits a
// byte.
std::unique_ptr<CZRimage> gradient(int w, int h) {
    auto image = std::make_unique<CZRimage>(w, h, 0, FieldMode::Frame, ColourSet::Grey);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image->row(y)[x] = uint8_t(3 * x + y);
    return image;
}

std::unique_ptr<CDimLine> line(std::vector<DimPoint> points, int width = 1, const std::string& label = {}) {
    auto l = std::make_unique<CDimLine>();
    for (DimPoint p : points) l->AddPoint(p);
    l->width = width;
    l->label = label;
    return l;
}

TEST(ImageTraces, ProfileIsTheDimensionSamplingWithTheLinesUnits) {
    auto image = gradient(64, 48);
    for (int width : {1, 3}) {
        auto l = line({{5, 10}, {45, 40}}, width, "capillary 1");
        // Both widths are compared with sampleProfile on the same pixels. The line from (5, 10) to
        // (45, 40) runs 40 by 30.
        auto trace = greyLevelProfile(*l, *image, 2.0, 2.0, "um");
        ASSERT_TRUE(trace);
        Cubyte1Vect expected;
        ASSERT_TRUE(sampleProfile(*l, imagePixels(*image), expected));
        ASSERT_EQ(trace->size(), expected.count());
        EXPECT_EQ(trace->size(), 51u); // 50 pixels long, both ends included
        for (uint32_t i = 0; i < trace->size(); ++i)
            ASSERT_EQ(trace->vector->getDouble(i), expected.getDouble(i)) << i;
        // Type code 2 is the one-byte unsigned class.
        EXPECT_EQ(dataTypeCode(*trace->vector), 2);
        EXPECT_DOUBLE_EQ(trace->xStep, 2.0);
        EXPECT_DOUBLE_EQ(trace->dispXScale, 0.5);
        EXPECT_EQ(trace->name, "capillary 1");
        EXPECT_EQ(trace->xUnits, "um");
    }
    // Along a row of the gradient every step adds 3 grey levels.
    auto row = greyLevelProfile(*line({{0, 7}, {10, 7}}), *image, 1, 1, "px");
    EXPECT_EQ(rawValues(*row), (std::vector<double>{7, 10, 13, 16, 19, 22, 25, 28, 31, 34, 37}));
    EXPECT_EQ(row->name, "Grey level");
    EXPECT_FALSE(greyLevelProfile(*line({{3, 3}}), *image, 1, 1, "px"));
}

TEST(ImageTraces, ProfileDocumentKeepsItsTraceWhileTheLineKeepsItsLength) {
    auto image = gradient(64, 48);
    ZliveChartDoc doc;
    doc.quiet = true;
    doc.OnNewDocument();
    ASSERT_TRUE(doc.showProfile(*line({{0, 0}, {20, 0}}), *image, 1, 1, "px"));
    ZRTrace* first = doc.trace(0);
    first->colour = 0xFF;
    ASSERT_TRUE(doc.showProfile(*line({{0, 5}, {20, 5}}), *image, 1, 1, "px"));
    // A line of the same length reuses the trace object, so the colour set on it survives while
    // the values follow the new row 5.
    EXPECT_EQ(doc.trace(0), first); // same length: refreshed in place
    EXPECT_EQ(doc.trace(0)->colour, 0xFFu);
    EXPECT_EQ(doc.trace(0)->vector->getDouble(0), 5);
    ASSERT_TRUE(doc.showProfile(*line({{0, 5}, {30, 5}}), *image, 1, 1, "px"));
    EXPECT_EQ(doc.traceCount(), 1u);
    EXPECT_EQ(doc.trace(0)->size(), 31u); // made anew
    EXPECT_EQ(doc.trace(0)->colour, 0u);
    EXPECT_FALSE(doc.showProfile(*line({{1, 1}}), *image, 1, 1, "px"));
    // A failed profile leaves the previous, longer trace as it was.
    EXPECT_EQ(doc.trace(0)->size(), 31u);
}

TEST(ImageTraces, HistogramCountsTheRegionOrTheWholeImage) {
    auto image = gradient(4, 2); // 0 3 6 9 / 1 4 7 10
    auto all = greyLevelHistogram(*image);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 256u);
    // Each of the eight pixel values occurs once, so bin 3 holds 1, bin 2 holds 0 and the 256 bins
    // sum to 8.
    EXPECT_EQ(all->vector->getDouble(3), 1);
    EXPECT_EQ(all->vector->getDouble(2), 0);
    double total = 0;
    for (uint32_t i = 0; i < 256; ++i) total += all->vector->getDouble(i);
    EXPECT_EQ(total, 8);
    auto part = greyLevelHistogram(*image, {1, 0, 3, 1});
    EXPECT_EQ(part->vector->getDouble(3) + part->vector->getDouble(6), 2);
    // Pixel (0, 0), value 0, falls outside the region, so bin 0 stays empty.
    EXPECT_EQ(part->vector->getDouble(0), 0);
    auto outside = greyLevelHistogram(*image, {10, 10, 12, 12});
    EXPECT_EQ(outside->vector->getDouble(0), 0);
}

TEST(ImageTraces, TwoDimensionalTraceAsPictureAndRowProfile) {
    C2DTrace scan;
    scan.vector = std::make_unique<CArrayVect1>(3);
    scan.vector->resize(4);
    scan.circular = 1;
    scan.origin = 1; // time order: stored samples 1, 2, 3, 0
    for (uint32_t i = 0; i < 4; ++i)
        for (uint32_t v = 0; v < 3; ++v) scan.vector->set(i, 10.0 * i + v, v);
    scan.p1 = 128; // full scale 128: levels are twice the values
    auto image = imageOfTrace(scan);
    ASSERT_TRUE(image);
    // Columns run in time order, one per sample, and rows hold the three values with value 0 at
    // the bottom. With full scale 128 each level is twice the value, so stored sample 3, value 2
    // (32) shows as 64.
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 3);
    EXPECT_EQ(image->row(2)[0], 20);     // value 0 of stored sample 1 on the bottom row
    EXPECT_EQ(image->row(0)[0], 24);     // value 2 on the top row
    EXPECT_EQ(image->row(2)[3], 0);      // stored sample 0 is the newest
    EXPECT_EQ(image->row(0)[2], 2 * 32); // sample 3, value 2

    auto profile = rowProfile(scan, 2); // the third in time order: stored sample 3
    ASSERT_TRUE(profile);
    EXPECT_EQ(rawValues(*profile), (std::vector<double>{30, 31, 32}));
    EXPECT_DOUBLE_EQ(profile->dispYScale, 0.5);
    // Row 4 is past the four samples, and a one-dimensional trace gives no picture.
    EXPECT_FALSE(rowProfile(scan, 4));
    EXPECT_FALSE(imageOfTrace(*doubleTrace({1, 2})));
}

} // namespace
