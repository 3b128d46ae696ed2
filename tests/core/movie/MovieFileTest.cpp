// Movie files: the three layouts read back from an independent writer, the
// layout recording writes, saving (copy, rename, rewrite), the processing
// output with its temporaries, write errors, and the raw 10-bit import.

#include "MovieTestSupport.h"

#include "core/movie/MovieFileLayout.h"
#include "core/movie/MovieRuns.h"
#include "core/movie/RawImport.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "core/shell/UserPrompts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <tuple>

namespace fs = std::filesystem;

namespace {
// Each test gets its own temporary directory, test settings, logging and default prompts, whose
// recorded messages some tests inspect.
class MovieFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        useTestSettings(dir);
        enableLog(true);
        setUserPrompts(&prompts);
    }

    // A current-layout movie file of `n` test frames, as recording leaves it.
    std::string writeMovie(const std::string& name, int n, int colourSet = ColourSet::Grey) {
        std::vector<FramePtr> frames;
        for (int i = 0; i < n; ++i) frames.push_back(makeFrame(64, 48, colourSet, i));
        std::string path = dir.file(name);
        // Passing `n` twice writes the trailer a finished recording leaves.
        writeFileBytes(path, movieBytes(Layout::Current, frames, n, n));
        return path;
    }

    // The frame-wide processing loop of the video document over first..last-1.
    static bool processRange(CZRMovie& movie, bool inPlace, int first, int last,
                             const std::function<void(CZRimage&)>& change) {
        movie.selectImage(first);
        // The frame is selected first so the loop begins on `first`.
        if (!movie.openprocessing(inPlace)) return false;
        // The do-while changes the current frame before asking for the next, so a range ending one
        // past its start still processes its one frame.
        do change(movie.currentImage());
        while (movie.nextImage(last) != 0);
        // The run succeeds only if closing the output succeeds.
        return movie.closeprocessing();
    }

    // Inverts every byte of each row. rowBytes covers all bytes of a pixel, so colour frames are
    // inverted too.
    static void invert(CZRimage& image) {
        for (int y = 0; y < image.height; ++y)
            for (int b = 0; b < image.rowBytes; ++b) image.row(y)[b] = uint8_t(255 - image.row(y)[b]);
    }

    // Compares against the test frame of that number, inverted once.
    static bool showsInverted(const CZRimage& image, int number) {
        FramePtr expected = makeFrame(image.width, image.height, image.colourSet, number);
        invert(*expected);
        return samePixels(image, *expected);
    }

    // The log file the test settings direct into the temporary directory.
    std::string log() const { return readFileText(dir.file("orvalis.log")); }

    TempDir dir;
    DefaultPrompts prompts;
    ProcessStateGuard guard;
};

// Limits the size of files this process writes, for the life of the object.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that a write past the limit fails with an error the code can report,
    // instead of the signal ending the test process. Only the soft limit is lowered.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // The previous limit is restored before the handler, so the test's own writes after the object
    // goes never raise SIGXFSZ under the old default handler.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};
} // namespace

