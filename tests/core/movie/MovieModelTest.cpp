// The movie model: the recording ring, logical indices, frame selection,
// headers and offsets, and the growth of the memory block.

#include "MovieTestSupport.h"

#include "core/shell/Log.h"
#include "core/shell/UserPrompts.h"

#include <gtest/gtest.h>

namespace {
// Each test gets a fresh temporary folder for settings and the log, logging switched on and
// default answers to user prompts. Members are built in declaration order, so `acquisition` exists
// before `installed` registers it with the movie layer, and `installed` unregisters it when the
// fixture goes away.
class MovieModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // log() later reads orvalis.log from this same fresh folder, so the log checks see only
        // what the current test wrote.
        useTestSettings(dir);
        enableLog(true);
        setUserPrompts(&prompts);
    }

    // Records `frames` test frames into a memory ring of `slots`.
    void recordIntoMemory(CZRMovie& movie, int slots, int frames, bool loop, int width = 64,
                          int height = 48) {
        movie.loop = loop;
        // The final true makes Record hand the movie to the acquisition layer, as
        // RingWithoutLoopStopsWhenFull sees through acquisition.fed.
        ASSERT_TRUE(movie.Record(slots, "", 0, 0, 0, width, height, true));
        for (int i = 0; i < frames; ++i) {
            // Width is rounded down to a multiple of four, matching what the movie stores: 643
            // comes back as 640 in RecordingSizes. makeFrame gives frame i the frame number 2 * i.
            FramePtr frame = makeFrame(width / 4 * 4, height, acquisition.colour, i);
            // A negative answer means the movie takes no more frames, as when a ring without loop
            // is full, so feeding stops there.
            if (movie.addImage(frame.get(), 0, true) < 0) break;
        }
        movie.stopRecording();
    }

    std::string log() const { return readFileText(dir.file("orvalis.log")); }

    TempDir dir;
    DefaultPrompts prompts;
    ProcessStateGuard guard;
    FakeAcquisition acquisition;
    ScopedAcquisition installed{acquisition};
};
} // namespace

// Ten frames through four looping slots land in slots 0,1,2,3,0,1,2,3,0,1. Frames 6 to 9 survive,
// and slot 10 mod 4 = 2, the next to be written, holds the oldest. Logical index i therefore shows
// frame 6 + i, whose frame number is 2 * (6 + i).
TEST_F(MovieModelTest, RingKeepsTheNewestFramesInTimeOrder) {
    CZRMovie movie;
    recordIntoMemory(movie, 4, 10, true);
    EXPECT_EQ(movie.count, 4);
    EXPECT_TRUE(movie.filled);
    EXPECT_EQ(movie.oldest, 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(showsFrame(*movie.selectImage(i), 6 + i)) << "logical frame " << i;
        EXPECT_EQ(movie.currentImage().frameNumber, 2 * (6 + i));
    }
    EXPECT_EQ(movie.mode, MovieMode::Memory);
    EXPECT_TRUE(movie.modified);
    // 25000 / 1000 = 25, the frames per second the fake acquisition reports.
    EXPECT_EQ(movie.rate, 25000);
    EXPECT_EQ(movie.scale, 1000);
    EXPECT_NE(log().find("....CZRMovie::stopRecording: was filled imagecount=4\n"), std::string::npos);
}

