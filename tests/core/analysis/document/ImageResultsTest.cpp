// The row "&Image Results" appends: grey levels, area and list size of the
// ROI, the circle in a round ROI, or the whole image.
#include "ZBasicDocTestSupport.h"

#include "core/analysis/document/ImageResults.h"
#include "core/image/GreyConversion.h"

using ImageResults = ImageDocFixture;

TEST_F(ImageResults, WholeImageRoiAndRoundRoi) {
    // 4 x 3 pixels of x * 10 + y: 0 1 2 / 10 11 12 / 20 21 22 / 30 31 32 by column.
    auto doc = newDoc();
    doc->image = makeGrey(4, 3, [](int x, int y) { return x * 10 + y; });
    doc->lists[0].Add({1, 1}, 0);
    doc->lists[0].Add({2, 2}, 0);

    auto whole = measureImageRegion(*doc);
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->roi);
    EXPECT_EQ(whole->pixels, 12);
    EXPECT_DOUBLE_EQ(whole->area, 12.0);
    EXPECT_DOUBLE_EQ(whole->mean, 16.0);
    EXPECT_EQ(whole->minimum, 0);
    EXPECT_EQ(whole->maximum, 32);
    EXPECT_EQ(whole->dimensions, 2);

    // Columns 1-2, rows 0-1: 10 11 20 21; the part above the image is left out.
    doc->roi = {1, -5, 3, 2};
    auto part = measureImageRegion(*doc);
    ASSERT_TRUE(part);
    EXPECT_TRUE(part->roi);
    EXPECT_EQ(part->pixels, 4);
    EXPECT_DOUBLE_EQ(part->mean, 15.5);
    EXPECT_DOUBLE_EQ(part->sd, std::sqrt((2 * 4.5 * 4.5 + 2 * 5.5 * 5.5) / 4));
    EXPECT_EQ(part->minimum, 10);
    EXPECT_EQ(part->maximum, 21);

    // Calibrated: the area is in square units.
    doc->roi = {1, 0, 3, 2};
    doc->SetMagnification(0.5, 2.0, "test", 0, false, false);
    EXPECT_DOUBLE_EQ(measureImageRegion(*doc)->area, 4.0);

    // A round ROI measures only the circle: radius 2 about (2, 2) leaves out the corners.
    doc->image =
        makeGrey(5, 5, [](int x, int y) { return (x == 0 || x == 4) && (y == 0 || y == 4) ? 200 : 10; });
    doc->roi = {0, 0, 4, 4};
    doc->roundRoi = {0, 0, 1, 1};
    auto circle = measureImageRegion(*doc);
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->pixels, 1 + 3 + 4 + 3); // rows 0 to 3 of the 4 x 4 box within 2 of (2, 2)
    EXPECT_EQ(circle->maximum, 10);

    doc->roi = {10, 10, 20, 20};
    EXPECT_FALSE(measureImageRegion(*doc));
    doc->image.reset();
    EXPECT_FALSE(measureImageRegion(*doc));
}

TEST_F(ImageResults, ColourPixelsCountAsTheirWeightedGrey) {
    auto doc = newDoc();
    doc->image = std::make_unique<CZRimage>(2, 1, 0, FieldMode::Frame, ColourSet::Colour);
    uint8_t* p = doc->image->row(0);
    const uint8_t bgr[6] = {0, 0, 255, 255, 0, 0}; // red, then blue
    std::copy(bgr, bgr + 6, p);
    auto s = measureImageRegion(*doc);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->maximum, weightedGrey(rgbWeights(), 255, 0, 0));
    EXPECT_EQ(s->minimum, weightedGrey(rgbWeights(), 0, 0, 255));
}

TEST_F(ImageResults, EachRunAppendsOneRowToTheTable) {
    auto doc = newDoc();
    doc->SetTitle("nailfold.cs1");
    doc->image = makeGrey(4, 3, [](int x, int y) { return x * 10 + y; });
    CResultDoc table;
    EXPECT_TRUE(appendImageResults(*doc, table));
    doc->roi = {1, 0, 3, 2};
    EXPECT_TRUE(appendImageResults(*doc, table));
    EXPECT_EQ(table.GetTitle(), "Image-Results");
    ASSERT_EQ(table.rowCount, 2);
    const char* expected[2][9] = {
        {"nailfold.cs1", "Whole", "      12.0", "  16.00", "  11.21", "   0", "  32", "    0", "pixel^2"},
        {"nailfold.cs1", "ROI", "       4.0", "  15.50", "   5.02", "  10", "  21", "    0", "pixel^2"},
    };
    for (size_t r = 0; r < 2; ++r)
        for (size_t c = 0; c < 9; ++c) EXPECT_EQ(table.cellText(r, c), expected[r][c]) << r << "," << c;

    doc->image.reset();
    EXPECT_FALSE(appendImageResults(*doc, table));
    EXPECT_EQ(table.rowCount, 2);
}
