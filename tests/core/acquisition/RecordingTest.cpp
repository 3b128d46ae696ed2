/*
 * Checks the recording path from camera to movie. It first tests the plain helpers that fit a
 * region of interest into the frame, turn frame counts into seconds and back, and pick a file name
 * that never overwrites one. It then runs whole sessions against a synthetic or fake camera. Each
 * session test opens the grabber with fginit, starts a RecordingSession with a movie, a frame
 * count, an optional path and a rectangle, and calls step until it returns false or a set count is
 * reached. It then calls stop and compares what was kept in memory, or read back from the file,
 * with what the camera produced.
 */
#include "FakeCapture.h"

#include "core/acquisition/CopyRgb32.h"
#include "core/acquisition/FrameGrabber.h"
#include "core/acquisition/Recording.h"
#include "core/acquisition/SyntheticCapture.h"
#include "core/image/CZRimage.h"
#include "core/movie/CZRMovie.h"
#include "core/settings/SettingsStore.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

namespace {
// An empty ROI means the whole 1280 × 960 frame. Corners drawn backwards are swapped. A partly
// outside ROI is clipped, so 1400, 1000 become 1280, 960. One wholly outside falls back to the
// whole frame.
TEST(RecordingArithmetic, TheRecordRectangleIsTheRoiInsideTheFrame) {
    struct Case {
        ImageRect roi, expected;
    };
    const Case cases[] = {
        {{}, {0, 0, 1280, 960}},
        {{100, 50, 420, 290}, {100, 50, 420, 290}},
        {{420, 290, 100, 50}, {100, 50, 420, 290}}, // drawn backwards
        {{1200, 900, 1400, 1000}, {1200, 900, 1280, 960}},
        {{-20, -10, 30, 40}, {0, 0, 30, 40}},
        {{2000, 2000, 2100, 2100}, {0, 0, 1280, 960}}, // nothing of it inside
    };
    for (const Case& c : cases) EXPECT_EQ(recordRectangle(c.roi, 1280, 960), c.expected) << c.roi.left;
}

TEST(RecordingArithmetic, SequenceDurationsAndFrames) {
    struct Case {
        int frames, skip, fps;
        double seconds;
        long shown; // rounded half up
    };
    // The expected durations fit ((frames − 1) × (skip + 1) + 1) / fps. For example, 300 frames
    // skipping 2 at 25 give (299 × 3 + 1) / 25 = 35.92 s, and with no skip 300 frames give exactly
    // 12 s.
    const Case cases[] = {{300, 2, 25, 35.92, 36}, {100, 1, 25, 7.96, 8}, {300, 0, 25, 12.0, 12}};
    for (const Case& c : cases) {
        EXPECT_NEAR(sequenceSeconds(c.frames, c.skip, c.fps), c.seconds, 1e-9);
        // Adding 0.5 before truncating to long rounds half up, so 35.92 shows as 36 and 7.96 as 8.
        EXPECT_EQ(long(sequenceSeconds(c.frames, c.skip, c.fps) + 0.5), c.shown);
    }
    EXPECT_EQ(framesForSeconds(10, 0, 25), 250);
    // framesForSeconds runs the duration backwards, so 35.92 s with skip 2 returns the 300 frames
    // of the first case. The next line shows that zero seconds still gives one frame, not zero.
    EXPECT_EQ(framesForSeconds(35.92, 2, 25), 300);
    EXPECT_EQ(framesForSeconds(0, 0, 25), 1);
}

TEST(RecordingArithmetic, ARecordingNeverReplacesAFile) {
    TempDir dir;
    // tm_year counts from 1900 and tm_mon from 0, and tm_isdst = -1 lets mktime decide daylight
    // saving itself.
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 13;
    t.tm_hour = 6;
    t.tm_min = 5;
    t.tm_sec = 9;
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    const std::string first = recordingPath(dir.path().string(), "nailfold", when, ".mve");
    EXPECT_EQ(first, dir.file("nailfold-20261213_060509.mve"));
    writeFileText(first, "x");
    // Once a file of that name exists, the next path in the same second gets _1, then _2. A
    // different extension does not collide, so the .avi keeps the plain name.
    const std::string second = recordingPath(dir.path().string(), "nailfold", when, ".mve");
    EXPECT_EQ(second, dir.file("nailfold-20261213_060509_1.mve"));
    writeFileText(second, "x");
    EXPECT_EQ(recordingPath(dir.path().string(), "nailfold", when, ".mve"),
              dir.file("nailfold-20261213_060509_2.mve"));
    EXPECT_EQ(recordingPath(dir.path().string(), "nailfold", when, ".avi"),
              dir.file("nailfold-20261213_060509.avi"));
}

class RecordingFromCamera : public ::testing::Test {
protected:
    void SetUp() override {
        useTestSettings(dir);
        settings().setInt("autoflashcontrol", "flashon", 0); // the same exposure for every frame
        settings().setString("miravel", "devicename", SyntheticDeviceName);
    }
    // Closing the grabber and clearing the factory keep one test's camera out of the next.
    void TearDown() override {
        fgterm();
        setCaptureLibraryFactory({});
    }
    TempDir dir;
    ProcessStateGuard guard; // the settings file and the log go back before the folder does
};

// Folds every byte of rows rows, each rowBytes long and stride bytes apart, into one 64-bit value
// by xor then multiply. Only the first rowBytes of each row count, so padding past a row's pixels
// does not change the hash.
uint64_t hashRows(const uint8_t* first, ptrdiff_t stride, int rows, size_t rowBytes) {
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < rows; ++y)
        for (size_t b = 0; b < rowBytes; ++b) h = (h ^ first[y * stride + ptrdiff_t(b)]) * 1099511628211ull;
    return h;
}