// Without loop the fourth frame still fills the last slot: count reaches 4 and all four frames
// read back. Yet addImage answers -1 for it instead of 4, which tells the feeder the ring is full.
TEST_F(MovieModelTest, RingWithoutLoopStopsWhenFull) {
    CZRMovie movie;
    movie.loop = 0;
    ASSERT_TRUE(movie.Record(4, "", 0, 0, 0, 64, 48, true));
    EXPECT_EQ(acquisition.fed, &movie);
    std::vector<int> results;
    for (int i = 0; i < 4; ++i) {
        FramePtr frame = makeFrame(64, 48, ColourSet::Grey, i);
        results.push_back(movie.addImage(frame.get(), 0, true));
    }
    EXPECT_EQ(results, (std::vector<int>{1, 2, 3, -1}));
    // Stopping a fed recording also withdraws the movie from the acquisition layer, which the fake
    // shows by clearing fed.
    movie.stopRecordingFed();
    EXPECT_EQ(acquisition.fed, nullptr);
    EXPECT_EQ(movie.count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(showsFrame(*movie.selectImage(i), i));
}

TEST_F(MovieModelTest, OutOfRangeSelectionsAndStepping) {
    CZRMovie movie;
    recordIntoMemory(movie, 5, 5, false);
    struct Case {
        int select;
        int expected;
    };
    // Indices below zero, or at or past the five recorded frames, select frame 0. An index in
    // range is taken as it is.
    for (Case c : {Case{-1, 0}, Case{5, 0}, Case{99, 0}, Case{3, 3}}) {
        movie.selectImage(c.select);
        EXPECT_EQ(movie.current, c.expected) << c.select;
        EXPECT_TRUE(showsFrame(movie.currentImage(), c.expected)) << c.select;
    }
    movie.selectImage(4);
    EXPECT_EQ(movie.nextImage(-1), 0); // past the last frame
    EXPECT_EQ(movie.current, 0);
    movie.selectImage(1);
    EXPECT_EQ(movie.nextImage(-1), 2);
    EXPECT_EQ(movie.nextImage(3), 0); // the frame to skip ends the walk
    EXPECT_EQ(movie.firstImage(), 0);
}

TEST_F(MovieModelTest, RecordingSizes) {
    CZRMovie movie;
    // A width of 643 comes back as 640, a multiple of four, and two slots are allocated. Each bad
    // size below is refused and leaves its movie Closed.
    ASSERT_TRUE(movie.Record(2, "", 0, 0, 0, 643, 48, false));
    EXPECT_EQ(movie.currentImage().width, 640);
    EXPECT_EQ(movie.allocated, 2);
    for (auto [w, h] : {std::pair{0, 48}, std::pair{64, 0}, std::pair{3, 48}, std::pair{-5, -5}}) {
        CZRMovie bad;
        EXPECT_FALSE(bad.Record(2, "", 0, 0, 0, w, h, false)) << w << "x" << h;
        EXPECT_EQ(bad.mode, MovieMode::Closed);
    }
    EXPECT_NE(log().find("negative size!w=0,h=48\n"), std::string::npos);
}

TEST_F(MovieModelTest, SecondRecordingReusesTheBlock) {
    CZRMovie movie;
    recordIntoMemory(movie, 8, 8, false);
    // Grey frames take one byte per pixel here, so eight 64 x 48 frames need 8 * 3072 = 24576
    // bytes.
    const int64_t block = movie.blockBytes();
    EXPECT_EQ(block, 8 * 64 * 48);
    // Four 32 x 24 frames need only 3072 bytes, so the second recording keeps the larger block,
    // and no realloc failure is logged.
    recordIntoMemory(movie, 4, 4, false, 32, 24);
    EXPECT_EQ(movie.blockBytes(), block);
    EXPECT_EQ(movie.count, 4);
    EXPECT_TRUE(showsFrame(*movie.selectImage(3), 3));
    EXPECT_EQ(movie.currentImage().width, 32);
    EXPECT_EQ(log().find("failed to realloc"), std::string::npos);
}

TEST_F(MovieModelTest, FailedGrowthLeavesTheMovieAsItWas) {
    CZRMovie movie;
    recordIntoMemory(movie, 3, 3, false);
    // Far more than any machine holds: the block cannot grow.
    EXPECT_FALSE(movie.Record(1 << 24, "", 0, 0, 0, 16384, 16384, false));
    // 2^24 frames of 16384 x 16384 would be 2^52 bytes, and createImages answers 0 for that
    // refused growth. Everything checked afterwards (mode, count, allocated, headers, template
    // width and pixels) still matches the three-frame movie recorded first.
    EXPECT_EQ(movie.createImages(1 << 24, 16384, 16384, ColourSet::Grey), 0);
    EXPECT_NE(log().find("failed to realloc\n"), std::string::npos);
    EXPECT_EQ(movie.mode, MovieMode::Memory);
    EXPECT_EQ(movie.count, 3);
    EXPECT_EQ(movie.allocated, 3);
    EXPECT_EQ(movie.headerCount(), 3u);
    EXPECT_EQ(movie.templateImage.width, 64);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(showsFrame(*movie.selectImage(i), i));
}

TEST_F(MovieModelTest, HeadersStartUnknownAndKeepTheirEntries) {
    CZRMovie movie;
    EXPECT_FALSE(movie.createhdrs(0));
    ASSERT_TRUE(movie.createhdrs(2));
    // Frame 2 in OffsetsFollowTheirFrames reads {4, 0, 6, -2}, with x and y as the last two
    // fields.
    movie.headers[1] = {8, 0, 3, 4};
    ASSERT_TRUE(movie.createhdrs(4));
    EXPECT_EQ(movie.headers[1], (FrameHeader{8, 0, 3, 4}));
    EXPECT_FALSE(movie.headers[3].known());
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&movie.headers[3]);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0xFF);
    EXPECT_NE(log().find("bad createhdrs\n"), std::string::npos);
}

