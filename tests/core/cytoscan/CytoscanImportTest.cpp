// Cytoscan recordings from disc: the header's values and defaults, the frames
// of the raw file, and the sizes refused before anything is allocated.

#include "core/cytoscan/CytoscanImport.h"
#include "core/dynamic/CDidoRedDoc.h"
#include "core/movie/CZRMovie.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Wraps the body in a HEADER element, with the XML declaration first unless it is turned off.
std::string header(const std::string& body, bool declaration = true) {
    return (declaration ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" : "") + std::string("<HEADER>\n") +
           body + "</HEADER>\n";
}

// Sample s of frame f: every value 0..1023 turns up, odd ones included.
int sample(int f, int i) {
    // Deterministic data spanning 0..1023; frame 0, sample 0 is 5, expected as pixel 5 / 4 = 1.
    return (f * 331 + i * 37 + 5) % 1024;
}

std::vector<uint8_t> rawFrames(int frames, int width, int height) {
    std::vector<uint8_t> raw;
    for (int f = 0; f < frames; ++f)
        for (int i = 0; i < width * height; ++i) {
            // Each sample is two bytes, low byte first, so a frame takes 2 * width * height bytes
            // and frames follow back to back.
            raw.push_back(uint8_t(sample(f, i) & 0xff));
            raw.push_back(uint8_t(sample(f, i) >> 8));
        }
    return raw;
}

class CytoscanImportTest : public ::testing::Test {
protected:
    void SetUp() override { useTestSettings(dir); }
    // Only the header path is passed; the import finds rec.raw beside it, and its outcome lands in
    // result and movie.
    bool import(const std::string& headerText, const std::vector<uint8_t>& raw) {
        writeFileText(dir.file("rec.hdr"), headerText);
        writeFileBytes(dir.file("rec.raw"), raw);
        return importCytoscan(dir.file("rec.hdr"), movie, result);
    }
    TempDir dir;
    ProcessStateGuard guard;
    CZRMovie movie;
    CytoscanImport result;
};
} // namespace

// Dividing by four keeps the top eight of ten bits; one MAGNIFICATION value sets both scales and
// marks the recording calibrated.
TEST_F(CytoscanImportTest, FramesAreTheTenBitSamplesDividedByFour) {
    ASSERT_TRUE(
        import(header("  <WIDTH>12</WIDTH>\n  <HEIGHT>5</HEIGHT>\n  <NUMBER_OF_FRAMES>3</NUMBER_OF_FRAMES>\n"
                      "  <MAGNIFICATION>2.5</MAGNIFICATION>\n"),
               rawFrames(3, 12, 5)))
        << result.error;
    EXPECT_EQ(result.frames, 3);
    EXPECT_EQ(movie.count, 3);
    EXPECT_EQ(result.width, 12);
    EXPECT_EQ(result.height, 5);
    EXPECT_TRUE(result.calibrated);
    EXPECT_EQ(result.xScale, 2.5);
    EXPECT_EQ(result.yScale, 2.5);
    for (int f = 0; f < 3; ++f) {
        const CZRimage& frame = *movie.selectImage(f);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(frame.row(y)[x], sample(f, y * 12 + x) / 4) << f << " " << x << "," << y;
    }
}

