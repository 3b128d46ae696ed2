// "&Find Capillaries" on an image document: marks counted, or capillaries detected.

#include "ZBasicDocTestSupport.h"

#include "core/analysis/capillaries/FindCapillaries.h"
#include "core/dimensions/CDimShapes.h"

namespace {
using FindCapillariesCommand = ImageDocFixture;

TEST_F(FindCapillariesCommand, CountsExistingMarksInTheRoiAndDetectsNothing) {
    auto doc = newDocWithImage(1000, 1000);
    for (auto [x, y] : {std::pair{100, 100}, {200, 300}, {400, 400}, {900, 900}})
        doc->currentDimList().Add({x, y}, 1);
    doc->setRoi({50, 50, 550, 550});
    doc->calibrated = 1; // 2 um per pixel: the ROI is 1 mm x 1 mm
    doc->xScale = doc->yScale = 2.0;
    FindCapillariesOutcome out;
    ASSERT_TRUE(findCapillaries(*doc, out));
    EXPECT_FALSE(out.detected);
    EXPECT_EQ(out.count, 3);
    EXPECT_EQ(doc->currentDimList().GetCount(), 4);
    EXPECT_EQ(doc->resultText, "  3.000, capillary density,   1.000, area");
    EXPECT_NE(doc->history.find("  3.000, capillary density,   1.000, area ROI (50,50)-(550,550).\r\n"),
              std::string::npos);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(FindCapillariesCommand, DetectsDarkDiscsAsCirclesWithoutChangingThePicture) {
    auto doc = newDoc();
    doc->image = makeGrey(400, 300, [](int x, int y) {
        for (auto [cx, cy] : {std::pair{100, 100}, {250, 120}, {160, 220}})
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 144) return 60;
        return 180;
    });
    FindCapillariesOutcome out;
    ASSERT_TRUE(findCapillaries(*doc, out));
    EXPECT_TRUE(out.detected);
    ASSERT_EQ(out.count, 3);
    ASSERT_EQ(doc->currentDimList().GetCount(), 3);
    EXPECT_NE(dynamic_cast<CDimCircle*>(doc->currentDimList().at(0)), nullptr);
    EXPECT_EQ(doc->image->row(100)[100], 60);
    EXPECT_EQ(doc->image->row(5)[5], 180);
    EXPECT_FALSE(doc->resultText.empty());

    // Nothing dark: no result text, no history line.
    auto plain = newDoc();
    plain->image = makeGrey(64, 64, [](int, int) { return 150; });
    ASSERT_TRUE(findCapillaries(*plain, out));
    EXPECT_EQ(out.count, 0);
    EXPECT_TRUE(plain->resultText.empty());
    EXPECT_TRUE(plain->history.find("capillary density") == std::string::npos);
    EXPECT_FALSE(findCapillaries(*newDoc(), out));
}
} // namespace