// Each layout is written by the test support's writer and read back. Only the record layouts store
// per-frame headers, so only they return the written numbers and origins.
TEST_F(MovieFileTest, EveryLayoutReadsBackExactly) {
    struct Case {
        Layout layout;
        int colourSet;
        bool records;
    };
    for (Case c :
         {Case{Layout::Current, ColourSet::Grey, false}, Case{Layout::Current, ColourSet::Colour, false},
          Case{Layout::CountFirst, ColourSet::Grey, true}, Case{Layout::CountFirst, ColourSet::Colour, true},
          Case{Layout::RecordsWithTrailer, ColourSet::Grey, true}}) {
        // layout x 10 + colour set names the case in any failure.
        SCOPED_TRACE(int(c.layout) * 10 + c.colourSet);
        std::vector<FramePtr> frames;
        for (int i = 0; i < 4; ++i) {
            frames.push_back(makeFrame(64, 48, c.colourSet, i));
            frames.back()->frameNumber = 100 + 2 * i;
            frames.back()->xOrigin = i;
            frames.back()->yOrigin = -i;
        }
        std::string path = dir.file("layout.mve");
        writeFileBytes(path, movieBytes(c.layout, frames, 4, 4));
        CZRMovie movie;
        ASSERT_TRUE(movie.open(path)) << movie.errorText();
        EXPECT_EQ(movie.mode, MovieMode::File);
        EXPECT_EQ(movie.count, 4);
        // Only the two layouts with per-frame records report them.
        EXPECT_EQ(bool(movie.perFrameRecords), c.records);
        EXPECT_FALSE(movie.filled);
        EXPECT_EQ(movie.currentImage().colourSet, c.colourSet);
        for (int i = 0; i < 4; ++i) {
            const CZRimage& frame = *movie.selectImage(i);
            EXPECT_TRUE(showsFrame(frame, i)) << i;
            // Whole records carry their own headers; the current layout's frames
            // are numbered two fields apart.
            EXPECT_EQ(frame.frameNumber, c.records ? 100 + 2 * i : 2 * i);
            EXPECT_EQ(frame.xOrigin, c.records ? i : 0);
            EXPECT_EQ(frame.yOrigin, c.records ? -i : 0);
        }
        // Reading a frame where it lies gives the same and leaves the current frame.
        for (int i = 0; i < 4; ++i) {
            const CZRimage* peeked = movie.peekImage(i);
            ASSERT_TRUE(peeked);
            EXPECT_TRUE(showsFrame(*peeked, i)) << i;
            EXPECT_EQ(peeked->xOrigin, c.records ? i : 0);
        }
        // The peeks left the frame selected by the loop above, the last one.
        EXPECT_EQ(movie.current, 3);
    }
}

// Peeking at a frame returns it with the offsets set on a range starting at frame 2, and after
// in-place processing it returns the rewritten pixels read from the file.
TEST_F(MovieFileTest, PeekedFramesFollowOffsetsAndInPlaceProcessing) {
    CZRMovie movie;
    ASSERT_TRUE(movie.open(writeMovie("peek.mve", 4)));
    // Frame 2 gets x offset 5 and y offset -3.
    movie.setOffsets(5, -3, 2, 3);
    ASSERT_TRUE(movie.peekImage(2));
    EXPECT_TRUE(showsFrame(*movie.peekImage(2), 2));
    EXPECT_EQ(movie.peekImage(2)->xOrigin, 5);
    EXPECT_EQ(movie.peekImage(2)->frameYOrigin(), -3);
    ASSERT_TRUE(processRange(movie, true, 0, 4, invert));
    ASSERT_TRUE(movie.peekImage(2));
    EXPECT_TRUE(showsInverted(*movie.peekImage(2), 2));
    // Out of range reads frame 0, as selecting does.
    EXPECT_TRUE(showsInverted(*movie.peekImage(9), 0));
}

// A full ring of 50 slots whose oldest is slot 17. Display index i is slot (17 + i) % 50, so index
// 33 is slot 0 and index 49 is slot 16, and the frame number is twice the slot.
TEST_F(MovieFileTest, WrappedRingStartsAtItsOldestSlot) {
    std::vector<FramePtr> slots;
    for (int s = 0; s < 50; ++s) slots.push_back(makeFrame(64, 48, ColourSet::Grey, s));
    writeFileBytes(dir.file("ring.mve"), movieBytes(Layout::Current, slots, 50, 17));
    CZRMovie movie;
    ASSERT_TRUE(movie.open(dir.file("ring.mve")));
    EXPECT_TRUE(movie.filled);
    EXPECT_EQ(movie.oldest, 17);
    for (int i : {0, 1, 32, 33, 49}) {
        EXPECT_TRUE(showsFrame(*movie.selectImage(i), (17 + i) % 50)) << i;
        EXPECT_EQ(movie.currentImage().frameNumber, 2 * ((17 + i) % 50));
    }
}

