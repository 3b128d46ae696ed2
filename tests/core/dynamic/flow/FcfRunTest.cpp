// The FCF run over a video: blocks, titles, the ROI of the frames' common
// area, the results rows, block lengths 0 and 1, and Cancel.

#include "FlowTestSupport.h"

#include "core/db/CResultDoc.h"
#include "core/dynamic/flow/FcfRun.h"

namespace {
// Column 0..7 flicker between 50 and 150 each frame; the rest stays at 100.
int flicker(int i, int x, int) {
    // Columns 0 to 7 alternate 50 and 150 with frame parity; every other column stays at 100.
    return x < 8 ? (i % 2 ? 150 : 50) : 100;
}

// Calls step until it returns false, then finish. The documents come back in block order.
std::vector<std::unique_ptr<fcfdoc>> runBlocks(CDidoRedDoc& video, int block, CResultDoc* table = nullptr) {
    FcfRun run(video, block, table);
    EXPECT_TRUE(run.start()) << run.error();
    while (run.step()) {
    }
    EXPECT_TRUE(run.finish());
    return run.takeDocuments();
}
} // namespace

TEST_F(FlowFixture, BlocksCoverTheRangeWithOneDocumentEach) {
    struct Case {
        int block, rangeFirst, rangeLast;
        std::vector<std::string> titles;
    } cases[] = {
        {-1, -1, -1, {"clip FCF-0-10"}}, {4, -1, -1, {"clip FCF-0-4", "clip FCF-4-8", "clip FCF-8-10"}},
        {-1, 2, 7, {"clip FCF-2-7"}},    {3, 2, 7, {"clip FCF-2-5", "clip FCF-5-7"}},
        {50, -1, -1, {"clip FCF-0-10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        auto v = video(10, 64, 48, flicker);
        v->SetTitle("clip");
        v->setRange(c.rangeFirst, c.rangeLast);
        CResultDoc table;
        auto docs = runBlocks(*v, c.block, &table);
        ASSERT_EQ(docs.size(), c.titles.size());
        EXPECT_EQ(table.rowCount, c.titles.size());
        for (size_t i = 0; i < docs.size(); ++i) {
            EXPECT_EQ(docs[i]->GetTitle(), c.titles[i]);
            EXPECT_EQ(docs[i]->maps.width, 64);
            // The flickering eighth of the frame varies, the rest does not.
            EXPECT_GT(docs[i]->maps.rms[5], 0);
            // Index 5 lies in the flickering columns and index 20 outside them.
            EXPECT_EQ(docs[i]->maps.rms[20], 0);
        }
        EXPECT_EQ(v->currentFrame(), 0);
        // The run marks the video as modified.
        EXPECT_TRUE(v->IsModified());
    }
}

TEST_F(FlowFixture, FramesAtOffsetsGiveTheCanvasAndTheirCommonArea) {
    auto v = video(4, 64, 48, flicker, {{0, 0}, {3, -2}, {-1, 1}, {2, 0}});
    auto docs = runBlocks(*v, -1);
    ASSERT_EQ(docs.size(), 1u);
    const fcfdoc& d = *docs[0];
    // X offsets run from −1 to 3 and y offsets from −2 to 1, so the canvas gains 4 and 3. Its
    // origin sits at the smallest offsets.
    EXPECT_EQ(d.maps.width, 64 + 4);
    EXPECT_EQ(d.maps.height, 48 + 3);
    EXPECT_EQ(d.image->xOrigin, -1);
    EXPECT_EQ(d.image->yOrigin, -2);
    // The ROI is the area every frame covers: it starts at the largest offsets, 3 and 1, which are
    // 4 and 3 on a canvas whose origin is (−1, −2).
    EXPECT_EQ(d.roi, (ArchiveRect{4, 3, 64, 48}));
}

TEST_F(FlowFixture, ShortBlocksGiveZeroMapsAndZeroIsRefused) {
    auto v = video(3, 64, 48, flicker);
    auto docs = runBlocks(*v, 1);
    // Block 1 gives each document one frame, and with no differences every result is 0.
    ASSERT_EQ(docs.size(), 3u);
    for (auto& d : docs) {
        const FcfResults r = d->results();
        for (double x : {r.fcf, r.fcdPercent, r.flux, r.conc, r.rmsAverage, r.rmsArea}) EXPECT_EQ(x, 0);
    }
    FcfRun zero(*v, 0, nullptr);
    EXPECT_FALSE(zero.start());
    EXPECT_FALSE(zero.error().empty());

    v->quiet = false; // quiet documents take the default without asking
    // An answer of 0 cancels the request; −1 takes the whole range.
    asks.numbers = {0};
    EXPECT_EQ(askFcfRun(*v, nullptr), nullptr);
    asks.numbers = {-1};
    auto asked = askFcfRun(*v, nullptr);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asks.askedNumbers.back(), FcfBlockQuestion);
}

TEST_F(FlowFixture, CancelKeepsTheFinishedBlocksOnly) {
    auto v = video(10, 64, 48, flicker);
    FcfRun run(*v, 4, nullptr);
    ASSERT_TRUE(run.start());
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(run.step());
    // After six steps with block 4, the progress text names the second block, frames 4 to 8.
    EXPECT_EQ(run.progressText(), "processing images 4 to 8");
    run.cancel();
    EXPECT_FALSE(run.step());
    EXPECT_FALSE(run.finish());
    // Cancelling drops the unfinished block, and finish then reports failure.
    EXPECT_EQ(run.takeDocuments().size(), 1u);
}
