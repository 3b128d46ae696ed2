// The capillary tools of the image document: copies in new windows, the apex
// filter, minima as count marks, region count, descent walk and trace.

#include "ZBasicDocTestSupport.h"

#include "core/analysis/ImageCommands.h"
#include "core/analysis/capillaries/ApexFilter.h"
#include "core/analysis/capillaries/CapillaryDetection.h"
#include "core/analysis/capillaries/CapillaryTools.h"
#include "core/analysis/capillaries/Minima.h"
#include "core/analysis/capillaries/RegionWalks.h"
#include "core/dimensions/CDimShapes.h"
#include "core/image/CZRchildimage.h"
#include "core/settings/SettingsStore.h"

#include <optional>

namespace {
// The "Input" dialog scripted: each answer in turn, nullopt standing for Cancel.
struct InputPrompts : ScriptedImagePrompts {
    // texts answers askText and numbers answers askNumber, each popped from the front.
    std::deque<std::optional<std::string>> texts;
    std::deque<std::optional<double>> numbers;
    std::vector<std::string> asked; // "prompt=prefill"

    // The prefilled value is recorded after an equals sign. An empty queue returns that value, as
    // if the user accepted what was shown.
    std::optional<std::string> askText(const std::string&, const std::string& prompt,
                                       const std::string& value) override {
        asked.push_back(prompt + "=" + value);
        if (texts.empty()) return value;
        auto answer = texts.front();
        texts.pop_front();
        return answer;
    }
    std::optional<double> askNumber(const std::string&, const std::string& prompt, double value) override {
        // Only the prompt is recorded, so entries such as "start at x=" carry their equals sign
        // from the prompt text itself.
        asked.push_back(prompt);
        if (numbers.empty()) return value;
        auto answer = numbers.front();
        numbers.pop_front();
        return answer;
    }
};

struct CapillaryTools : ImageDocFixture {
    InputPrompts input;
    void SetUp() override {
        // The base installs its own prompts first; this call replaces them, so every dialog in
        // these tests goes to input.
        ImageDocFixture::SetUp();
        setUserPrompts(&input);
    }

    // Compares width bytes per row, which covers every pixel of a grey image.
    static bool samePixels(const CZRimage& a, const CZRimage& b) {
        if (a.width != b.width || a.height != b.height) return false;
        for (int y = 0; y < a.height; ++y)
            if (!std::equal(a.row(y), a.row(y) + a.width, b.row(y))) return false;
        return true;
    }
    // Bright background with single-pixel pits of the given depths.
    std::unique_ptr<ZBasicDoc> pitDoc() {
        auto doc = newDoc();
        // Pits of depth 20, 40 and 30 on a 200 background.
        doc->image = makeGrey(40, 30, [](int x, int y) {
            if (x == 10 && y == 10) return 20;
            if (x == 20 && y == 15) return 40;
            if (x == 35 && y == 25) return 30; // outside the ROI used below
            return 200;
        });
        return doc;
    }
    std::unique_ptr<ZBasicDoc> discDoc() {
        auto doc = newDoc();
        // Three radius-12 discs of value 60 on a 180 background; the title sets the name of
        // derived copies.
        doc->image = makeGrey(300, 240, [](int x, int y) {
            for (auto [cx, cy] : {std::pair{80, 80}, {200, 100}, {140, 180}})
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 144) return 60;
            return 180;
        });
        doc->SetTitle("nail fold.cs1");
        return doc;
    }
};