// Records five frames into a ring of three slots. Frames 0, 1 and 2 fill slots 0, 1 and 2, then
// frame 3 overwrites slot 0 and frame 4 overwrites slot 1, leaving slot 2 as the oldest. The
// expected file is the header, the slots in order, and the trailer {3, 2}.
TEST_F(MovieFileTest, RecordingWritesTheCurrentLayout) {
    FakeAcquisition acquisition;
    ScopedAcquisition installed(acquisition);
    CZRMovie movie;
    movie.loop = 1;
    movie.dropWhenBehind = false; // frames come faster than any camera's
    const std::string path = dir.file("rec.mve");
    ASSERT_TRUE(movie.Record(3, path, 0, 0, 0, 64, 48, true));
    EXPECT_EQ(movie.mode, MovieMode::RecordingFile);
    for (int i = 0; i < 5; ++i)
        ASSERT_GE(movie.addImage(makeFrame(64, 48, ColourSet::Grey, i).get(), 0, true), 0);
    movie.stopRecordingFed();

    // Slots hold frames 3, 4, 2; the oldest is slot 2.
    std::vector<uint8_t> expected;
    putWords(expected, {-23, -2, 36, 0, 0, 64, 48, 0, 0, 0});
    for (int frame : {3, 4, 2}) putRows(expected, *makeFrame(64, 48, ColourSet::Grey, frame));
    putWords(expected, {3, 2});
    EXPECT_EQ(readFileBytes(path), expected);

    // When recording stops, the movie is reopened on its file, linked to it, at 25000, and shows
    // frames 2, 3 and 4 oldest first.
    EXPECT_EQ(movie.mode, MovieMode::File);
    EXPECT_TRUE(movie.linked);
    EXPECT_EQ(movie.rate, 25000);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(showsFrame(*movie.selectImage(i), 2 + i));
    EXPECT_NE(log().find("count=3,oldest=2\n"), std::string::npos);
}

TEST_F(MovieFileTest, RecordingsOneAfterAnotherShareTheirBuffersCleanly) {
    // The second, smaller recording takes the first one's buffers, which still
    // hold its frames; its file must hold only its own.
    for (const auto& [name, width, height, first] :
         {std::tuple{"large.mve", 320, 240, 0}, std::tuple{"small.mve", 64, 48, 10}}) {
        CZRMovie movie;
        movie.dropWhenBehind = false;
        const std::string path = dir.file(name);
        ASSERT_TRUE(movie.Record(2, path, 0, 0, 0, width, height, false));
        for (int i = 0; i < 2; ++i)
            ASSERT_GE(movie.addImage(makeFrame(width, height, ColourSet::Grey, first + i).get(), 0, true), 0);
        // Each recording is stopped before the next starts, so the second takes over the first's
        // buffers.
        movie.stopRecording();
        std::vector<uint8_t> expected;
        putWords(expected, {-23, -2, 36, 0, 0, width, height, 0, 0, 0});
        for (int i = 0; i < 2; ++i) putRows(expected, *makeFrame(width, height, ColourSet::Grey, first + i));
        // Two frames in two slots: count 2, oldest slot 0.
        putWords(expected, {2, 0});
        EXPECT_EQ(readFileBytes(path), expected) << name;
    }
}

