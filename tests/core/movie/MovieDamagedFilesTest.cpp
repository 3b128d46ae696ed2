// Damaged and hostile movie files: every open fails cleanly with a reason,
// allocates nothing the file cannot fill, and reading never goes astray.

#include "MovieTestSupport.h"

#include "core/image/Dib.h"
#include "core/shell/Log.h"
#include "core/shell/UserPrompts.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <random>
#include <sys/stat.h>

namespace {
// Each test gets its own temporary directory, test settings, logging switched on and default
// prompts, all set up before the test body runs.
class MovieDamagedFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        useTestSettings(dir);
        enableLog(true);
        setUserPrompts(&prompts);
    }

    // Builds a well-formed movie in the given layout from `frames` grey 8 x 6 test frames,
    // numbered 0 upwards, with `frames` passed as both trailing arguments of movieBytes.
    static std::vector<uint8_t> validMovie(Layout layout, int frames) {
        std::vector<FramePtr> list;
        for (int i = 0; i < frames; ++i) list.push_back(makeFrame(8, 6, ColourSet::Grey, i));
        return movieBytes(layout, list, frames, frames);
    }

    // Opens the bytes; when the open succeeds, every frame must read within the file.
    bool openAndWalk(const std::vector<uint8_t>& bytes, CZRMovie& movie) {
        const std::string path = dir.file("damaged.mve");
        // A fresh file each time: rewriting one in place makes the file system
        // flush it on every close.
        std::filesystem::remove(path);
        writeFileBytes(path, bytes);
        if (!movie.open(path)) return false;
        EXPECT_GT(movie.count, 0);
        // The open movie must not reach past the bytes it came from. For example, with a 40-byte
        // header, 48-byte frames and a count of 2, the frames end at 40 + 2 x 48 = 136, inside a
        // 144-byte file that ends in the 8-byte trailer.
        EXPECT_LE(movie.dataOffset + movie.frameStride * movie.count, int64_t(bytes.size()));
        // Selecting every frame makes the movie read each one at its computed position, not just
        // check the arithmetic above.
        for (int i = 0; i < movie.count; ++i) movie.selectImage(i);
        return true;
    }

    TempDir dir;
    DefaultPrompts prompts;
    ProcessStateGuard guard;
};
} // namespace

