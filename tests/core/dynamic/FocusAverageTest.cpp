// Plain and in-focus averages of videos: canvas, counts, titles, the cell rule
// and the "divs" question.

#include "FocusTestSupport.h"

#include "core/dynamic/focus/AverageRuns.h"
#include "core/settings/SettingsStore.h"

namespace {
using Average = FocusFixture;

// Returns null either when no run was made (the in-focus run gives none when its question is
// refused) or when runAll fails, so every caller can simply ASSERT_TRUE on the document it gets
// back.
std::unique_ptr<ZBasicDoc> averaged(std::unique_ptr<AveragingRun> run) {
    if (!run || !run->runAll()) return nullptr;
    return run->takeResult();
}

TEST_F(Average, FramesWithoutOffsetsGiveTheirPixelMean) {
    // The lambda is called at once, so docOf receives five 64 x 48 grey frames that differ through
    // makeFrame's last argument, all at offset (0, 0).
    auto doc = docOf("still.mve", [] {
        std::vector<FramePtr> f;
        for (int i = 0; i < 5; ++i) f.push_back(makeFrame(64, 48, ColourSet::Grey, i));
        return f;
    }());
    // Frame 3 is shown before the run so the test can check that the run puts the shown frame back
    // once it has read every frame.
    doc->selectFrame(3);
    auto result = averaged(doc->averageRun());
    ASSERT_TRUE(result);
    // The suffix gives the first frame and one past the last: five frames with no range set read
    // "Av0-5".
    EXPECT_EQ(result->GetTitle(), doc->GetTitle() + " Av0-5");
    EXPECT_EQ(doc->currentFrame(), 3) << "the frame shown before comes back";
    const CZRimage& avg = *result->image;
    ASSERT_EQ(avg.width, 64);
    ASSERT_EQ(avg.height, 48);
    // Pixels are sampled every 7 rows and 5 columns. The expected value is rebuilt by calling
    // makeFrame again with the same arguments, and the mean is cut down by integer division, not
    // rounded.
    for (int y = 0; y < 48; y += 7)
        for (int x = 0; x < 64; x += 5) {
            int sum = 0;
            for (int i = 0; i < 5; ++i) sum += makeFrame(64, 48, ColourSet::Grey, i)->row(y)[x];
            EXPECT_EQ(avg.row(y)[x], sum / 5) << x << "," << y;
        }
}

TEST_F(Average, FramesLieAtTheirOffsetsOnTheCanvas) {
    std::vector<FramePtr> frames;
    for (int v : {30, 60, 90}) frames.push_back(constantFrame(64, 48, v));
    auto doc = docOf("moved.mve", frames, {{0, 0}, {4, 2}, {-3, 5}});
    auto result = averaged(doc->averageRun());
    ASSERT_TRUE(result);
    const CZRimage& avg = *result->image;
    // Canvas width is the frame width plus the widest spread of x offsets: 64 + 4 - (-3) = 71.
    // Height is 48 + 5 - 0 = 53, because no y offset is below 0.
    EXPECT_EQ(avg.width, 64 + 3 + 4);
    EXPECT_EQ(avg.height, 48 + 5);
    // The canvas origin records the smallest offsets, (-3, 0), so that canvas (0, 0) lies where
    // frame 2's left edge and frame 0's top edge meet.
    EXPECT_EQ(avg.xOrigin, -3);
    EXPECT_EQ(avg.yOrigin, 0);
    // Canvas pixel = frame pixel + offset - smallest offset.
    struct Case {
        int x, y, value;
    } cases[] = {
        {10, 10, (30 + 60 + 90) / 3}, // all three
        {4, 1, 30},                   // frame 0 alone: frame 2 starts at y 5, frame 1 at x 7
        {69, 3, 60},                  // frame 1 alone at its right edge
        {0, 52, 90},                  // frame 2 alone at the bottom left
        {70, 0, 0},                   // no frame: top right corner
        {4, 49, (30 * 0 + 90) / 1},   // below frame 0 and left of frame 1
    };
    // Traced with that rule: frame 0 covers x 3..66 and y 0..47, frame 1 covers x 7..70 and y
    // 2..49, and frame 2 covers x 0..63 and y 5..52. Each value is the mean over the frames
    // covering that pixel, and 0 where none does.
    for (const Case& c : cases) EXPECT_EQ(avg.row(c.y)[c.x], c.value) << c.x << "," << c.y;
}

TEST_F(Average, ManyBrightFramesDoNotOverflowTheSums) {
    // 300 frames of 255 and 254 pass the partial sums' limit of 257 frames.
    std::vector<FramePtr> frames;
    for (int i = 0; i < 300; ++i) frames.push_back(constantFrame(8, 4, i < 200 ? 255 : 254));
    auto doc = docOf("bright.mve", frames);
    auto result = averaged(doc->averageRun());
    ASSERT_TRUE(result);
    // 76400 / 300 = 254.67, which integer division makes 254. A sum that wrapped would give a
    // value far from this.
    EXPECT_EQ(result->image->row(2)[3], (200 * 255 + 100 * 254) / 300);
}

TEST_F(Average, RangeTitlesAndLimitsTheAverage) {
    std::vector<FramePtr> frames;
    for (int v : {10, 20, 30, 40, 50, 60}) frames.push_back(constantFrame(64, 48, v));
    auto doc = docOf("range.mve", frames);
    // With six frames, range 2..5 averages frames 2, 3 and 4 (30, 40 and 50, mean 40). Frame 5's
    // 60 is left out, so the range's second number is one past the last frame used.
    ASSERT_TRUE(doc->setRange(2, 5));
    auto result = averaged(doc->averageRun());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetTitle(), doc->GetTitle() + " Av2-5");
    EXPECT_EQ(result->image->row(0)[0], (30 + 40 + 50) / 3);
}