TEST_F(RecordingFromCamera, ThreeHundredFramesComeBackAsTheCameraMadeThem) {
    constexpr int Frames = 300;
    const ImageRect rect{100, 80, 420, 320};
    // What the camera makes: frame k of the synthetic scene, converted, inside the rectangle.
    std::vector<uint64_t> made;
    {
        SyntheticCapture reference(30.0, false);
        std::vector<uint32_t> buffer(size_t(FgFrameWidth) * FgFrameHeight);
        ASSERT_TRUE(reference.initCapture(0, {buffer.data(), FgFrameWidth, FgFrameHeight}));
        CZRimage frame(FgFrameWidth, FgFrameHeight, 0, FieldMode::Frame, ColourSet::Colour);
        // The reference hashes come from a separate SyntheticCapture rendered frame by frame and
        // converted with copyrgb32. Each hash starts 3 bytes per pixel into row rect.top at column
        // rect.left, so it covers exactly the recorded rectangle.
        for (int k = 0; k < Frames; ++k) {
            reference.render(k, buffer.data());
            copyrgb32(buffer.data(), FgFrameWidth, frame);
            made.push_back(hashRows(frame.row(rect.top) + 3 * rect.left, frame.stride, rect.height(),
                                    size_t(rect.width()) * 3));
        }
    }
    // An empty target records only into the in-memory movie; the others record into a file in the
    // temporary folder.
    for (const char* target : {"", "take.mve", "take.avi"}) {
        SCOPED_TRACE(target);
        // Each pass installs a factory that builds a fresh synthetic camera, so every target is
        // expected to match the same reference frames from index 0.
        setCaptureLibraryFactory(
            [](const std::string&) { return std::make_unique<SyntheticCapture>(30.0, false); });
        ASSERT_EQ(fginit(), 1);
        CZRMovie movie;
        // With loop 0 the session ends after Frames frames, so the step loop below stops by
        // itself.
        movie.loop = 0;
        // The unpaced camera makes frames faster than any real one: on a busy
        // machine the writer would fall behind and drop, which is not what this
        // test is about.
        movie.dropWhenBehind = false;
        RecordingSession session;
        std::string error;
        const std::string path = *target ? dir.file(target) : "";
        ASSERT_TRUE(session.start(movie, Frames, path, 0, rect, error)) << error;
        while (session.step()) {
        }
        const RecordingFigures figures = session.stop();
        EXPECT_EQ(figures.frames, Frames);
        EXPECT_EQ(figures.dropped, 0);
        EXPECT_EQ(figures.device, "synthetic");
        EXPECT_EQ(figures.encodeError, "");
        // An AVI is encoded after the stop; the movie file it was recorded into is gone.
        EXPECT_EQ(movie.fileName, path);
        if (path.ends_with(".avi")) {
            EXPECT_FALSE(std::filesystem::exists(dir.file("take-unencoded.mve")));
            EXPECT_EQ(movie.mode, MovieMode::Avi);
        }
        fgterm();
        CZRMovie readBack;
        // For file targets the checks run on what was read back from disk; for the empty target
        // they run on the movie that recorded.
        CZRMovie& frames = *target ? readBack : movie;
        if (*target) {
            ASSERT_TRUE(readBack.open(path)) << readBack.errorText();
        }
        ASSERT_EQ(frames.count, Frames);
        for (int k = 0; k < Frames; ++k) {
            const CZRimage& f = *frames.selectImage(k);
            ASSERT_EQ(f.width, rect.width());
            // Each frame must be as wide as the rectangle and hash like the reference frame of the
            // same index, so no frame was dropped, repeated or reordered.
            ASSERT_EQ(hashRows(f.row(0), f.stride, f.height, size_t(f.rowBytes)), made[size_t(k)]) << k;
        }
    }
}