// Each 1280 x 960 frame is 1,228,800 bytes. The sixty frames are fed without pause, so how many
// are dropped depends on timing. The test checks only that the kept and dropped frames add up and
// that the file keeps source order.
TEST_F(MovieFileTest, ACameraNeverWaitsForTheDisc) {
    // Frames far faster than the writer takes them: the ones that find no free
    // buffer are dropped and counted; the file holds the others, in order.
    CZRMovie movie;
    const std::string path = dir.file("flood.mve");
    ASSERT_TRUE(movie.Record(400, path, 0, 0, 0, 1280, 960, false));
    int kept = 0;
    for (int i = 0; i < 60; ++i) {
        FramePtr frame = makeFrame(1280, 960, ColourSet::Grey, i);
        // The value from the last call is taken as the number of frames kept.
        kept = movie.addImage(frame.get(), 0, true);
    }
    const int dropped = movie.droppedFrames();
    movie.stopRecording();
    EXPECT_EQ(kept + dropped, 60);
    ASSERT_EQ(movie.count, kept);
    int previous = -1;
    for (int i = 0; i < movie.count; ++i) {
        const CZRimage& frame = *movie.selectImage(i);
        int shown = -1;
        // Searches only source numbers after the previous match, so a repeated or out-of-order
        // frame fails the check below.
        for (int k = previous + 1; k < 60 && shown < 0; ++k)
            if (frame.row(5)[7] == makeFrame(8, 8, ColourSet::Grey, k)->row(5)[7] && showsFrame(frame, k))
                shown = k;
        ASSERT_GT(shown, previous) << "frame " << i;
        previous = shown;
    }
    // The log line is expected only when a frame was dropped, which may not happen.
    if (dropped > 0) {
        EXPECT_NE(log().find("dropped, the disc is behind"), std::string::npos);
    }
}

// Saving a whole linked movie copies the file byte for byte, moves the movie onto the copy, and
// keeps the current frame and the offsets held in memory.
TEST_F(MovieFileTest, SavingTheWholeLinkedMovieCopiesItsBytes) {
    const std::string source = writeMovie("a.mve", 3);
    const std::vector<uint8_t> bytes = readFileBytes(source);
    CZRMovie movie;
    ASSERT_TRUE(movie.open(source));
    movie.setOffsets(4, 6, 0, -1); // offsets live in the headers, not in the file
    movie.selectImage(2);
    // Saving under its own name returns false and leaves the file alone.
    EXPECT_FALSE(movie.save(source, 0, -1)); // its own name: nothing to do
    ASSERT_TRUE(movie.save(dir.file("b.mve"), 0, -1));
    EXPECT_EQ(readFileBytes(dir.file("b.mve")), bytes);
    EXPECT_EQ(readFileBytes(source), bytes);
    EXPECT_EQ(movie.fileName, dir.file("b.mve"));
    EXPECT_TRUE(movie.linked);
    EXPECT_EQ(movie.current, 2);
    EXPECT_EQ(movie.currentImage().xOrigin, 4);
}

// Saving a range rewrites the frames through processing. Frames 1 to 3 of five become a movie of
// three, and old frame 2, now frame 1, keeps its offsets 7 and 8.
TEST_F(MovieFileTest, RangesAndOtherExtensionsAreRewritten) {
    CZRMovie movie;
    ASSERT_TRUE(movie.open(writeMovie("a.mve", 5)));
    movie.setOffsets(7, 8, 2, 3);
    ASSERT_TRUE(movie.save(dir.file("part.mve"), 1, 4));
    EXPECT_EQ(movie.count, 3);
    EXPECT_EQ(movie.fileName, dir.file("part.mve"));
    EXPECT_TRUE(movie.linked); // a name the user chose stays the user's
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(showsFrame(*movie.selectImage(i), 1 + i));
    EXPECT_EQ(movie.frameHeader(1), (FrameHeader{4, 0, 7, 8}));
    std::vector<uint8_t> bytes = readFileBytes(dir.file("part.mve"));
    // Header, three 64 x 48 grey frames and trailer: 40 + 3 x 3072 + 8 = 9264 bytes.
    EXPECT_EQ(bytes.size(), size_t(40 + 3 * 64 * 48 + 8));
    // Trailer words count 3 and oldest 0, little-endian.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 8, bytes.end()),
              (std::vector<uint8_t>{3, 0, 0, 0, 0, 0, 0, 0}));

    // Another extension goes through processing too (the output is a movie file).
    ASSERT_TRUE(movie.save(dir.file("whole.mov"), 0, -1));
    // The output takes the .mve extension whatever extension was asked for.
    EXPECT_EQ(movie.fileName, dir.file("whole.mve"));
    EXPECT_EQ(movie.count, 3);
    // An empty range, 2 to 2, is refused.
    EXPECT_FALSE(movie.save(dir.file("empty.mve"), 2, 2));
    // A name whose movie file would be the movie itself is refused, not truncated.
    const std::vector<uint8_t> before = readFileBytes(dir.file("whole.mve"));
    // whole.xyz would become whole.mve, the file the movie is open on.
    EXPECT_FALSE(movie.save(dir.file("whole.xyz"), 0, -1));
    EXPECT_EQ(readFileBytes(dir.file("whole.mve")), before);
    EXPECT_EQ(movie.count, 3);
}