TEST_F(Average, CancelledRunMakesNoDocument) {
    std::vector<FramePtr> frames;
    for (int v : {10, 20, 30}) frames.push_back(constantFrame(64, 48, v));
    auto doc = docOf("cancel.mve", frames);
    auto run = doc->averageRun();
    // The run is stepped by hand so that it can be cancelled partway. After the cancel, step,
    // finish and takeResult all report nothing.
    ASSERT_TRUE(run->start());
    run->step();
    run->cancel();
    EXPECT_FALSE(run->step());
    EXPECT_FALSE(run->finish());
    EXPECT_FALSE(run->takeResult());
}

TEST_F(Average, ColourFramesAverageEachChannel) {
    std::vector<FramePtr> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(makeFrame(64, 48, ColourSet::Colour, i));
    auto doc = docOf("colour.mve", frames);
    auto result = averaged(doc->averageRun());
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->image->isColour());
    // These are byte positions in row 7, not pixel positions, so each channel byte is checked as
    // its own truncated mean.
    for (int b : {0, 1, 2, 100, 191}) {
        int sum = 0;
        for (const FramePtr& f : frames) sum += f->row(7)[b];
        EXPECT_EQ(result->image->row(7)[b], sum / 3) << "byte " << b;
    }
}

// ---- the cell rule -------------------------------------------------------------

TEST(InFocusCells, ChoosesTheSharpestFrameOfEachCell) {
    // Frames 64 x 48, divs 2: cells of 32 x 24 from the smallest offset.
    struct Case {
        // Printed when a case fails.
        const char* what;
        // Each entry lists the frame index, its focus value, then its x and y offset.
        std::vector<FrameFocus> table;
        int divs;
        // The expected frames, in frame order.
        std::vector<int> chosen;
    } cases[] = {
        {"positive offsets reach the upper cells",
         {{0, 5, 10, 10}, {1, 9, 12, 11}, {2, 7, 50, 40}, {3, 8, 80, 70}},
         2,
         {1, 2, 3}},
        {"an offset on a cell edge belongs to the cell it starts",
         {{0, 1, 0, 0}, {1, 2, 32, 0}, {2, 3, 31, 0}},
         2,
         {1, 2}},
        {"a tie keeps the first frame", {{0, 4, 0, 0}, {1, 4, 1, 1}, {2, 1, 40, 0}}, 2, {0, 2}},
        {"more divisions, smaller cells", {{0, 4, 0, 0}, {1, 3, 13, 0}, {2, 1, 26, 0}}, 5, {0, 1, 2}},
        {"two divisions, larger cells", {{0, 4, 0, 0}, {1, 3, 13, 0}, {2, 1, 40, 0}}, 2, {0, 2}},
        {"negative offsets", {{0, 1, -40, -30}, {1, 2, -39, -29}, {2, 1, 0, 0}}, 2, {1, 2}},
    };
    // Trace of the first case: the smallest offset is (10, 10), so frames 0 and 1 fall in cell (0,
    // 0), and frame 1 wins with focus 9. Frame 2 at (40, 30) falls in cell (1, 1) and frame 3 at
    // (70, 60) in cell (2, 2). The choice is {1, 2, 3}. With divs 5 the cells are 12 wide, so x 0,
    // 13 and 26 land in three different cells.
    for (const Case& c : cases) EXPECT_EQ(chooseInFocusFrames(c.table, 64, 48, c.divs), c.chosen) << c.what;
}