TEST_F(CapillaryTools, ApexFilterRunsOnTheRoiWithTheStoredApexKeysAndUndoes) {
    auto doc = newDocWithImage(40, 30);
    doc->setRoi({5, 4, 25, 20});
    CZRimage before;
    before.copyFrom(*doc->image);
    // A factor of 0 leaves only the stored offset: the keys are read when the filter runs.
    settings().setDouble("ProcessingArgs", "apexfactor", 0.0);
    settings().setInt("ProcessingArgs", "apexoffset", 77);
    // With factor 0 every pixel of the ROI becomes the stored offset, 77.
    ASSERT_TRUE(doc->OnCommand(ImageCmd::ApexFilter));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // The ROI's right and bottom edges are exclusive.
            const bool inside = x >= 5 && x < 25 && y >= 4 && y < 20;
            ASSERT_EQ(doc->image->row(y)[x], inside ? 77 : before.row(y)[x]) << x << "," << y;
        }
    EXPECT_EQ(doc->history, "filter apex  ROI (5,4)-(25,20).\r\n");
    EXPECT_TRUE(doc->imageChanged);
    // Undo must bring back every pixel of the ROI.
    ASSERT_TRUE(doc->Undo());
    EXPECT_TRUE(samePixels(*doc->image, before));
}

TEST_F(CapillaryTools, MinimaWithinToleranceAskPrefilledStoreAndMarkTheRoi) {
    auto doc = pitDoc();
    doc->currentDimList().Add({1, 1}, 0); // emptied by the command
    doc->setRoi({2, 3, 30, 22});
    settings().setString("minima", "tolerance", "60");
    // The first answer, "100", replaces the prefilled threshold.
    input.texts = {"100", std::nullopt}; // Cancel keeps the tolerance shown
    ASSERT_TRUE(doc->OnCommand(ImageCmd::MinimaWithinTolerance));
    // The threshold prefill is 128 and the tolerance prefill is the stored 60.
    EXPECT_EQ(input.asked, (std::vector<std::string>{"threshold=128", "tolerance=60"}));
    EXPECT_EQ(MinimaArgs::load().threshold, "100");
    EXPECT_EQ(MinimaArgs::load().tolerance, "60");

    CDimList& list = doc->currentDimList();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.at(0)->points.at(0), (DimPoint{10, 10})); // moved back by the ROI corner
    // Each mark's label is the pixel value at its pit.
    EXPECT_EQ(list.at(0)->label, "20");
    EXPECT_EQ(list.at(1)->points.at(0), (DimPoint{20, 15}));
    EXPECT_EQ(list.at(1)->label, "40");
    EXPECT_EQ(list.at(0)->count(), 1);
    EXPECT_EQ(doc->history, " found 2 minima. t=100, tol=60 ROI (2,3)-(30,22).\r\n");
    EXPECT_TRUE(doc->IsModified());

    // A threshold below every pit finds nothing and still empties the list.
    EXPECT_EQ(findMinimaWithinTolerance(*doc, 10, 50), 0);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(CapillaryTools, MinimaOfAnRoiOffThePictureLandOnTheirPits) {
    auto doc = pitDoc();
    doc->roi = {-10, -10, 30, 22}; // as an older record may hold it
    // The pit at (35,25) lies past the ROI's right edge of 30, so only two are found.
    ASSERT_EQ(findMinimaWithinTolerance(*doc, 100, 60), 2);
    CDimList& list = doc->currentDimList();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.at(0)->points.at(0), (DimPoint{10, 10}));
    EXPECT_EQ(list.at(1)->points.at(0), (DimPoint{20, 15}));
}

TEST_F(CapillaryTools, MinimaWithinWindowOnTheWholeImage) {
    auto doc = pitDoc();
    // Threshold 128 and width 5 are given, then Cancel on the height keeps 50.
    input.texts = {"128", "5", std::nullopt};
    ASSERT_TRUE(doc->OnCommand(ImageCmd::MinimaWithinWindow));
    EXPECT_EQ(input.asked,
              (std::vector<std::string>{"threshold=128", "window width=50", "window height=50"}));
    EXPECT_EQ(MinimaArgs::load().width, "5");
    // The marks must match a direct FindMinimaWindow call made with the same numbers.
    const auto expected = FindMinimaWindow(*doc->image, 5, 50, 128);
    CDimList& list = doc->currentDimList();
    ASSERT_EQ(list.GetCount(), int(expected.size()));
    // All three pits are below 128, including (35,25), since this command uses the whole image.
    ASSERT_EQ(expected.size(), 3u);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list.at(int(i))->points.at(0), (DimPoint{expected[i].x, expected[i].y}));
        EXPECT_EQ(list.at(int(i))->label, std::to_string(expected[i].value));
    }
    EXPECT_EQ(doc->history, " found 3 minima. w=5 h=50, t=128\r\n");
}