TEST_F(MovieDamagedFilesTest, FilesThatDoNotHoldWhatTheyClaim) {
    // The pixels of one grey 8 x 6 frame: 48 bytes, each 9.
    const std::vector<uint8_t> rows(48, 9);
    // Assembles a file from leading words, `frames` copies of those pixels, then trailing words,
    // so each case states its header and trailer numerically.
    auto with = [&](std::initializer_list<int32_t> words, size_t frames,
                    std::initializer_list<int32_t> tail) {
        std::vector<uint8_t> out;
        putWords(out, words);
        for (size_t i = 0; i < frames; ++i) out.insert(out.end(), rows.begin(), rows.end());
        putWords(out, tail);
        return out;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // A current-layout header for an 8 x 6 grey frame: the marker -23, then -2 and the header size
    // 36, with field mode in the fifth word, width and height in the sixth and seventh, and colour
    // set in the last. The trailer after the frames holds the count, then the oldest slot.
    const std::initializer_list<int32_t> header = {-23, -2, 36, 0, 0, 8, 6, 0, 0, 0};
    for (const Case& c : {
             // Each case lies about what the file holds. For example, "count past 32 bits" claims
             // INT_MAX frames of 48 bytes, about 1.03e11 bytes. "zero width" pairs a zero stride
             // with a count of a million, so the size check alone would pass. "absurd size" asks
             // for 1e10 pixels per frame.
             Case{"empty", {}},
             Case{"three bytes", {0xE9, 0xFF, 0xFF}},
             Case{"marker only", with({-23}, 0, {})},
             Case{"header cut short", with({-23, -2, 36, 0, 0, 8}, 0, {})},
             Case{"count past the end", with(header, 2, {1000, 0})},
             Case{"count past 32 bits", with(header, 2, {INT_MAX, 0})},
             Case{"negative count", with(header, 2, {-4, 0})},
             Case{"no frames", with(header, 0, {0, 0})},
             Case{"oldest beyond the count", with(header, 2, {2, 3})},
             Case{"negative oldest", with(header, 2, {2, -1})},
             Case{"zero width", with({-23, -2, 36, 0, 0, 0, 6, 0, 0, 0}, 2, {1000000, 0})},
             Case{"absurd size", with({-23, -2, 36, 0, 0, 100000, 100000, 0, 0, 0}, 2, {2, 0})},
             Case{"bad colour set", with({-23, -2, 36, 0, 0, 8, 6, 0, 0, 7}, 2, {2, 0})},
             Case{"bad field mode", with({-23, -2, 36, 0, 9, 8, 6, 0, 0, 0}, 2, {2, 0})},
             Case{"huge header size", with({-23, -2, 1 << 30, 0, 0, 8, 6, 0, 0, 0}, 2, {2, 0})},
             Case{"count first, too many", with({INT_MAX, -2, 36, 0, 0, 8, 6, 0, 0, 0}, 1, {})},
             Case{"records with a trailer past the end", with({-5, -2, 36, 0, 0, 8, 6, 0, 0, 0}, 1, {50, 0})},
         }) {
        CZRMovie movie;
        // Every case must be refused.
        EXPECT_FALSE(openAndWalk(c.bytes, movie)) << c.what;
        EXPECT_EQ(movie.mode, MovieMode::Closed) << c.what;
        EXPECT_EQ(movie.count, 0) << c.what;
        // At most the two frames actually present may have headers, so a claimed count never sizes
        // an allocation.
        EXPECT_LE(movie.headerCount(), 2u) << c.what;
        EXPECT_FALSE(movie.errorText().empty()) << c.what;
    }
    // The refusals are logged under the doOpen prefix in the test directory's log.
    EXPECT_NE(readFileText(dir.file("orvalis.log")).find("movie::doOpen:"), std::string::npos);
}

// In the count-first layout each frame carries its own record header. Opening the file succeeds,
// but a record whose geometry differs from the movie's must not be read into the current image.
TEST_F(MovieDamagedFilesTest, ARecordOfAnotherSizeIsNotRead) {
    std::vector<FramePtr> frames;
    frames.push_back(makeFrame(8, 6, ColourSet::Grey, 0));
    frames.push_back(makeFrame(8, 6, ColourSet::Grey, 1));
    std::vector<uint8_t> bytes = movieBytes(Layout::CountFirst, frames, 2, 2);
    // The second record claims 6 x 8 pixels: the same bytes, another geometry.
    const size_t second = 4 + 36 + 48;
    // Bytes 16 and 20 into a record hold its width and height, 8 and 6 here, which are now
    // swapped.
    putLe32(bytes.data() + second + 16, 6);
    putLe32(bytes.data() + second + 20, 8);
    CZRMovie movie;
    ASSERT_TRUE(openAndWalk(bytes, movie));
    movie.selectImage(1);
    EXPECT_EQ(movie.currentImage().width, 8);
    // Frame 0, selected during the walk, is still shown because the 6 x 8 record was not read.
    EXPECT_TRUE(showsFrame(movie.currentImage(), 0)); // the frame read before stays
}

TEST_F(MovieDamagedFilesTest, SpecialFilesAreRefused) {
    CZRMovie movie;
    // The test directory itself is not a regular file.
    EXPECT_FALSE(movie.open(dir.path().string()));
    const std::string fifo = dir.file("pipe.mve");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO opened for reading blocks until a writer appears, so the refusal must come before any
    // such open.
    EXPECT_FALSE(movie.open(fifo)); // and does not wait for a writer
    EXPECT_NE(movie.errorText().find("not a regular file"), std::string::npos);
    EXPECT_FALSE(movie.open(dir.file("missing.mve")));
}

// For each layout, every truncation of a valid three-frame file and 300 random mutations must
// either fail to open or open with every frame inside the file, as openAndWalk checks. Open
// failures are allowed here.
TEST_F(MovieDamagedFilesTest, TruncatedAndMutatedFilesNeverGoAstray) {
    // A fixed seed keeps the mutations the same on every run.
    std::mt19937 random(7);
    for (Layout layout : {Layout::Current, Layout::CountFirst, Layout::RecordsWithTrailer}) {
        const std::vector<uint8_t> valid = validMovie(layout, 3);
        for (size_t length = 0; length < valid.size(); ++length) {
            CZRMovie movie;
            openAndWalk(std::vector<uint8_t>(valid.begin(), valid.begin() + std::ptrdiff_t(length)), movie);
        }
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> bytes = valid;
            // Between one and four bytes are changed per round.
            for (int k = 0, n = 1 + int(random() % 4); k < n; ++k) {
                // Mostly the header and trailer words, where the counts and sizes are.
                size_t at = random() % 2 ? random() % 40 : bytes.size() - 1 - random() % 8;
                // Two times in three the byte gets a random value. Otherwise its bit 7 flips,
                // which turns a small word negative when the byte is the word's top byte.
                bytes[at] = random() % 3 ? uint8_t(random()) : uint8_t(bytes[at] ^ 0x80);
            }
            CZRMovie movie;
            openAndWalk(bytes, movie);
        }
    }
}