// With loop on, step keeps returning true past the slot count and each new frame overwrites the
// oldest. The first byte holds the fake camera's frame number, which the final check reads back in
// recording order.
TEST_F(RecordingFromCamera, TenFramesIntoFourLoopingSlotsKeepTheLastFour) {
    for (const char* target : {"", "ring.mve"}) {
        SCOPED_TRACE(target);
        ScopedFakeCapture capture({"corvex3.0 "});
        settings().setString("miravel", "devicename", "corvex3.0");
        ASSERT_EQ(fginit(), 1);
        CZRMovie movie;
        movie.loop = 1;
        RecordingSession session;
        std::string error;
        const std::string path = *target ? dir.file(target) : "";
        ASSERT_TRUE(session.start(movie, 4, path, 0, {0, 0, 64, 48}, error)) << error;
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(session.step());
        const RecordingFigures figures = session.stop();
        EXPECT_EQ(figures.frames, 4);
        CZRMovie readBack;
        CZRMovie& frames = *target ? readBack : movie;
        if (*target) {
            ASSERT_TRUE(readBack.open(path)) << readBack.errorText();
        }
        ASSERT_EQ(frames.count, 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(frames.selectImage(i)->row(0)[0], 7 + i) << i; // frames 7 to 10
        fgterm();
    }
}

// The ROI is 643 × 101 at (8, 4). Every target returns frames 640 wide and 101 high, so the width
// is narrowed while the height is kept.
TEST_F(RecordingFromCamera, AnOddSizeRecordsIntoEveryKindOfFile) {
    for (const char* target : {"", "odd.mve", "odd.avi", "grey.avi"}) {
        SCOPED_TRACE(target);
        const bool grey = std::string_view(target) == "grey.avi";
        ScopedFakeCapture capture({"corvex3.0 "});
        settings().setString("miravel", "devicename", "corvex3.0");
        settings().setInt("miravel", "grabcolour", grey ? 0 : 1);
        ASSERT_EQ(fginit(), 1);
        CZRMovie movie;
        movie.loop = 0;
        RecordingSession session;
        std::string error;
        const std::string path = *target ? dir.file(target) : "";
        ASSERT_TRUE(session.start(movie, 5, path, 0, {8, 4, 8 + 643, 4 + 101}, error)) << error;
        while (session.step()) {
        }
        EXPECT_EQ(session.stop().frames, 5);
        CZRMovie readBack;
        CZRMovie& frames = *target ? readBack : movie;
        if (*target) {
            ASSERT_TRUE(readBack.open(path)) << readBack.errorText();
        }
        ASSERT_EQ(frames.count, 5);
        for (int i = 0; i < 5; ++i) {
            const CZRimage& f = *frames.selectImage(i);
            EXPECT_EQ(f.width, 640);
            EXPECT_EQ(f.height, 101);
            // Recorded row 100, column 639 is frame pixel (8 + 639, 4 + 100). The ROI origin is
            // added back before asking the fake camera for the expected grey.
            if (grey) {
                EXPECT_EQ(f.row(100)[639], rgb32Grey(FakeCapture::pixelOf(1 + i, 8 + 639, 4 + 100)));
            } else {
                // In colour, byte 0 of a pixel is the frame number and byte 1 is x / 8. At
                // recorded column 639 the frame x is 647, so that byte is 80.
                EXPECT_EQ(f.row(0)[0], 1 + i);
                EXPECT_EQ(f.row(f.height - 1)[3 * 639 + 1], (8 + 639) / 8); // green: x / 8
            }
        }
        fgterm();
    }
}

// Without fginit the session refuses to start and explains why in the error string.
TEST_F(RecordingFromCamera, ARecordingNeedsAnOpenCamera) {
    CZRMovie movie;
    RecordingSession session;
    std::string error;
    EXPECT_FALSE(session.start(movie, 10, "", 0, {0, 0, 64, 48}, error));
    EXPECT_EQ(error, "The camera is not open.");
}
} // namespace