// A recording with an empty path stays in memory. Saving it with the range -1, -1 writes a file of
// the kind its name gives, and the file reads back frame for frame.
TEST_F(MovieFileTest, AMovieInMemoryIsSavedToItsFile) {
    // The name's extension decides the kind of file, whatever the compression setting.
    for (const char* name : {"memory.mve", "memory.avi"}) {
        CZRMovie movie;
        ASSERT_TRUE(movie.Record(4, "", 0, 0, 0, 64, 48, false));
        for (int i = 0; i < 4; ++i) movie.addImage(makeFrame(64, 48, ColourSet::Grey, i).get(), 0, true);
        movie.stopRecording();
        const std::string path = dir.file(name);
        ASSERT_TRUE(movie.save(path, -1, -1)) << name;
        ASSERT_TRUE(fs::exists(path)) << name;
        EXPECT_EQ(movie.fileName, path);
        CZRMovie reread;
        ASSERT_TRUE(reread.open(path)) << name;
        EXPECT_EQ(reread.count, 4);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(showsFrame(*reread.selectImage(i), i)) << name << " " << i;
    }
}

// A range save over a longer file must truncate it. Range 0..1 of the short movie is one frame: 40
// + 3072 + 8 = 3120 bytes.
TEST_F(MovieFileTest, SavingOverALongerFileLeavesNoTail) {
    const std::string target = writeMovie("long.mve", 9);
    CZRMovie movie;
    ASSERT_TRUE(movie.open(writeMovie("short.mve", 2)));
    ASSERT_TRUE(movie.save(target, 0, 1)); // a range: rewritten over the longer file
    EXPECT_EQ(fs::file_size(target), uintmax_t(40 + 64 * 48 + 8));
    CZRMovie reread;
    ASSERT_TRUE(reread.open(target));
    EXPECT_EQ(reread.count, 1);
}

// MovieSaveRun splits a save into steps with progress. The first run saves frames 1 to 4 of six,
// and the movie follows the output. The second is cancelled after two steps: the movie stays on
// its source, and the partial output is still a valid two-frame movie.
TEST_F(MovieFileTest, ASaveRunsFrameByFrameAndCanBeCancelled) {
    const std::string source = writeMovie("src.mve", 6);
    CZRMovie movie;
    ASSERT_TRUE(movie.open(source));
    {
        MovieSaveRun run(movie, dir.file("all.mve"), 1, 5);
        ASSERT_TRUE(run.start());
        // Progress is sampled before the first step and after each step and must never go down.
        std::vector<double> progress{run.progress()};
        while (run.step()) progress.push_back(run.progress());
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_EQ(run.progressText(), "Saving frame 4 of 4");
        EXPECT_TRUE(run.finish());
        EXPECT_EQ(movie.count, 4);
        EXPECT_TRUE(showsFrame(*movie.selectImage(3), 4));
    }
    ASSERT_TRUE(movie.open(source));
    MovieSaveRun run(movie, dir.file("part.mve"), 0, -1);
    ASSERT_TRUE(run.start());
    run.step();
    run.step(); // frames 0 and 1 are written
    run.cancel();
    EXPECT_FALSE(run.step());
    EXPECT_FALSE(run.finish());
    // A cancel shows no prompt, unlike a write failure.
    EXPECT_TRUE(prompts.messages.empty()); // a cancel is no failure to report
    EXPECT_EQ(movie.fileName, source);
    EXPECT_EQ(movie.count, 6);
    CZRMovie part;
    ASSERT_TRUE(part.open(dir.file("part.mve")));
    EXPECT_EQ(part.count, 2);
    EXPECT_TRUE(showsFrame(*part.selectImage(1), 1));
}