TEST(InFocusCells, OneOffsetFallsBackToTheSharpestFramesOverall) {
    std::vector<FrameFocus> table;
    // The focus values (i * 7) % 10 run 0, 7, 4, 1, 8, 5, 2, 9, 6, 3 for frames 0 to 9, all at
    // offset (3, 3).
    for (int i = 0; i < 10; ++i) table.push_back({i, double((i * 7) % 10), 3, 3});
    // divs 2: the four sharpest (focus 9, 8, 7, 6 = frames 7, 4, 1, 8), in frame order.
    EXPECT_EQ(chooseInFocusFrames(table, 64, 48, 2), (std::vector<int>{1, 4, 7, 8}));
    // An empty table chooses nothing instead of failing.
    EXPECT_EQ(chooseInFocusFrames({}, 64, 48, 2), std::vector<int>{});
}

TEST_F(Average, InFocusAverageAsksForDivsAndStoresTheAnswer) {
    std::vector<FramePtr> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(makeFrame(64, 48, ColourSet::Grey, i));
    auto doc = docOf("divs.mve", frames, {{0, 0}, {20, 0}, {0, 15}, {20, 15}});
    // The single scripted answer "3" is returned for the divs question.
    textPrompts.texts = {std::string("3")};
    auto run = doc->inFocusAverageRun();
    ASSERT_TRUE(run);
    ASSERT_EQ(textPrompts.textPrompts.size(), 1u);
    EXPECT_EQ(textPrompts.textPrompts[0], AverageText::DivsPrompt);
    // An accepted answer is written back to the "focus" settings under "divs", so it becomes the
    // default next time.
    EXPECT_EQ(settings().getString("focus", "divs", ""), "3");
    ASSERT_TRUE(run->runAll());
    // Cells of 21 x 16: each frame lies in a cell of its own.
    EXPECT_EQ(run->chosen(), (std::vector<int>{0, 1, 2, 3}));
    auto result = run->takeResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetTitle(), doc->GetTitle() + " inFocusAv0-4");
    // The canvas spans the offsets: 64 + 20 = 84 wide and 48 + 15 = 63 high.
    EXPECT_EQ(result->image->width, 84);
    EXPECT_EQ(result->image->height, 63);
}

TEST_F(Average, DivsQuestionCancelledOrWrongRunsNothing) {
    auto doc = docOf("ask.mve", [] {
        std::vector<FramePtr> f;
        f.push_back(constantFrame(64, 48, 1));
        return f;
    }());
    // The stored value "4" is there to show that refused answers leave it untouched.
    settings().setString("focus", "divs", "4");
    // One answer is used per call: a cancel, text that is not a number, and "1". Each of the three
    // is refused.
    textPrompts.texts = {std::nullopt, std::string("one"), std::string("1")};
    EXPECT_FALSE(doc->inFocusAverageRun());
    EXPECT_FALSE(doc->inFocusAverageRun());
    EXPECT_FALSE(doc->inFocusAverageRun());
    // The three refusals leave only two messages, so one of them passes without a message.
    EXPECT_EQ(textPrompts.messagesShown.size(), 2u);
    EXPECT_EQ(settings().getString("focus", "divs", ""), "4") << "a refused answer is not stored";
}
} // namespace

namespace {
TEST_F(Average, ResultsBesideTheVideoNeverReplaceAFile) {
    // A document with no path has nowhere to put a file beside its video, so it gets an empty
    // name.
    EXPECT_EQ(newDoc()->besideVideo(" Av0-3.cs1"), "") << "a video without a file has no beside";
    auto doc = docOf("named.mve", [] {
        std::vector<FramePtr> f;
        f.push_back(constantFrame(64, 48, 1));
        return f;
    }());
    doc->SetPathName(dir.file("named.dcs"));
    // The name is the record's stem plus the suffix, in the record's folder.
    EXPECT_EQ(doc->besideVideo(" Av0-1.cs1"), dir.file("named Av0-1.cs1"));
    writeFileBytes(dir.file("named Av0-1.cs1"), {1});
    writeFileBytes(dir.file("named Av0-1-1.cs1"), {1});
    // With the plain name and "-1" both taken, a counter is added before the extension and
    // increased until the name is free.
    EXPECT_EQ(doc->besideVideo(" Av0-1.cs1"), dir.file("named Av0-1-2.cs1"));
}
} // namespace