TEST_F(MovieModelTest, OffsetsFollowTheirFrames) {
    CZRMovie movie;
    recordIntoMemory(movie, 6, 6, false);
    movie.selectImage(2);
    // The offset goes to frames 1 to 3: the third argument is the first frame and the fourth is
    // one past the last, as frames 0 and 4 keeping x = 0 show. Frame 2 is current, so its image
    // picks the offset up at once.
    movie.setOffsets(5, -4, 1, 4);
    EXPECT_EQ(movie.current, 2);
    EXPECT_EQ(movie.currentImage().xOrigin, 5);
    EXPECT_EQ(movie.currentImage().yOrigin, -4);
    EXPECT_EQ(movie.frameHeader(0).x, 0);
    EXPECT_EQ(movie.frameHeader(3).y, -4);
    EXPECT_EQ(movie.frameHeader(4).x, 0);

    movie.addOffset(1, 2); // frame 2 only
    // Frame 2 had x 5 and y -4, so adding (1, 2) gives 6 and -2. Its frame number is 2 * 2 = 4.
    EXPECT_EQ(movie.frameHeader(2), (FrameHeader{4, 0, 6, -2}));
    movie.shiftLaterOffsets(10, 20, 5); // frames 3 and 4
    // Frame 3 moves from x 5 to 15. Frame 4, outside the earlier range, moves from y 0 to 20, and
    // frame 5 is not moved.
    EXPECT_EQ(movie.frameHeader(3).x, 15);
    EXPECT_EQ(movie.frameHeader(4).y, 20);
    EXPECT_EQ(movie.frameHeader(5).x, 0);

    OffsetBounds b = movie.offsetBounds(0, -1); // x 0..15, y -4..20
    EXPECT_EQ(b.minX, 0);
    EXPECT_EQ(b.minY, -4);
    // Across the six frames x runs 0, 5, 6, 15, 10, 0 and y runs 0, -4, -2, 16, 20, 0. The bounds
    // therefore widen 64 by 15 and raise 48 by 20 - (-4) = 24.
    EXPECT_EQ(b.width, 64 + 15);
    EXPECT_EQ(b.height, 48 + 24);
    EXPECT_TRUE(b.anyOffset);
    EXPECT_FALSE(movie.offsetBounds(5, 6).anyOffset);

    movie.selectImage(4);
    // Frame 4 was made with frame number 8 and frame 0 with 0.
    EXPECT_EQ(movie.elapsedFields(), 8u);
}

// The movie is recorded at the field height of 24 lines, while a 64 x 48 frame is fed to it as its
// second field.
TEST_F(MovieModelTest, FieldFramesKeepTheirYOffsetInFrameLines) {
    CZRMovie movie;
    ASSERT_TRUE(movie.Record(2, "", 0, 0, 0, 64, 24, false));
    FramePtr full = makeFrame(64, 48, ColourSet::Grey, 0);
    ASSERT_EQ(movie.addImage(full.get(), FieldMode::SecondField, true), 1);
    movie.stopRecording();
    EXPECT_EQ(movie.frameHeader(0).fieldMode, FieldMode::SecondField);
    movie.setOffsets(0, 7, 0, 1);
    movie.selectImage(0);
    EXPECT_EQ(movie.currentImage().yOrigin, 3); // 7 frame lines: row 3 of the field
    // Row 0 of the stored second field equals row 1 of the full frame, so that field holds the odd
    // lines.
    EXPECT_EQ(movie.currentImage().row(0)[0], full->row(1)[0]);
}

TEST_F(MovieModelTest, FramesOfAnotherSizeAreRefused) {
    CZRMovie movie;
    ASSERT_TRUE(movie.Record(3, "", 0, 0, 0, 64, 48, false));
    FramePtr wrong = makeFrame(32, 48, ColourSet::Grey, 0);
    FramePtr colour = makeFrame(64, 48, ColourSet::Colour, 0);
    // Frames of another width or colour set are refused with 0, a null frame gets -1, and none of
    // them is counted.
    EXPECT_EQ(movie.addImage(wrong.get(), 0, true), 0);
    EXPECT_EQ(movie.addImage(colour.get(), 0, true), 0);
    EXPECT_EQ(movie.addImage(nullptr, 0, true), -1);
    EXPECT_EQ(movie.count, 0);
}

TEST_F(MovieModelTest, ColourRecordingAndGetImage) {
    acquisition.colour = ColourSet::Colour;
    CZRMovie movie;
    recordIntoMemory(movie, 3, 3, false);
    movie.selectImage(1);
    CZRimage copy;
    // getImage copies frame 2 and answers its index without moving current. The copy's frame
    // number is 2 * 2, and an index past the three frames answers 0.
    EXPECT_EQ(movie.getImage(2, copy), 2);
    EXPECT_EQ(movie.current, 1);
    EXPECT_TRUE(showsFrame(copy, 2));
    EXPECT_EQ(copy.colourSet, ColourSet::Colour);
    EXPECT_EQ(copy.frameNumber, 4);
    EXPECT_EQ(movie.getImage(7, copy), 0);
}

TEST_F(MovieModelTest, ReleaseStopsTheFeedAndEmptiesTheMovie) {
    CZRMovie movie;
    ASSERT_TRUE(movie.Record(3, "", 0, 0, 0, 64, 48, true));
    EXPECT_EQ(acquisition.fed, &movie);
    // release stops the feed, closes the movie and leaves it with no frames and no block.
    movie.release();
    EXPECT_EQ(acquisition.fed, nullptr);
    EXPECT_EQ(movie.mode, MovieMode::Closed);
    EXPECT_EQ(movie.count, 0);
    EXPECT_EQ(movie.blockBytes(), 0);
}