TEST_F(CapillaryTools, ThresholdCapillariesShowsTheLabelImageOnACopy) {
    auto doc = discDoc();
    CZRimage before;
    before.copyFrom(*doc->image);
    // The result is a new document; the original's pixels and marks stay as they were.
    auto copy = OnCapillaryWindowCommand(*doc, ImageCmd::ThresholdCapillaries);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(samePixels(*doc->image, before));
    EXPECT_EQ(doc->currentDimList().GetCount(), 0);

    ASSERT_EQ(copy->currentDimList().GetCount(), 3);
    EXPECT_NE(dynamic_cast<CDimCircle*>(copy->currentDimList().at(0)), nullptr);
    // The copy holds the label image: blob pixels 0, background 255.
    EXPECT_EQ(copy->image->row(80)[80], 0); // accepted blobs black
    EXPECT_EQ(copy->image->row(5)[5], 255);
    EXPECT_NE(copy->history.find("capillary density"), std::string::npos);
    EXPECT_TRUE(copy->IsModified());
    EXPECT_TRUE(doc->history.find("capillary density") == std::string::npos);
}

TEST_F(CapillaryTools, PreprocessCheckRunsTheChainOnTheRoiOfACopy) {
    auto doc = discDoc();
    doc->setRoi({40, 40, 240, 200});
    auto copy = thresholdPreprocessCheck(*doc);
    ASSERT_TRUE(copy);
    CZRimage expected;
    expected.copyFrom(*doc->image);
    auto region = expected.childOf(40, 40, 240, 200);
    // Expected pixels come from running the same chain on the same ROI of a separate copy, using
    // the stored apex settings.
    preprocessForBlobs(*region, processingArgsWithStoredApex());
    EXPECT_TRUE(samePixels(*copy->image, expected));
    EXPECT_FALSE(samePixels(*doc->image, expected));
    EXPECT_NE(copy->history.find("filter apex  ROI (40,40)-(240,200).\r\n"), std::string::npos);
}

TEST_F(CapillaryTools, EightRegionsOnATitledCopy) {
    auto doc = newDoc();
    // The left half is 50 and the right half 120, with a single 90 pixel at (15,8) making its own
    // region.
    doc->image = makeGrey(20, 16, [](int x, int y) { return x < 10 ? 50 : (x == 15 && y == 8 ? 90 : 120); });
    doc->SetTitle("left hand.cs1");
    EXPECT_FALSE(doc->OnCommand(ImageCmd::FindEightRegions)); // a new window: not the document's own command
    auto copy = OnCapillaryWindowCommand(*doc, ImageCmd::FindEightRegions);
    ASSERT_TRUE(copy);
    // From "left hand.cs1": the space becomes a dash, the extension is dropped and "-8region" is
    // appended.
    EXPECT_EQ(copy->GetTitle(), "left-hand-8region");
    CZRimage expected;
    // The direct call finds two regions and builds the expected image.
    EXPECT_EQ(CountRegions8(*doc->image, expected), 2);
    EXPECT_TRUE(samePixels(*copy->image, expected));
    EXPECT_EQ(copy->image->row(8)[15], 255); // a single pixel
    EXPECT_EQ(doc->image->row(8)[15], 90);
    ASSERT_GE(copy->history.size(), 16u);
    // "find 8 regions\r\n" is 16 characters, the tail the history must end with.
    EXPECT_EQ(copy->history.substr(copy->history.size() - 16), "find 8 regions\r\n");
}