// Processing the range 0..1 leaves a one-frame movie, both from one frame and from three.
TEST_F(MovieFileTest, ProcessingOneFrameWritesIt) {
    // A one-frame movie and the range 0..1 both end on the frame they started on.
    for (int frames : {1, 3}) {
        CZRMovie movie;
        ASSERT_TRUE(movie.open(writeMovie("one.mve", frames)));
        ASSERT_TRUE(processRange(movie, true, 0, 1, invert)) << movie.errorText();
        EXPECT_EQ(movie.count, 1);
        EXPECT_TRUE(showsInverted(*movie.selectImage(0), 0));
    }
}

// clipA is taken by another file, so processing writes clipB, a temporary the movie is not linked
// to, and never touches the source.
TEST_F(MovieFileTest, TemporariesTakeFreeLettersAndGoWhenSuperseded) {
    const std::string source = writeMovie("clip.mve", 4);
    const std::vector<uint8_t> bytes = readFileBytes(source);
    writeFileText(dir.file("clipA.mve"), "someone else's");
    CZRMovie movie;
    ASSERT_TRUE(movie.open(source));
    ASSERT_TRUE(processRange(movie, true, 0, -1, invert));
    // The first free letter after the name's stem is used.
    EXPECT_EQ(movie.fileName, dir.file("clipB.mve"));
    EXPECT_FALSE(movie.linked);
    EXPECT_EQ(readFileBytes(source), bytes); // the user's file is never written

    // Processing a temporary again moves on to a new one and deletes the old;
    // in place it overwrites the frames where they lie.
    ASSERT_TRUE(processRange(movie, false, 0, -1, invert));
    EXPECT_EQ(movie.fileName, dir.file("clipC.mve"));
    EXPECT_FALSE(fs::exists(dir.file("clipB.mve")));
    EXPECT_EQ(readFileText(dir.file("clipA.mve")), "someone else's");
    movie.setOffsets(9, 9, 3, 4);
    // In place, only frames 1 and 2 are inverted again and written back into clipC. Frames 0 and 3
    // stay as they were, and frame 3 keeps the offset 9 set just before.
    ASSERT_TRUE(processRange(movie, true, 1, 3, invert));
    EXPECT_EQ(movie.fileName, dir.file("clipC.mve"));
    EXPECT_EQ(movie.count, 4);
    EXPECT_TRUE(showsFrame(*movie.selectImage(0), 0));
    EXPECT_TRUE(showsInverted(*movie.selectImage(1), 1));
    EXPECT_TRUE(showsInverted(*movie.selectImage(2), 2));
    EXPECT_TRUE(showsFrame(*movie.selectImage(3), 3));
    // Every frame keeps its own header in place.
    EXPECT_EQ(movie.frameHeader(0).x, 0);
    EXPECT_EQ(movie.frameHeader(3).x, 9);

    // Saving a temporary moves it to the new name.
    ASSERT_TRUE(movie.save(dir.file("final.mve"), 0, -1));
    EXPECT_FALSE(fs::exists(dir.file("clipC.mve")));
    EXPECT_TRUE(movie.linked);
    EXPECT_NE(log().find("czrmovie::save rename "), std::string::npos);
}

