// "&Find Capillaries" on an image document: marks counted, or capillaries detected.

#include "ZBasicDocTestSupport.h"

#include "core/analysis/capillaries/CapillaryTools.h"
#include "core/analysis/capillaries/FindCapillaries.h"
#include "core/dimensions/CDimShapes.h"

#include <cmath>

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

// Dark discs of radius 12 at the given places of the stored rows, on a bright picture.
std::unique_ptr<CZRimage> discs(int w, int h, int fieldMode, std::vector<std::pair<int, int>> centres) {
    auto image = makeGrey(w, h, [&](int x, int y) {
        for (auto [cx, cy] : centres)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 144) return 60;
        return 180;
    });
    image->fieldMode = fieldMode;
    return image;
}

// The centres of the circles of a list, in the document's pixels.
std::vector<std::pair<double, double>> circleCentres(const CDimList& list) {
    std::vector<std::pair<double, double>> centres;
    for (const auto& dim : list.dims) {
        DimPoint p;
        double x = 0, y = 0;
        dim->CentreD(p, x, y);
        centres.emplace_back(x, y);
    }
    return centres;
}

bool near(const std::vector<std::pair<double, double>>& found, double x, double y) {
    for (auto [fx, fy] : found)
        if (std::hypot(fx - x, fy - y) < 4) return true;
    return false;
}

TEST_F(FindCapillariesCommand, CirclesLandOnTheCapillariesWhereverThePictureSitsInItsFrame) {
    // The document's pixels count from the picture's own corner, with y in frame
    // lines; the picture's place in the camera frame must not move the circles.
    const struct {
        const char* what;
        int fieldMode, x, y;
        ArchiveRect roi;
        std::vector<std::pair<int, int>> expected; // document pixels
    } cases[] = {
        {"frame at 0,0", FieldMode::Frame, 0, 0, {}, {{100, 100}, {250, 120}, {160, 220}}},
        {"frame at 120,40", FieldMode::Frame, 120, 40, {}, {{100, 100}, {250, 120}, {160, 220}}},
        {"frame at 120,40 with an ROI",
         FieldMode::Frame,
         120,
         40,
         {20, 20, 330, 280},
         {{100, 100}, {250, 120}, {160, 220}}},
        {"field at 0,0", FieldMode::FirstField, 0, 0, {}, {{100, 200}, {250, 240}, {160, 440}}},
        {"field at 30,60 with an ROI",
         FieldMode::FirstField,
         30,
         60,
         {20, 40, 330, 560},
         {{100, 200}, {250, 240}, {160, 440}}},
    };
    for (const auto& c : cases) {
        auto doc = newDoc();
        doc->image = discs(400, 300, c.fieldMode, {{100, 100}, {250, 120}, {160, 220}});
        doc->image->xOrigin = c.x;
        doc->image->setYOrigin(c.y);
        if (!isEmptyRect(c.roi)) doc->setRoi(c.roi);

        // Threshold Capillaries puts its circles on the capillaries of its copy...
        auto copy = thresholdCapillaries(*doc);
        ASSERT_TRUE(copy) << c.what;
        auto copied = circleCentres(copy->currentDimList());
        EXPECT_EQ(copied.size(), 3u) << c.what;
        for (auto [x, y] : c.expected)
            EXPECT_TRUE(near(copied, x, y)) << c.what << " (copy): " << x << "," << y;

        // ...and Find Capillaries on those of the document.
        FindCapillariesOutcome out;
        ASSERT_TRUE(findCapillaries(*doc, out)) << c.what;
        EXPECT_EQ(out.count, 3) << c.what;
        auto found = circleCentres(doc->currentDimList());
        for (auto [x, y] : c.expected) EXPECT_TRUE(near(found, x, y)) << c.what << ": " << x << "," << y;
    }
}

TEST_F(FindCapillariesCommand, ARoundRoiCountsTheMarksOfItsRectangle) {
    // The density divides by the rectangle's area, so the marks are counted there too.
    auto doc = newDocWithImage(200, 200);
    for (auto [x, y] : {std::pair{5, 5}, {95, 5}, {50, 50}, {150, 150}}) doc->currentDimList().Add({x, y}, 1);
    doc->setRoi({0, 0, 100, 100}, true);
    ASSERT_TRUE(doc->roiIsRound());
    FindCapillariesOutcome out;
    ASSERT_TRUE(findCapillaries(*doc, out));
    EXPECT_FALSE(out.detected);
    EXPECT_EQ(out.count, 3);
    EXPECT_DOUBLE_EQ(out.report.area, 100.0 * 100.0 * 1e-6);
}
} // namespace

namespace {
TEST_F(FindCapillariesCommand, TheResultIsShownAsInformation) {
    auto doc = newDocWithImage(100, 100);
    doc->currentDimList().Add({10, 10}, 1);
    ASSERT_TRUE(OnFindCapillaries(*doc));
    ASSERT_EQ(prompts.icons.size(), 1u);
    EXPECT_EQ(prompts.icons[0], UserPrompts::Icon::Information);
    EXPECT_EQ(prompts.messages.back(), doc->resultText);
}
} // namespace