TEST_F(CapillaryTools, WalkToMinimaAsksTheStartAndCancelStops) {
    auto doc = newDoc();
    // Pixel values fall by one per step right and one per step down.
    doc->image = makeGrey(30, 20, [](int x, int y) { return 200 - x - y; });
    doc->SetTitle("slope.bmp");
    // The first run gets x = 5, then Cancel on y; the second run cancels at x. Both return false.
    input.numbers = {5, std::nullopt};
    EXPECT_FALSE(OnWalkToMinima(*doc));
    input.numbers = {std::nullopt};
    EXPECT_FALSE(OnWalkToMinima(*doc));
    // Three prompts in all: x and y from the first run, x from the second.
    EXPECT_EQ(input.asked, (std::vector<std::string>{"start at x=", "start at y=", "start at x="}));

    input.numbers = {5, 4};
    auto copy = OnCapillaryWindowCommand(*doc, ImageCmd::WalkToMinima);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetTitle(), "slope-walk2min");
    CZRimage expected;
    expected.copyFrom(*doc->image);
    // A direct walk from (5,4) builds the expected image and step count.
    const int steps = WalkToMinimum(*doc->image, 5, 4, expected);
    EXPECT_GT(steps, 0);
    EXPECT_TRUE(samePixels(*copy->image, expected));
    // The start pixel is drawn black.
    EXPECT_EQ(copy->image->row(4)[5], 0);
    const std::string line = "walk2minima8 from (5,4) took " + std::to_string(steps) + " steps\r\n";
    EXPECT_EQ(copy->history.substr(copy->history.size() - line.size()), line);
}

TEST_F(CapillaryTools, TraceRunsOnTheRoiUndoablyWithoutHistory) {
    auto doc = newDoc();
    // A dark bar of value 30 on rows 11..13, columns 9..29.
    doc->image =
        makeGrey(40, 30, [](int x, int y) { return (x > 8 && x < 30 && y > 10 && y < 14) ? 30 : 200; });
    doc->setRoi({4, 6, 36, 26});
    const std::string history = doc->history;
    CZRimage expected;
    expected.copyFrom(*doc->image);
    auto region = expected.childOf(4, 6, 36, 26);
    // Document point (20,12) minus the ROI corner (4,6) is (16,6) in the child.
    const int visited = TraceFromPoint(*region, 16, 6, processingArgs().tracewin);
    EXPECT_GT(visited, 1);
    // The command returns the same visited count as the direct trace.
    EXPECT_EQ(traceFromPoint(*doc, {20, 12}), visited);
    EXPECT_TRUE(samePixels(*doc->image, expected));
    // The history must not change.
    EXPECT_EQ(doc->history, history);
    EXPECT_TRUE(doc->imageChanged);
    ASSERT_TRUE(doc->Undo());
    // Undo restores the bar's original value 30 at the start point.
    EXPECT_EQ(doc->image->row(12)[20], 30);
}

TEST_F(CapillaryTools, WithoutAnImageNothingHappens) {
    auto doc = newDoc();
    for (int id : {ImageCmd::ThresholdCapillaries, ImageCmd::ThresholdPreprocessCheck,
                   ImageCmd::FindEightRegions, ImageCmd::WalkToMinima})
        EXPECT_FALSE(OnCapillaryWindowCommand(*doc, id)) << id;
    for (int id : {ImageCmd::ApexFilter, ImageCmd::MinimaWithinWindow, ImageCmd::MinimaWithinTolerance})
        EXPECT_FALSE(doc->OnCommand(id)) << id;
    // Without an image the trace returns -1.
    EXPECT_EQ(traceFromPoint(*doc, {1, 1}), -1);
    // No dialog is opened, and no history line is written.
    EXPECT_TRUE(input.asked.empty());
    EXPECT_TRUE(doc->history.empty());
}
} // namespace
