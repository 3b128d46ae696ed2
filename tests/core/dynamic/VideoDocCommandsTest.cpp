// The video document's commands run without a window: enabled by the same
// rules the menus show, long ones to their end here or handed to the window
// that hosts them; and the movement-correction operations behind the window's
// regions, correlation and manual modes.
#include "VideoTestSupport.h"

#include "core/analysis/ImageCommands.h"
#include "core/analysis/filters/FilterCommands.h"
#include "core/dynamic/ManualMovement.h"
#include "core/dynamic/VideoCommands.h"
#include "core/settings/SettingsStore.h"

#include <algorithm>

namespace {
// Reads the frame into a scratch image and returns its x origin and its y origin counted in frame
// lines.
DimPoint offsetOf(CDidoRedDoc& doc, int frame) {
    CZRimage image;
    doc.movie->getImage(frame, image);
    return {image.xOrigin, image.frameYOrigin()};
}
} // namespace

TEST_F(VideoFixture, VideoCommandsAreEnabledByTheirRules) {
    auto empty = newDoc();
    auto doc = importedDoc("clip.mve", 6);
    // Whether the command is enabled in a document with no frames, in an imported movie with no
    // range, and with range 1..4 set.
    struct Case {
        int id;
        bool empty, whole, range;
    } cases[] = {
        {VideoCmd::ExportAvi, false, true, true},        {VideoCmd::SubtractTrace, false, true, true},
        {VideoCmd::DeleteSelected, false, false, true},  {VideoCmd::DeleteNonselected, false, false, true},
        {VideoCmd::ResetOffsets, false, true, true},     {VideoCmd::Import, true, true, true},
        {ImageCmd::RemoveDustMark, false, false, false}, // no ROI
    };
    for (const Case& c : cases) {
        bool enabled = false, checked = false;
        ASSERT_TRUE(empty->commandState(c.id, enabled, checked)) << c.id;
        EXPECT_EQ(enabled, c.empty) << c.id;
        // Setting both ends to -1 clears the range.
        doc->rangeFirst = doc->rangeLast = -1;
        ASSERT_TRUE(doc->commandState(c.id, enabled, checked));
        EXPECT_EQ(enabled, c.whole) << c.id;
        doc->setRange(1, 4);
        // The return value is not checked here, because the first call already showed that the
        // document knows this id.
        doc->commandState(c.id, enabled, checked);
        EXPECT_EQ(enabled, c.range) << c.id;
    }
    // CalculateVelocities is a toggle: it reports checked, and running it turns the check off.
    bool enabled = false, checked = true;
    ASSERT_TRUE(doc->commandState(VideoCmd::CalculateVelocities, enabled, checked));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(doc->OnCommand(VideoCmd::CalculateVelocities));
    doc->commandState(VideoCmd::CalculateVelocities, enabled, checked);
    EXPECT_FALSE(checked);
}

TEST_F(VideoFixture, AFrameWideCommandRunsHereWithoutAHostAndGoesToTheHostWhenThereIsOne) {
    auto doc = importedDoc("clip.mve", 5);
    const int negative = findFilterCommand("negative")->id;
    ASSERT_TRUE(doc->OnCommand(negative));
    for (int i = 0; i < 5; ++i) {
        FramePtr expected = makeFrame(64, 48, ColourSet::Grey, i);
        FilterParameters p;
        applyFilter(*expected, {}, FilterCommand::Negative, p);
        EXPECT_TRUE(samePixels(*frameOf(*doc, i), *expected)) << i;
    }

    std::vector<std::string> titles;
    std::unique_ptr<MovieRun> held;
    // Once a host is set, OnCommand gives it the run and a title instead of running the run
    // itself.
    doc->setRunHost([&](std::unique_ptr<MovieRun> run, const std::string& title) {
        titles.push_back(title);
        held = std::move(run);
    });
    ASSERT_TRUE(doc->OnCommand(VideoCmd::SubtractTrace));
    EXPECT_EQ(titles, std::vector<std::string>{"Subtract trace"});
    // SubtractTrace removes one frame, 5 to 4, and only when the held run is run.
    EXPECT_EQ(doc->frameCount(), 5); // the host has not run it yet
    ASSERT_TRUE(held && held->runAll());
    EXPECT_EQ(doc->frameCount(), 4);
}