TEST_F(CytoscanImportTest, MissingDeclarationOrKeysKeepTheDefaults) {
    struct Case {
        const char* what;
        std::string text;
        int width, height;
        bool calibrated;
    };
    // Without the declaration even the keys present are ignored, and absent or zero values fall
    // back to 640 by 480, uncalibrated.
    const Case cases[] = {
        {"no XML declaration",
         header("<WIDTH>8</WIDTH><HEIGHT>4</HEIGHT><MAGNIFICATION>3</MAGNIFICATION>", false), 640, 480,
         false},
        {"no HEIGHT", header("<WIDTH>1280</WIDTH>"), 1280, 480, false},
        {"no keys at all", header("<OTHER>1</OTHER>"), 640, 480, false},
        {"magnification 0", header("<WIDTH>640</WIDTH><MAGNIFICATION>0</MAGNIFICATION>"), 640, 480, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two frames of whatever size the header ends with; no frame count: all of them.
        ASSERT_TRUE(import(c.text, std::vector<uint8_t>(size_t(c.width) * c.height * 2 * 2, 0x10)))
            << result.error;
        EXPECT_EQ(result.width, c.width);
        EXPECT_EQ(result.height, c.height);
        EXPECT_EQ(result.frames, 2);
        EXPECT_EQ(result.calibrated, c.calibrated);
        // Every byte 0x10 makes each sample 0x1010; shifted right by two and cut to eight bits
        // that is 0x04.
        EXPECT_EQ(movie.selectImage(1)->row(0)[0], 0x1010 >> 2 & 0xff);
    }
}

TEST_F(CytoscanImportTest, ShortRawFileGivesTheFramesItHoldsAndFails) {
    std::vector<uint8_t> raw = rawFrames(3, 8, 4);
    raw.resize(raw.size() + 20); // part of a fourth frame
    // The header promises nine frames: the import fails yet keeps the three whole ones, and its
    // message counts them.
    EXPECT_FALSE(
        import(header("<WIDTH>8</WIDTH><HEIGHT>4</HEIGHT><NUMBER_OF_FRAMES>9</NUMBER_OF_FRAMES>"), raw));
    EXPECT_EQ(result.frames, 3);
    EXPECT_EQ(movie.count, 3);
    EXPECT_NE(result.error.find("3 of the 9"), std::string::npos) << result.error;
    // Frame 2's last pixel is sample 3 * 8 + 7 = 31.
    EXPECT_EQ(movie.selectImage(2)->row(3)[7], sample(2, 31) / 4);
}

TEST_F(CytoscanImportTest, ImpossibleSizesAreRefusedBeforeAllocating) {
    struct Case {
        const char* what;
        std::string body;
        size_t rawBytes;
    };
    // Each case must fail before any frame is allocated; 16000 by 16000 at two bytes is
    // 512,000,000 bytes a frame, far beyond the 64-byte file.
    const Case cases[] = {
        {"zero width", "<WIDTH>0</WIDTH><HEIGHT>4</HEIGHT>", 64},
        {"negative height", "<WIDTH>8</WIDTH><HEIGHT>-4</HEIGHT>", 64},
        {"width beyond any camera", "<WIDTH>100000</WIDTH><HEIGHT>4</HEIGHT>", 64},
        {"frame larger than the file",
         "<WIDTH>16000</WIDTH><HEIGHT>16000</HEIGHT><NUMBER_OF_FRAMES>100000</NUMBER_OF_FRAMES>", 64},
        {"empty raw file", "<WIDTH>8</WIDTH><HEIGHT>4</HEIGHT>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZRMovie fresh;
        writeFileText(dir.file("rec.hdr"), header(c.body));
        writeFileBytes(dir.file("rec.raw"), std::vector<uint8_t>(c.rawBytes, 1));
        EXPECT_FALSE(importCytoscan(dir.file("rec.hdr"), fresh, result));
        EXPECT_EQ(result.frames, 0);
        EXPECT_EQ(fresh.allocated, 0);
        EXPECT_FALSE(result.error.empty());
    }
}

TEST_F(CytoscanImportTest, RawFileLargerThanMemoryIsRefused) {
    writeFileText(dir.file("rec.hdr"), header("<WIDTH>16384</WIDTH><HEIGHT>16384</HEIGHT>"));
    // A sparse 4 TB file: thousands of frames that no machine here can hold.
    const int fd = ::open(dir.file("rec.raw").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // 2^42 bytes at 16384 * 16384 * 2 bytes a frame is 8192 frames; ftruncate makes the file
    // without writing them, and where it cannot the test is skipped.
    const bool sized = ::ftruncate(fd, off_t(1) << 42) == 0;
    ::close(fd);
    if (!sized) GTEST_SKIP() << "no sparse file of 4 TB here";
    EXPECT_FALSE(importCytoscan(dir.file("rec.hdr"), movie, result));
    EXPECT_EQ(movie.allocated, 0);
    EXPECT_EQ(result.frames, 0);
}

TEST_F(CytoscanImportTest, MissingFilesFailWithAMessage) {
    // A missing header fails with a message; a header without its raw file names the raw file it
    // looked for.
    EXPECT_FALSE(importCytoscan(dir.file("none.hdr"), movie, result));
    EXPECT_FALSE(result.error.empty());
    writeFileText(dir.file("alone.hdr"), header("<WIDTH>8</WIDTH><HEIGHT>4</HEIGHT>"));
    EXPECT_FALSE(importCytoscan(dir.file("alone.hdr"), movie, result));
    EXPECT_NE(result.error.find("alone.raw"), std::string::npos) << result.error;
}

TEST(CytoscanFilter, BuiltFromTheHeaderExtension) {
    // The extension fills both the description and the pattern.
    EXPECT_EQ(cytoscanFilter("hdr"), "cytoscan files (*.hdr)|*.hdr||");
    EXPECT_EQ(cytoscanFilter("txt"), "cytoscan files (*.txt)|*.txt||");
}

TEST_F(CytoscanImportTest, IntoAVideoDocument) {
    struct Case {
        const char* what;
        std::string body;
        int rawFrames;
        bool ok;
        int frames;
    };
    const Case cases[] = {
        {"whole recording",
         "<WIDTH>8</WIDTH><HEIGHT>4</HEIGHT><NUMBER_OF_FRAMES>3</NUMBER_OF_FRAMES>"
         "<MAGNIFICATION>0.8</MAGNIFICATION>",
         3, true, 3},
        {"short raw file",
         "<WIDTH>8</WIDTH><HEIGHT>4</HEIGHT><NUMBER_OF_FRAMES>5</NUMBER_OF_FRAMES>"
         "<MAGNIFICATION>0.8</MAGNIFICATION>",
         2, false, 2},
        {"zero height", "<WIDTH>8</WIDTH><HEIGHT>0</HEIGHT>", 3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFileText(dir.file("rec.hdr"), header(c.body));
        writeFileBytes(dir.file("rec.raw"), rawFrames(c.rawFrames, 8, 4));
        CDidoRedDoc doc;
        doc.quiet = true;
        doc.OnNewDocument();
        auto& said = dynamic_cast<DefaultPrompts&>(doc.prompts());
        // Messages from setting up the document are cleared, so what remains comes only from the
        // import: none on success, some on failure.
        said.messages.clear();
        EXPECT_EQ(importCytoscan(dir.file("rec.hdr"), doc, result), c.ok);
        EXPECT_EQ(doc.frameCount(), c.frames);
        EXPECT_EQ(result.frames, c.frames);
        EXPECT_EQ(said.messages.empty(), c.ok);
        // A header refused outright leaves no frames, so the document checks below are skipped.
        if (c.frames == 0) continue;
        // A successful import sets 30 fps, the title "raw ops" and the magnification as the x
        // scale.
        EXPECT_EQ(doc.fps, 30.0);
        EXPECT_EQ(doc.GetTitle(), "raw ops");
        EXPECT_EQ(doc.xScale, 0.8);
        EXPECT_TRUE(result.calibrated);
        EXPECT_EQ(doc.movie->selectImage(1)->row(2)[5], sample(1, 2 * 8 + 5) / 4);
    }
}
