// Damaged and hostile picture files: every reader fails cleanly, allocates
// nothing absurd and leaves the image as it was.

#include "core/image/CZRimage.h"
#include "core/image/Dib.h"
#include "core/shell/UserPrompts.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include "IndexedBitmaps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <random>

namespace {
// Each int32 becomes four little-endian bytes, in order, so negative values appear as their two's
// complement. Headers are built one field at a time this way.
std::vector<uint8_t> words(std::initializer_list<int32_t> values) {
    std::vector<uint8_t> out;
    for (int32_t v : values) {
        uint8_t b[4];
        putLe32(b, uint32_t(v));
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

// The left operand is taken by value, so it is copied and extended, and a header and its rows can
// be joined in one expression.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class DamagedFilesTest : public ::testing::Test {
protected:
    // Settings and prompts go to the test's own objects. The image gets a known state, 6 x 4 at
    // one byte per pixel, frame number 17 and the byte 99 at (5, 3), which expectUnchanged checks
    // after every failed load.
    void SetUp() override {
        useTestSettings(dir);
        setUserPrompts(&prompts);
        image.resizedata(6, 4, 1);
        image.frameNumber = 17;
        image.row(3)[5] = 99;
    }

    // The image of SetUp, untouched.
    void expectUnchanged(const std::string& what) {
        EXPECT_EQ(image.width, 6) << what;
        EXPECT_EQ(image.height, 4) << what;
        EXPECT_EQ(image.frameNumber, 17) << what;
        // The ASSERT ends the helper before row(3) reads through a null buffer.
        ASSERT_NE(image.data, nullptr) << what;
        EXPECT_EQ(image.row(3)[5], 99) << what;
    }

    // A loaded image must be self-consistent.
    static void expectSane(const CZRimage& loaded) {
        ASSERT_GE(loaded.width, 0);
        ASSERT_GE(loaded.height, 0);
        // The stride must match the one strideFor gives for the loaded width and depth, so a
        // reader cannot keep the stride of the previous image.
        ASSERT_EQ(loaded.stride, CZRimage::strideFor(loaded.width, loaded.bytesPerPixel));
        // An image with zero width or height may have no buffer; only a non-empty one must.
        if (loaded.width > 0 && loaded.height > 0) {
            ASSERT_NE(loaded.data, nullptr);
        }
    }

    TempDir dir;
    DefaultPrompts prompts;
    ProcessStateGuard guard;
    CZRimage image;
};
} // namespace

TEST_F(DamagedFilesTest, ZrgFilesThatDoNotHoldTheirImage) {
    // These 64 bytes of 1s stand for the pixel data after each header.
    std::vector<uint8_t> rows(64, 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // In every case, loading the whole file must fail and leave the SetUp image intact.
    for (const Case& c : {
             Case{"empty", {}},
             Case{"three bytes", {0xFE, 0xFF, 0xFF}},
             Case{"header cut short", words({-2, 36, 0, 0, 4})},
             Case{"rows missing", words({-2, 36, 0, 0, 8, 9, 0, 0, 0}) + rows},
             Case{"absurd size", words({-2, 36, 0, 0, 100000, 100000, 0, 0, 0}) + std::vector<uint8_t>(1024)},
             Case{"size past the 32-bit buffer", words({-2, 36, 0, 0, 65536, 65536, 0, 0, 1})},
             Case{"negative height", words({-2, 36, 0, 0, 4, -4, 0, 0, 0}) + rows},
             Case{"negative width, old header", words({-4, 4, 0, 0}) + rows},
             Case{"unknown marker", words({-7, 36, 0, 0, 2, 2, 0, 0, 0}) + rows},
             Case{"colour set 5", words({-2, 36, 0, 0, 2, 2, 0, 0, 5}) + rows},
             Case{"field mode 9", words({-2, 36, 0, 9, 2, 2, 0, 0, 0}) + rows},
             Case{"header size too small", words({-2, 8, 0, 0, 2, 2, 0, 0, 0}) + rows},
             Case{"header size huge", words({-2, INT_MAX, 0, 0, 2, 2, 0, 0, 0}) + rows},
         }) {
        writeFileBytes(dir.file("bad.zrg"), c.bytes);
        EXPECT_FALSE(image.load(dir.file("bad.zrg"))) << c.what;
        expectUnchanged(c.what);
        // A rectangle may lie in the rows that are there; the rest is the same.
        if (!image.load(dir.file("bad.zrg"), 0, 0, 3, 3)) expectUnchanged(c.what);
    }
}

// Each case patches one 32-bit little-endian field of a valid 4 x 4 colour bitmap, at the standard
// BMP offsets: 14 for the info header size, 18 for width, 22 for height and 46 for the number of
// colours used.
TEST_F(DamagedFilesTest, BmpFilesThatDoNotHoldTheirImage) {
    CZRimage source(4, 4, 0, FieldMode::Frame, ColourSet::Colour);
    ASSERT_TRUE(source.save(dir.file("good.bmp")));
    std::vector<uint8_t> good = readFileBytes(dir.file("good.bmp"));
    // The lambda patches a copy, so good stays intact for the next case.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> b = good;
        putLe32(b.data() + at, value);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    for (const Case& c : {
             // The first 14 bytes are the file header alone, with no info header after it.
             Case{"14 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 14)},
             Case{"cut in the rows", std::vector<uint8_t>(good.begin(), good.end() - 3)},
             Case{"absurd width and height", patched(18, 100000) + std::vector<uint8_t>{}},
             Case{"height of the most negative int", patched(22, uint32_t(INT_MIN))},
             Case{"colour table past the end", patched(46, 255)},
             Case{"header size past the end", patched(14, 5000)},
         }) {
        // patched changes only one field, so the width-and-height case gets its height at offset
        // 22 here. The write goes to a local copy because c.bytes is const.
        std::vector<uint8_t> bytes = c.bytes;
        if (std::string(c.what) == "absurd width and height") putLe32(bytes.data() + 22, 100000);
        writeFileBytes(dir.file("bad.bmp"), bytes);
        EXPECT_FALSE(image.load(dir.file("bad.bmp"))) << c.what;
        expectUnchanged(c.what);
    }
}

// The truncations run from an empty file to half of a valid 40 x 30 grey TIFF. Each one must fail.
TEST_F(DamagedFilesTest, TiffFilesThatDoNotHoldTheirImage) {
    CZRimage source(40, 30, 0, FieldMode::Frame, ColourSet::Grey);
    ASSERT_TRUE(source.save(dir.file("good.tif")));
    std::vector<uint8_t> good = readFileBytes(dir.file("good.tif"));
    for (size_t keep : {size_t(0), size_t(7), size_t(100), good.size() / 2}) {
        writeFileBytes(dir.file("bad.tif"), std::vector<uint8_t>(good.begin(), good.begin() + long(keep)));
        EXPECT_FALSE(image.load(dir.file("bad.tif"))) << keep;
        expectUnchanged("cut to " + std::to_string(keep));
    }
    // Width and length patched to 100000 in the directory written last.
    std::vector<uint8_t> huge = good;
    // The 32-bit value at byte 4 is the offset of the first image directory. The directory starts
    // with a 16-bit entry count, and each 12-byte entry holds its tag at +0, its type at +2 and
    // its value at +8, all read little-endian.
    uint32_t ifd = getLe32(huge.data() + 4);
    uint32_t entries = getLe16(huge.data() + ifd);
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t* entry = huge.data() + ifd + 2 + 12 * i;
        uint32_t tag = getLe16(entry);
        // Tags 256 and 257 are ImageWidth and ImageLength. Setting the type to LONG lets 100000
        // sit whole in the 4-byte value field.
        if (tag == 256 || tag == 257) {
            putLe16(entry + 2, 4); // LONG
            putLe32(entry + 8, 100000);
        }
    }
    writeFileBytes(dir.file("huge.tif"), huge);
    EXPECT_FALSE(image.load(dir.file("huge.tif")));
    expectUnchanged("huge");
}

// Random damage to small valid files of each format, for a bounded time.
TEST_F(DamagedFilesTest, FuzzedFilesNeverCrashTheReaders) {
    // The fixed seed repeats the same damage sequence, but how many passes run depends on the
    // machine's speed.
    std::mt19937 random(1234);
    // Each image is saved in all three formats as a seed: a first-field grey image and a colour
    // image with random bytes.
    CZRimage grey(9, 7, 0, FieldMode::FirstField, ColourSet::Grey);
    CZRimage colour(5, 3, 0, FieldMode::Frame, ColourSet::Colour);
    for (int y = 0; y < colour.height; ++y)
        for (int b = 0; b < colour.rowBytes; ++b) colour.row(y)[b] = uint8_t(random());
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    for (const char* name : {"g.zrg", "g.bmp", "g.tif"}) {
        ASSERT_TRUE(grey.save(dir.file(name)));
        seeds.emplace_back(name, readFileBytes(dir.file(name)));
    }
    for (const char* name : {"c.zrg", "c.bmp", "c.tif"}) {
        ASSERT_TRUE(colour.save(dir.file(name)));
        seeds.emplace_back(name, readFileBytes(dir.file(name)));
    }
    // Indexed bitmaps of other programs: run-length, 4 and 1 bits per pixel.
    const std::vector<uint32_t> table = greyTable({0, 80, 160, 255});
    seeds.emplace_back(
        "r8.bmp", bitmapFile({5, 4, 8, 1, table, {3, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 1, 2, 2, 0, 1}}));
    seeds.emplace_back("r4.bmp",
                       bitmapFile({5, 4, 4, 2, table, {3, 0x12, 0, 3, 0x23, 0x10, 0, 0, 5, 0x33, 0, 1}}));
    std::vector<uint8_t> indices(20);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t(i % 4);
    seeds.emplace_back("p4.bmp", bitmapFile({5, 4, 4, 0, table, packRows(indices, 5, 4, 4)}));
    // Masking to the low bit leaves the indices 0 and 1 for the 1-bit bitmap.
    for (uint8_t& v : indices) v &= 1;
    seeds.emplace_back("p1.bmp", bitmapFile({5, 4, 1, 0, greyTable({0, 255}), packRows(indices, 5, 4, 1)}));
    // The loop runs for three seconds of wall time, and every pass damages each of the ten seeds
    // once.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int runs = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& [name, seed] : seeds) {
            std::vector<uint8_t> bytes = seed;
            // Each pass makes 1 to 8 damages. Each damage picks a position and one of four kinds:
            // a random byte, a cut there, an extreme 32-bit value, or one flipped bit. An emptied
            // file stops the damage before random() % 0 could be taken.
            int damage = 1 + int(random() % 8);
            for (int d = 0; d < damage && !bytes.empty(); ++d) {
                size_t at = random() % bytes.size();
                switch (random() % 4) {
                case 0:
                    bytes[at] = uint8_t(random());
                    break;
                case 1:
                    bytes.resize(at);
                    break;
                case 2:
                    if (at + 4 <= bytes.size()) {
                        const uint32_t extremes[] = {0, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 100000, 65536};
                        putLe32(bytes.data() + at, extremes[random() % 6]);
                    }
                    break;
                default:
                    bytes[at] ^= uint8_t(1u << (random() % 8));
                    break;
                }
            }
            // The fuzzed file keeps its seed's extension, so each format is exercised under its
            // own suffix.
            std::string path = dir.file("fuzz" + name.substr(name.find('.')));
            writeFileBytes(path, bytes);
            // A fresh target in every run keeps one successful load from changing the baseline of
            // the next run.
            CZRimage target(6, 4, 0, FieldMode::Frame, ColourSet::Grey);
            target.frameNumber = 17;
            target.row(3)[5] = 99;
            // A load that succeeds must give a self-consistent image. One that fails must keep the
            // width and the marked byte.
            if (target.load(path)) {
                expectSane(target);
            } else {
                ASSERT_EQ(target.width, 6) << name;
                ASSERT_EQ(target.row(3)[5], 99) << name;
            }
            // ZRG files also get a rectangle load from (1, 1). Its result is ignored; only its
            // return matters.
            if (name.ends_with(".zrg")) target.load(path, 1, 1, 4, 4);
            ++runs;
        }
    }
    // With ten seeds per pass, runs moves in steps of ten, so more than 60 means at least seven
    // full passes.
    EXPECT_GT(runs, 60);
}