TEST_F(VideoFixture, ManualDragAndTrackMoveTheOffsetsTheWayTheModesSay) {
    auto doc = importedDoc("clip.mve", 6);
    doc->setRange(0, 5);
    ManualMovement manual;
    // With no mode on, a press is not taken.
    EXPECT_FALSE(manual.press(*doc, {0, 0})); // off
    doc->selectFrame(1);
    manual.toggle(*doc, ManualMovement::Mode::Drag);
    ASSERT_TRUE(manual.press(*doc, {10, 10}));
    manual.move(*doc, {13, 12});
    // The shift is release minus press, (14 - 10, 9 - 10) = (4, -1); the move to (13, 12) leaves
    // no trace of its own. It is applied to the shown frame 1 and the later frames of range 0..5,
    // while frame 5, one past the range, stays at (0, 0).
    manual.release(*doc, {14, 9}, false);
    const DimPoint dragged[] = {{0, 0}, {4, -1}, {4, -1}, {4, -1}, {4, -1}, {0, 0}};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(offsetOf(*doc, i), dragged[i]) << i;

    manual.toggle(*doc, ManualMovement::Mode::Track);
    ASSERT_EQ(manual.mode(), ManualMovement::Mode::Track);
    ASSERT_TRUE(manual.press(*doc, {0, 0}));
    manual.move(*doc, {-4, 1}); // frame 1 back at 0, 0
    manual.goToFrame(*doc, 2);
    EXPECT_EQ(offsetOf(*doc, 1), (DimPoint{4, -1}));
    EXPECT_EQ(offsetOf(*doc, 2), (DimPoint{0, 0}));
    // After the Shift release, every offset matches what the drag left.
    manual.release(*doc, {-4, 1}, true); // Shift: later frames keep theirs
    const DimPoint tracked[] = {{0, 0}, {4, -1}, {4, -1}, {4, -1}, {4, -1}, {0, 0}};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(offsetOf(*doc, i), tracked[i]) << i;
}

TEST_F(VideoFixture, RegionsAreLabelledWithTheirFrameAndTheirCorrelationFitsBestAtNoShift) {
    auto doc = importedDoc("clip.mve", 6);
    doc->selectFrame(3);
    // Turning editing on makes the region list current and sets the "newRgnOld" setting to 1.
    doc->setAmcRegionEditing(true);
    EXPECT_EQ(doc->currentList, int(ZBasicDoc::AmcList));
    EXPECT_EQ(settings().getInt("movement", "newRgnOld", 0), 1);
    CDimList& regions = doc->lists[ZBasicDoc::AmcList];
    regions.Add({8, 8}, 6);
    regions.at(0)->AddPoint({40, 32});
    regions.Add({16, 0}, 6);
    regions.at(1)->AddPoint({48, 16});
    regions.at(1)->label = "3";
    doc->selectFrame(2);
    // Only the unlabelled region takes the shown frame's number, "2". The count of regions
    // labelled is returned, and region 1 keeps its "3".
    EXPECT_EQ(doc->labelNewAmcRegions(), 1);
    EXPECT_EQ(regions.at(0)->label, "2");
    EXPECT_EQ(regions.at(1)->label, "3");
    // Both regions are relabelled to frame 3, which is also the frame that is shown when the
    // correlation runs.
    regions.at(0)->label = "3";
    doc->selectFrame(3);
    doc->setAmcRegionEditing(false);
    EXPECT_TRUE(regions.hidden);

    // Both regions come from the frame compared: they fit where nothing moved.
    std::unique_ptr<ZBasicDoc> map = doc->amcRegionsCorrelation();
    ASSERT_TRUE(map && map->GetImage());
    const CZRimage& m = *map->GetImage();
    ASSERT_TRUE(map->origin.x >= 0 && map->origin.x < m.width && map->origin.y >= 0 &&
                map->origin.y < m.height);
    int best = 255;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) best = std::min(best, int(m.row(y)[x]));
    // The no-shift point of the map must hold the map's smallest value, so a lower value means a
    // better fit here.
    EXPECT_EQ(m.row(map->origin.y)[map->origin.x], best) << m.width << " x " << m.height;
    // The correlation leaves no AMC run going, shows frame 3 again and keeps a base document.
    EXPECT_FALSE(doc->amc.running());
    EXPECT_EQ(doc->currentFrame(), 3);
    ASSERT_TRUE(doc->amcBaseDocument);

    // A label that names no frame is refused.
    regions.at(1)->label = "9";
    // With six frames, no frame 9 exists, so no map is made.
    EXPECT_FALSE(doc->amcRegionsCorrelation());
}

TEST_F(VideoFixture, CorrelateRefusesImagesOutsideTheMovie) {
    auto doc = importedDoc("clip.mve", 4);
    // Frame 4 is one past the end of a four-frame movie.
    EXPECT_FALSE(doc->correlateFrames(0, 4, 1));
    EXPECT_FALSE(doc->correlateFrames(0, 1, 9));
    auto map = doc->correlateFrames(0, 2, 1);
    ASSERT_TRUE(map && map->GetImage());
    EXPECT_EQ(map->GetImage()->width, 16); // (64 / 2) / 2
}