// An unsaved temporary is deleted when its movie is destroyed. A temporary saved under a user's
// name, and an output named by the caller, survive.
TEST_F(MovieFileTest, AnUnsavedTemporaryGoesWithItsMovie) {
    const std::string source = writeMovie("clip.mve", 3);
    std::string temporary;
    {
        CZRMovie movie;
        ASSERT_TRUE(movie.open(source));
        ASSERT_TRUE(processRange(movie, false, 0, -1, invert));
        temporary = movie.fileName;
        ASSERT_TRUE(fs::exists(temporary));
    }
    EXPECT_FALSE(fs::exists(temporary));
    // Saved, a processed movie belongs to the user; so does an output the caller named.
    {
        CZRMovie movie;
        ASSERT_TRUE(movie.open(source));
        ASSERT_TRUE(processRange(movie, false, 0, -1, invert));
        ASSERT_TRUE(movie.save(dir.file("kept.mve"), 0, -1));
        ASSERT_TRUE(movie.openprocessing(false, dir.file("named.mve")));
        movie.closeprocessing();
        EXPECT_EQ(movie.fileName, dir.file("named.mve"));
    }
    EXPECT_TRUE(fs::exists(dir.file("kept.mve")));
    EXPECT_TRUE(fs::exists(dir.file("named.mve")));
    EXPECT_TRUE(fs::exists(source));
}

// Temporaries go to the tempdir setting's folder. Reopening the source deletes an unsaved
// temporary. Letters run A to Z, then a to z, 52 names in all, and when all 52 are taken
// processing cannot start.
TEST_F(MovieFileTest, TemporaryNamesInTheTempFolderAndWhenUsedUp) {
    fs::create_directory(dir.file("work"));
    settings().setString("directories", "tempdir", dir.file("work"));
    CZRMovie movie;
    ASSERT_TRUE(movie.open(writeMovie("v.mve", 2)));
    ASSERT_TRUE(movie.openprocessing(false));
    movie.closeprocessing();
    EXPECT_EQ(movie.fileName, (fs::path(dir.file("work")) / "vA.mve").string());
    // Moving on from a temporary nobody saved deletes it.
    movie.open(dir.file("v.mve"));
    EXPECT_FALSE(fs::exists(dir.file("work/vA.mve")));

    // A to Z and a to y are taken, so only z is left.
    for (char c = 'A'; c <= 'Z'; ++c) writeFileText(dir.file("work/v" + std::string(1, c) + ".mve"), "x");
    for (char c = 'a'; c <= 'y'; ++c) writeFileText(dir.file("work/v" + std::string(1, c) + ".mve"), "x");
    ASSERT_TRUE(movie.openprocessing(false));
    movie.closeprocessing();
    EXPECT_EQ(movie.fileName, (fs::path(dir.file("work")) / "vz.mve").string());

    movie.open(dir.file("v.mve"));
    // Now all 52 names are taken.
    writeFileText(dir.file("work/vz.mve"), "x");
    prompts.messages.clear();
    EXPECT_FALSE(movie.openprocessing(false));
    // The user sees one message, while the error text and the log give the reason.
    EXPECT_EQ(prompts.messages, std::vector<std::string>{"Could not open processing output file."});
    EXPECT_NE(movie.errorText().find("all 52 temporary names"), std::string::npos);
    EXPECT_FALSE(movie.processing());
    EXPECT_NE(log().find("movie::openprocessing failed\n"), std::string::npos);
}

// The limit is 40 + 3 x 3072 + 1000 = 10256 bytes: three whole frames and part of a fourth.
// Recording stops at the failed write, and the file is cut back to header, three frames and
// trailer: 40 + 9216 + 8 = 9264 bytes.
TEST_F(MovieFileTest, AFullDiscStopsRecordingAndKeepsTheFramesWritten) {
    CZRMovie movie;
    const std::string path = dir.file("full.mve");
    {
        FileSizeLimit limit(40 + 3 * 3072 + 1000); // room for three frames and a part
        movie.dropWhenBehind = false;
        ASSERT_TRUE(movie.Record(10, path, 0, 0, 0, 64, 48, false));
        for (int i = 0; i < 8; ++i)
            if (movie.addImage(makeFrame(64, 48, ColourSet::Grey, i).get(), 0, true) < 0) break;
        movie.stopRecording();
    }
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find("The 3 frames written before are kept."), std::string::npos);
    EXPECT_EQ(fs::file_size(path), uintmax_t(40 + 3 * 3072 + 8));
    EXPECT_EQ(movie.count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(showsFrame(*movie.selectImage(i), i));
}

// 40 + 4 x 3072 + 100 = 12428 bytes holds four frames (12328) but not a fifth. The save fails with
// one message, the movie stays on its eight-frame source, and the output still opens with the four
// frames that fit.
TEST_F(MovieFileTest, AFullDiscStopsProcessingAndSaysSo) {
    CZRMovie movie;
    const std::string source = writeMovie("src.mve", 8);
    ASSERT_TRUE(movie.open(source));
    const std::string out = dir.file("out.mve");
    {
        FileSizeLimit limit(40 + 4 * 3072 + 100);
        EXPECT_FALSE(movie.dosave(out, 0, 8));
    }
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find("The 4 frames written before are kept."), std::string::npos);
    // The movie stays on its source; the output is a valid movie of what fit.
    EXPECT_EQ(movie.fileName, source);
    EXPECT_EQ(movie.count, 8);
    CZRMovie partial;
    ASSERT_TRUE(partial.open(out));
    EXPECT_EQ(partial.count, 4);
    EXPECT_TRUE(showsFrame(*partial.selectImage(3), 3));
}

// The XML header gives the size, the claimed frame count and the magnification, and names the raw
// file next to it. Each sample is two little-endian bytes holding 10 bits.
TEST_F(MovieFileTest, RawTenBitFramesComeInThroughTheirHeader) {
    writeFileText(dir.file("seq.txt"),
                  "<?xml version=\"1.0\"?><SEQ><WIDTH>8</WIDTH><HEIGHT>4</HEIGHT>"
                  "<NUMBER_OF_FRAMES>9</NUMBER_OF_FRAMES><MAGNIFICATION>10</MAGNIFICATION></SEQ>");
    std::vector<uint8_t> raw;
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 32; ++i) {
            int sample = (f * 100 + i * 8) & 1023;
            raw.push_back(uint8_t(sample));
            raw.push_back(uint8_t(sample >> 8));
        }
    // The stray byte makes the raw file's length not a whole number of frames.
    raw.push_back(7); // a stray byte: not a whole frame
    writeFileBytes(dir.file("seq.raw"), raw);
    RawImportHeader header = readRawImportHeader(dir.file("seq.txt"));
    EXPECT_EQ(header.width, 8);
    EXPECT_EQ(header.height, 4);
    EXPECT_EQ(header.frames, 9);
    EXPECT_EQ(header.magnification, 10);
    EXPECT_EQ(header.rawPath, dir.file("seq.raw"));

    CZRMovie movie;
    // The header claims 9 frames; the file holds 3.
    ASSERT_TRUE(movie.importRaw(header.rawPath, header.width, header.height, header.frames));
    EXPECT_EQ(movie.count, 3);
    EXPECT_TRUE(movie.modified);
    for (int f = 0; f < 3; ++f) {
        const CZRimage& frame = *movie.selectImage(f);
        EXPECT_EQ(frame.frameNumber, f);
        EXPECT_EQ(frame.xOrigin, 0);
        EXPECT_EQ(frame.fieldMode, 0);
        // Row 1, byte 3 is sample 1 x 8 + 3 = 11. For frame 1 that is (100 + 88) & 1023 = 188,
        // shown as 188 >> 2 = 47, the top 8 of its 10 bits.
        EXPECT_EQ(frame.row(1)[3], uint8_t(((f * 100 + 11 * 8) & 1023) >> 2)) << f;
    }
    // A missing raw file is refused.
    EXPECT_FALSE(CZRMovie().importRaw(dir.file("missing.raw"), 8, 4, 0));
}
