// The .zrg, .bmp and .tif picture files: round trips, header generations,
// rectangle reads, written layouts and the real peers ImageMagick and tiffinfo.

#include "IndexedBitmaps.h"
#include "core/image/CZRimage.h"
#include "core/image/Dib.h"
#include "core/image/GreyConversion.h"
#include "core/image/TiffFile.h"
#include "core/image/ZrgFile.h"
#include "core/shell/UserPrompts.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <random>
#include <regex>

namespace {
void fillRandom(CZRimage& image, unsigned seed) {
    // A fixed seed gives the same bytes on each run. Only rowBytes per row are written, so padding
    // keeps its earlier content.
    std::mt19937 random(seed);
    for (int y = 0; y < image.height; ++y)
        for (int b = 0; b < image.rowBytes; ++b) image.row(y)[b] = uint8_t(random());
}

bool samePixels(const CZRimage& a, const CZRimage& b) {
    // Only geometry and the rowBytes of each row are compared; padding, origins and other header
    // fields are ignored.
    if (a.width != b.width || a.height != b.height || a.bytesPerPixel != b.bytesPerPixel) return false;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.row(y), b.row(y), size_t(a.rowBytes)) != 0) return false;
    return true;
}

void appendWords(std::vector<uint8_t>& out, std::initializer_list<int32_t> words) {
    // Each word is appended as four little-endian bytes, the layout the hand-made .zrg headers are
    // built from.
    for (int32_t w : words) {
        uint8_t b[4];
        putLe32(b, uint32_t(w));
        out.insert(out.end(), b, b + 4);
    }
}

bool havePeer(const std::string& program, const std::string& versionFlag) {
    // Any exit code except 127 counts as the program being present, even if the version flag
    // itself fails.
    return runProgram(program, {versionFlag}).exitCode != 127;
}

// A TIFF written straight through libtiff, with the layout under test.
void writeTestTiff(const std::string& path, int width, int height, int samples, int bits, int planar,
                   const std::vector<uint8_t>& bytes) {
    // Writing through libtiff directly keeps these reader tests independent of the project's own
    // TIFF writer.
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(planar));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    // One row per strip, so each TIFFWriteScanline call fills one strip.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
    // line is the bytes per scanline. Contiguous samples give width x samples x bits / 8, so 2
    // wide with 3 samples of 8 bits is 6 bytes; separate planes hold one sample per pixel, so the
    // same image gives 2.
    size_t line = size_t(width) * (planar == PLANARCONFIG_CONTIG ? samples : 1) * bits / 8;
    int planes = planar == PLANARCONFIG_CONTIG ? 1 : samples;
    // Rows of plane s follow all rows of earlier planes: row y of plane s starts at (s x height +
    // y) x line. Contiguous files have just one plane.
    for (int s = 0; s < planes; ++s)
        for (int y = 0; y < height; ++y)
            TIFFWriteScanline(t, const_cast<uint8_t*>(bytes.data() + (size_t(s) * height + y) * line),
                              uint32_t(y), uint16_t(s));
    TIFFClose(t);
}

class PictureFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        useTestSettings(dir);
        // Grey weights go back to their defaults, so expectations computed with RgbWeights{} match
        // what the loader applies.
        rgbWeights() = RgbWeights{};
        // Prompts go to the captured DefaultPrompts, so a test can read the messages shown.
        setUserPrompts(&prompts);
    }
    TempDir dir;
    DefaultPrompts prompts;
    ProcessStateGuard guard;
};
} // namespace

TEST_F(PictureFilesTest, ZrgRoundTripKeepsHeaderAndPixels) {
    // Each colour set round-trips with a negative x origin and its own seed.
    for (int set : {ColourSet::Grey, ColourSet::Colour, ColourSet::Bayer}) {
        CZRimage image(13, 10, 77, FieldMode::SecondField, set);
        image.xOrigin = -4;
        image.yOrigin = 9;
        fillRandom(image, unsigned(set + 1));
        std::string path = dir.file("round.zrg");
        ASSERT_TRUE(image.save(path));
        // Header, then unpadded rows.
        EXPECT_EQ(readFileBytes(path).size(), 36u + 13u * 5u * image.bytesPerPixel);
        CZRimage back;
        ASSERT_TRUE(back.load(path));
        EXPECT_TRUE(samePixels(image, back));
        EXPECT_EQ(back.frameNumber, 77);
        EXPECT_EQ(back.fieldMode, FieldMode::SecondField);
        EXPECT_EQ(back.xOrigin, -4);
        EXPECT_EQ(back.yOrigin, 9);
        EXPECT_EQ(back.colourSet, set);
    }
}

TEST_F(PictureFilesTest, ZrgReadsTheOlderHeaders) {
    std::vector<uint8_t> marker1;
    // The test expects these eight words to read as frame 5, width 3, origins 7 and 8, and the
    // grey set.
    appendWords(marker1, {-1, 32, 5, 0, 3, 2, 7, 8});
    marker1.insert(marker1.end(), {1, 2, 3, 4, 5, 6});
    writeFileBytes(dir.file("old.zrg"), marker1);
    // The target starts as a 4 x 4 colour image, so the checks show loading replaces both geometry
    // and colour set.
    CZRimage image(4, 4, 0, FieldMode::Frame, ColourSet::Colour);
    ASSERT_TRUE(image.load(dir.file("old.zrg")));
    EXPECT_EQ(image.colourSet, ColourSet::Grey);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.xOrigin, 7);
    EXPECT_EQ(image.yOrigin, 8);
    EXPECT_EQ(image.frameNumber, 5);
    // The six bytes fill two rows of three in order, so stored row 1, column 2 is the sixth byte.
    EXPECT_EQ(image.row(1)[2], 6);

    std::vector<uint8_t> oldest; // width, height, frame number, field mode
    appendWords(oldest, {2, 2, 9, 1});
    oldest.insert(oldest.end(), {10, 20, 30, 40});
    writeFileBytes(dir.file("oldest.zrg"), oldest);
    // Four pixel bytes fill two stored rows of two, so row 1 starts with the third byte, 30. Field
    // mode word 1 gives FirstField, and the origins this header lacks read 0.
    ASSERT_TRUE(image.load(dir.file("oldest.zrg")));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.fieldMode, FieldMode::FirstField);
    EXPECT_EQ(image.frameNumber, 9);
    EXPECT_EQ(image.xOrigin, 0);
    EXPECT_EQ(image.row(1)[0], 30);

    // readHeader reports the record size, header included.
    std::FILE* f = std::fopen(dir.file("oldest.zrg").c_str(), "rb");
    // Four words make 16 header bytes, plus 2 x 2 pixel bytes, giving 20.
    EXPECT_EQ(image.readHeader(f), 16 + 4);
    std::fclose(f);
}

TEST_F(PictureFilesTest, ZrgRectangleReadsMapFieldAndFrameRows) {
    CZRimage frame(6, 8, 0, FieldMode::Frame, ColourSet::Grey);
    // Each pixel is 10 x frame row + column, so a read value names where it came from.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x) frame.row(y)[x] = uint8_t(10 * y + x);
    ASSERT_TRUE(frame.save(dir.file("frame.zrg")));

    // A frame file into a second-field image: file rows 1, 3, 5 ...
    CZRimage field(4, 8, 0, FieldMode::SecondField, ColourSet::Grey);
    // Rectangle (1, 1, 100, 100) starts writing at stored row 1, column 1 of the target. Stored
    // row k takes file row 2k - 1 from column 0. Row 1 reads 10, 11 and on; row 2 starts with 30;
    // row 3, column 3 is 52, from file row 5, column 2.
    ASSERT_TRUE(field.load(dir.file("frame.zrg"), 1, 1, 100, 100));
    EXPECT_EQ(field.row(0)[1], 0); // untouched
    EXPECT_EQ(field.row(1)[1], 10);
    EXPECT_EQ(field.row(1)[2], 11);
    EXPECT_EQ(field.row(2)[1], 30);
    EXPECT_EQ(field.row(3)[3], 52);

    // A field file into a frame image: every file row twice.
    CZRimage fieldImage;
    // Field row k holds frame row 2k, so its pixels are 20 x k + column.
    ASSERT_TRUE(fieldImage.extractfrom(&frame, 1)); // rows 0, 2, 4, 6
    ASSERT_TRUE(fieldImage.save(dir.file("field.zrg")));
    CZRimage full(6, 8, 0, FieldMode::Frame, ColourSet::Grey);
    // Frame row y takes field row y / 2, so row 3 gets 20 x 1 + 2 = 22. Only 3 columns and 5 rows
    // are written.
    ASSERT_TRUE(full.load(dir.file("field.zrg"), 0, 0, 3, 5));
    for (int y = 0; y < 5; ++y) EXPECT_EQ(full.row(y)[2], 20 * (y / 2) + 2) << y;
    EXPECT_EQ(full.row(5)[2], 0);
    EXPECT_EQ(full.row(0)[3], 0); // width limited to 3

    CZRimage colour(6, 8, 0, FieldMode::Frame, ColourSet::Colour);
    // A grey file into a colour image and a negative left edge are both refused.
    EXPECT_FALSE(colour.load(dir.file("frame.zrg"), 0, 0, 2, 2));
    EXPECT_FALSE(full.load(dir.file("frame.zrg"), -1, 0, 2, 2));
}

TEST_F(PictureFilesTest, ZrgSavesAClippedRectangle) {
    CZRimage image(10, 10, 3, FieldMode::Frame, ColourSet::Grey);
    fillRandom(image, 3);
    image.xOrigin = 2;
    // Arguments are x 8, y 4, width 50, height 3. After xOrigin 2 the width clips at the image
    // edge, and rows 4..6 give 3; the part starts at stored row 4, byte 6.
    ASSERT_TRUE(image.save(dir.file("part.zrg"), 8, 4, 50, 3));
    CZRimage part;
    ASSERT_TRUE(part.load(dir.file("part.zrg")));
    EXPECT_EQ(part.width, 4); // frame columns 8..11 are stored columns 6..9
    EXPECT_EQ(part.height, 3);
    EXPECT_EQ(std::memcmp(part.row(0), image.row(4) + 6, 4), 0);
}

TEST_F(PictureFilesTest, ExtensionChoosesTheFormat) {
    CZRimage image(4, 4, 0, FieldMode::Frame, ColourSet::Grey);
    fillRandom(image, 4);
    // An unknown extension fails without creating any file.
    EXPECT_FALSE(image.save(dir.file("x.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.png")));
    // Extensions match regardless of case, and saving also accepts .tiff.
    for (const char* name : {"a.ZRG", "a.BMP", "a.TIF", "a.tiff", "a.TIFF"})
        EXPECT_TRUE(image.save(dir.file(name)));
    CZRimage back;
    EXPECT_TRUE(back.load(dir.file("a.TIF")));
    EXPECT_TRUE(back.load(dir.file("a.BMP")));
    EXPECT_FALSE(back.load(dir.file("a.tiff")));            // long extensions only when saving
    EXPECT_FALSE(back.load(dir.file("a.BMP"), 0, 0, 2, 2)); // only .zrg reads a rectangle
    EXPECT_FALSE(back.load(dir.file("missing.zrg")));
}

TEST_F(PictureFilesTest, BmpLayoutAndRoundTrips) {
    CZRimage colour(5, 3, 0, FieldMode::Frame, ColourSet::Colour);
    fillRandom(colour, 5);
    ASSERT_TRUE(colour.save(dir.file("c.bmp")));
    std::vector<uint8_t> bytes = readFileBytes(dir.file("c.bmp"));
    // 5 colour pixels make 15 bytes, padded to 16 per row; a colour bitmap has no colour table.
    ASSERT_EQ(bytes.size(), 14u + 40u + 3u * 16u); // rows of 15 pixel bytes and one padding byte
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(getLe32(bytes.data() + 2), bytes.size());
    // Pixel data starts at byte 54, right after the two headers. The height field at byte 22 is
    // -3, meaning rows are stored top down, so the second file row at 54 + 16 matches image row 1.
    EXPECT_EQ(getLe32(bytes.data() + 10), 54u);
    EXPECT_EQ(int32_t(getLe32(bytes.data() + 22)), -3);
    EXPECT_EQ(std::memcmp(bytes.data() + 54 + 16, colour.row(1), 15), 0);
    CZRimage back;
    ASSERT_TRUE(back.load(dir.file("c.bmp")));
    EXPECT_TRUE(samePixels(colour, back));
    EXPECT_EQ(back.colourSet, ColourSet::Colour);

    CZRimage grey(7, 4, 0, FieldMode::Frame, ColourSet::Grey);
    fillRandom(grey, 6);
    grey.setPalette(1); // the palette is the table; the indices are the pixels
    ASSERT_TRUE(grey.save(dir.file("g.bmp")));
    // The grey bitmap carries 256 table entries of 4 bytes (1024) and rows of 7 index bytes padded
    // to 8. Reading it returns the indices.
    EXPECT_EQ(readFileBytes(dir.file("g.bmp")).size(), 14u + 40u + 1024u + 4u * 8u);
    ASSERT_TRUE(back.load(dir.file("g.bmp")));
    EXPECT_TRUE(samePixels(grey, back));

    CZRimage bayer(6, 6, 0, FieldMode::Frame, ColourSet::Bayer);
    fillRandom(bayer, 7);
    // A Bayer image is saved as colour, converted the same way copyPixels converts it, and loads
    // back as Colour.
    ASSERT_TRUE(bayer.save(dir.file("b.bmp")));
    CZRimage demosaiced;
    ASSERT_TRUE(demosaiced.load(dir.file("b.bmp")));
    EXPECT_EQ(demosaiced.colourSet, ColourSet::Colour);
    CZRimage expected(6, 6, 0, FieldMode::Frame, ColourSet::Colour);
    expected.copyPixels(bayer);
    EXPECT_EQ(std::memcmp(demosaiced.row(2), expected.row(2), 18), 0);

    // The rectangle x 1, y 1, width 2, height 2 saves two pixels of row 1, starting at byte 3.
    ASSERT_TRUE(colour.save(dir.file("part.bmp"), 1, 1, 2, 2));
    ASSERT_TRUE(back.load(dir.file("part.bmp")));
    EXPECT_EQ(back.width, 2);
    EXPECT_EQ(std::memcmp(back.row(0), colour.row(1) + 3, 6), 0);
}

TEST_F(PictureFilesTest, TiffReadsGreyAndBothColourLayouts) {
    std::vector<uint8_t> grey = {1, 2, 3, 4, 5, 6};
    // Six grey bytes as a contiguous 3 x 2 TIFF. A TIFF carries no frame number, so 0 is read.
    writeTestTiff(dir.file("g.tif"), 3, 2, 1, 8, PLANARCONFIG_CONTIG, grey);
    CZRimage image;
    ASSERT_TRUE(image.load(dir.file("g.tif")));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.frameNumber, 0);
    EXPECT_EQ(image.row(1)[2], 6);

    // Red, green, blue per pixel, then the same as separate planes.
    std::vector<uint8_t> rgb = {200, 100, 50, 10, 20, 30, 0, 0, 255, 255, 255, 255};
    writeTestTiff(dir.file("rgb.tif"), 2, 2, 3, 8, PLANARCONFIG_CONTIG, rgb);
    std::vector<uint8_t> planes(12);
    // Interleaved samples are rearranged into one plane per channel: sample s of pixel p moves to
    // index s x 4 + p.
    for (int p = 0; p < 4; ++p)
        for (int s = 0; s < 3; ++s) planes[s * 4 + p] = rgb[p * 3 + s];
    writeTestTiff(dir.file("planes.tif"), 2, 2, 3, 8, PLANARCONFIG_SEPARATE, planes);
    for (const char* name : {"rgb.tif", "planes.tif"}) {
        CZRimage colour;
        ASSERT_TRUE(colour.load(dir.file(name))) << name;
        // Both layouts load as grey, each pixel weighted from its red, green and blue samples.
        EXPECT_EQ(colour.colourSet, ColourSet::Grey);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(colour.row(p / 2)[p % 2],
                      weightedGrey(RgbWeights{}, rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2]))
                << name << " pixel " << p;
    }
}

TEST_F(PictureFilesTest, TiffOfSixteenBitsIsRefusedWithTheMessage) {
    // 16-bit samples are refused with exactly one prompt message, and the image keeps its earlier
    // size and pixels.
    writeTestTiff(dir.file("16.tif"), 2, 2, 1, 16, PLANARCONFIG_CONTIG, std::vector<uint8_t>(8, 1));
    CZRimage image(3, 3, 0, FieldMode::Frame, ColourSet::Grey);
    image.row(2)[2] = 9;
    EXPECT_FALSE(image.load(dir.file("16.tif")));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], "Not an 8 bit greylevel image!");
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.row(2)[2], 9);
}

TEST_F(PictureFilesTest, TiffRoundTripsGreyAndColour) {
    CZRimage grey(9, 4, 5, FieldMode::Frame, ColourSet::Grey);
    fillRandom(grey, 8);
    ASSERT_TRUE(grey.save(dir.file("g.tif")));
    CZRimage back;
    ASSERT_TRUE(back.load(dir.file("g.tif")));
    EXPECT_TRUE(samePixels(grey, back));

    // Colour is written as red, green, blue samples and read back as weighted grey.
    CZRimage colour(3, 1, 0, FieldMode::Frame, ColourSet::Colour);
    // Pixel 1's stored bytes 40, 50, 60 are blue, green, red, so the file holds red 60, green 50,
    // blue 40, and reading weights them that way.
    uint8_t bgr[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    std::memcpy(colour.row(0), bgr, 9);
    ASSERT_TRUE(colour.save(dir.file("c.tif")));
    ASSERT_TRUE(back.load(dir.file("c.tif")));
    EXPECT_EQ(back.row(0)[1], weightedGrey(RgbWeights{}, 60, 50, 40));
}

TEST_F(PictureFilesTest, TenBitRowsKeepTheirUpperEightBits) {
    std::vector<uint8_t> samples;
    // Each sample goes out as two little-endian bytes.
    for (int v : {0, 1023, 512, 4}) samples.insert(samples.end(), {uint8_t(v), uint8_t(v >> 8)});
    writeFileBytes(dir.file("raw"), samples);
    CZRimage image(2, 2, 0, FieldMode::Frame, ColourSet::Grey);
    std::FILE* f = std::fopen(dir.file("raw").c_str(), "rb");
    EXPECT_TRUE(image.readTenBit(f));
    std::fclose(f);
    // Each 10-bit value keeps its upper eight bits, value >> 2: 1023 gives 255, 512 gives 128 and
    // 4 gives 1.
    EXPECT_EQ(image.row(0)[1], 255);
    EXPECT_EQ(image.row(1)[0], 128);
    EXPECT_EQ(image.row(1)[1], 1);
    f = std::fopen(dir.file("raw").c_str(), "rb");
    CZRimage bigger(3, 2, 0, FieldMode::Frame, ColourSet::Grey);
    // 3 x 2 needs 6 samples, or 12 bytes, but the file holds 8.
    EXPECT_FALSE(bigger.readTenBit(f)); // the file runs out
    std::fclose(f);
}

TEST_F(PictureFilesTest, ImageMagickReadsOurFilesWithEqualPixels) {
    // Skipped unless ImageMagick's convert answers.
    if (!havePeer("convert", "-version")) GTEST_SKIP() << "ImageMagick is not installed";
    CZRimage grey(37, 11, 0, FieldMode::Frame, ColourSet::Grey);
    fillRandom(grey, 9);
    // With black not at zero and palette 3, the saved bitmap's table isn't a grey ramp; the bitmap
    // case below reads the green channel instead.
    grey.setBlackZero(false);
    grey.setPalette(3); // a green table: ImageMagick shows the table's colours
    CZRimage colour(37, 11, 0, FieldMode::Frame, ColourSet::Colour);
    fillRandom(colour, 10);
    struct Case {
        const CZRimage* image;
        std::string file, rawFormat;
    };
    for (const Case& c : {Case{&grey, "g.tif", "gray"}, Case{&colour, "c.bmp", "bgr"},
                          Case{&colour, "c.tif", "bgr"}, Case{&grey, "g.bmp", "rgb"}}) {
        ASSERT_TRUE(c.image->save(dir.file(c.file)));
        std::string raw = dir.file(c.file + ".raw");
        // convert writes bare 8-bit samples in the named channel order. bgr matches the stored
        // byte order of colour pixels.
        RunResult r = runProgram("convert", {dir.file(c.file), "-depth", "8", c.rawFormat + ":" + raw});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<uint8_t> pixels = readFileBytes(raw);
        if (c.file == "g.bmp") {
            // Shown through the green table: green equals the index.
            ASSERT_EQ(pixels.size(), size_t(37 * 11 * 3));
            // There are 37 x 11 pixels of three bytes each. The green byte of pixel i equals the
            // index at row i / 37, column i % 37.
            for (int i = 0; i < 37 * 11; ++i) ASSERT_EQ(pixels[3 * i + 1], grey.row(i / 37)[i % 37]);
            continue;
        }
        // Raw output has no row padding, so row y sits at y x rowBytes; width 37 also tests the
        // readers' handling of file row padding.
        ASSERT_EQ(pixels.size(), size_t(c.image->rowBytes * 11)) << c.file;
        for (int y = 0; y < 11; ++y)
            ASSERT_EQ(std::memcmp(pixels.data() + y * c.image->rowBytes, c.image->row(y),
                                  size_t(c.image->rowBytes)),
                      0)
                << c.file << " row " << y;
    }
}

TEST_F(PictureFilesTest, WeReadImageMagicksFilesWithEqualPixels) {
    if (!havePeer("convert", "-version")) GTEST_SKIP() << "ImageMagick is not installed";
    CZRimage colour(32, 8, 0, FieldMode::Frame, ColourSet::Colour);
    fillRandom(colour, 11);
    // All 256 levels: ImageMagick's table of the used colours is then the grey
    // ramp, and the indices we read are the levels. (Indices are what a bitmap
    // of ours holds whatever display table it was saved with.)
    CZRimage grey(32, 8, 0, FieldMode::Frame, ColourSet::Grey);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x) grey.row(y)[x] = uint8_t((y * 32 + x) * 7 % 256);
    ASSERT_TRUE(colour.save(dir.file("c.zrg")));
    std::vector<uint8_t> bgr = readFileBytes(dir.file("c.zrg"));
    // Dropping the 36-byte .zrg header leaves the raw pixel bytes. 32-wide rows need no padding,
    // and colour bytes stay in blue, green, red order.
    writeFileBytes(dir.file("c.bgr"), std::vector<uint8_t>(bgr.begin() + 36, bgr.end()));
    ASSERT_TRUE(grey.save(dir.file("g.zrg")));
    std::vector<uint8_t> g = readFileBytes(dir.file("g.zrg"));
    writeFileBytes(dir.file("g.gray"), std::vector<uint8_t>(g.begin() + 36, g.end()));

    struct Case {
        std::vector<std::string> args;
        std::string out;
        const CZRimage* expected;
        int colourSet;
    };
    std::string size = "32x8";
    for (const Case& c : {
             Case{{"-size", size, "-depth", "8", "bgr:" + dir.file("c.bgr")},
                  "im.bmp",
                  &colour,
                  ColourSet::Colour},
             Case{{"-size", size, "-depth", "8", "bgr:" + dir.file("c.bgr"), "-compress", "none", "BMP3:"},
                  "im3.bmp",
                  &colour,
                  ColourSet::Colour},
             Case{{"-size", size, "-depth", "8", "gray:" + dir.file("g.gray"), "+dither", "-type", "Palette",
                   "-compress", "none", "BMP3:"},
                  "im8.bmp",
                  &grey,
                  ColourSet::Grey},
             Case{{"-size", size, "-depth", "8", "gray:" + dir.file("g.gray"), "-compress", "lzw"},
                  "im.tif",
                  &grey,
                  ColourSet::Grey},
         }) {
        std::vector<std::string> args = c.args;
        // When the last option is a format prefix such as "BMP3:", the output path is appended to
        // it; otherwise the path becomes a separate final argument and convert chooses the format
        // from the extension.
        if (args.back().ends_with(":"))
            args.back() += dir.file(c.out);
        else
            args.push_back(dir.file(c.out));
        RunResult r = runProgram("convert", args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        CZRimage loaded;
        ASSERT_TRUE(loaded.load(dir.file(c.out))) << c.out;
        EXPECT_EQ(loaded.colourSet, c.colourSet) << c.out;
        // Every file must load with the expected colour set and exactly the source pixels.
        EXPECT_TRUE(samePixels(loaded, *c.expected)) << c.out;
    }
}

TEST_F(PictureFilesTest, IndexedBitmapsOfOtherProgramsReadAsTheirGreyLevels) {
    if (!havePeer("convert", "-version")) GTEST_SKIP() << "ImageMagick is not installed";
    // ImageMagick's tables list the levels used, in its own order: never a ramp
    // in index order. (+dither keeps the levels exact.)
    const int w = 64, h = 48;
    // picture builds a 64 x 48 grey picture, top row first, from a level function of x and y.
    auto picture = [&](auto level) {
        std::vector<uint8_t> grey(size_t(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) grey[size_t(y * w + x)] = uint8_t(level(x, y));
        return grey;
    };
    // many uses 50 levels (40 + 3k, k 0..49), few uses 12 (20 + 19k), and two uses only 0 and 255.
    // These counts fit the 8-, 4- and 1-bit cases below.
    const std::vector<uint8_t> many = picture([](int x, int y) { return 40 + (x / 5 + 2 * y) % 50 * 3; });
    const std::vector<uint8_t> few = picture([](int x, int y) { return 20 + (x / 5 + y / 4) % 12 * 19; });
    const std::vector<uint8_t> two = picture([](int x, int y) { return (x / 3 + y / 2) % 2 * 255; });
    const struct {
        const char* file;
        const std::vector<uint8_t>* grey;
        std::vector<std::string> options;
        int bits;
        uint32_t compression;
    } cases[] = {
        {"rle8.bmp", &many, {"+dither", "-type", "Palette", "BMP3:"}, 8, 1},
        {"rle8v5.bmp", &many, {"+dither", "-type", "Palette", "BMP:"}, 8, 1},
        {"plain8.bmp", &many, {"+dither", "-type", "Palette", "-compress", "none", "BMP3:"}, 8, 0},
        {"plain4.bmp", &few, {"+dither", "-type", "Palette", "BMP3:"}, 4, 0},
        {"mono1.bmp", &two, {"-type", "Bilevel", "BMP3:"}, 1, 0},
    };
    for (const auto& c : cases) {
        writeFileBytes(dir.file("source.gray"), *c.grey);
        std::vector<std::string> args = {"-size", "64x48", "-depth", "8", "gray:" + dir.file("source.gray")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // Every case ends with a format prefix, so the path is appended to it.
        args.back() += dir.file(c.file);
        RunResult r = runProgram("convert", args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The file is of the kind the case names.
        std::vector<uint8_t> bytes = readFileBytes(dir.file(c.file));
        BitmapInfoHeader header;
        // The info header after the 14-byte file header is checked for bit depth and compression
        // first, so a case can't pass with a different kind of file.
        ASSERT_TRUE(header.decode(bytes.data() + 14, bytes.size() - 14)) << c.file;
        ASSERT_EQ(header.bitCount, c.bits) << c.file;
        ASSERT_EQ(header.compression, c.compression) << c.file;

        CZRimage loaded;
        ASSERT_TRUE(loaded.load(dir.file(c.file))) << c.file;
        // Each pixel loads as its table entry's grey level, top row first, equal to the source
        // picture.
        ASSERT_EQ(loaded.colourSet, ColourSet::Grey) << c.file;
        ASSERT_EQ(loaded.width, w);
        ASSERT_EQ(loaded.height, h);
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(std::memcmp(loaded.row(y), c.grey->data() + y * w, size_t(w)), 0)
                << c.file << " row " << y;
    }
}

TEST_F(PictureFilesTest, RunLengthBitmapsDecodeRunsLiteralsAndJumps) {
    // 6 x 3, bottom row first. Skipped pixels keep index 0.
    const std::vector<uint32_t> table = greyTable({10, 200, 50, 90});
    // Fields in order: width 6, height 3, 8 bits, compression 1, the table, then the encoded
    // bytes.
    IndexedBitmap rle8{6,
                       3,
                       8,
                       1,
                       table,
                       {
                           3, 1, 0, 3, 2, 3, 2, 0, // bottom row: run of 3 x index 1, literal 2 3 2 (padded)
                           0, 0,                   // end of line
                           2, 3, 0, 2, 2, 1,       // middle row: 3 3, then a jump 2 right and 1 up
                           1, 2, 0, 1,             // top row from x 4: one 2, end of bitmap
                       }};
    // The same picture in RLE4: runs alternate the two indices of their byte.
    IndexedBitmap rle4{6,
                       3,
                       4,
                       2,
                       greyTable({10, 200, 50, 90}),
                       {
                           3, 0x11, 0, 3, 0x23,
                           0x20,                // bottom row: 1 1 1, literal 2 3 2 (two bytes, word aligned)
                           0, 0,                //
                           2, 0x33, 0, 2, 2, 1, // middle: 3 3, jump
                           1, 0x20, 0, 1,       // top: one 2 at x 4
                       }};
    // Bottom row: three of index 1 (200), then literal 2 3 2 (50 90 50). Middle row: two of index
    // 3 (90), then a jump from x 2 by 2 right and 1 up, to x 4 of the top row, leaving the rest of
    // the middle at index 0 (10). Top row: index 2 (50) at x 4.
    const uint8_t expected[3][6] = {{10, 10, 10, 10, 50, 10}, // top row
                                    {90, 90, 10, 10, 10, 10}, // middle row
                                    {200, 200, 200, 50, 90, 50}};
    for (const IndexedBitmap* b : {&rle8, &rle4}) {
        const std::string name = b->bits == 8 ? "hand8.bmp" : "hand4.bmp";
        // bitmapFile pads the run-length data up to the size of plain 8-bit rows; the loader must
        // stop at the end mark.
        writeFileBytes(dir.file(name), bitmapFile(*b));
        CZRimage loaded;
        ASSERT_TRUE(loaded.load(dir.file(name))) << name;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(loaded.row(y)[x], expected[y][x]) << name << " " << x << "," << y;
        // ImageMagick reads the hand-made files the same way.
        if (!havePeer("convert", "-version")) continue;
        RunResult r =
            runProgram("convert", {dir.file(name), "-depth", "8", "gray:" + dir.file(name + ".gray")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<uint8_t> theirs = readFileBytes(dir.file(name + ".gray"));
        // 6 x 3 one-byte grey samples, top row first, like expected.
        ASSERT_EQ(theirs.size(), 18u);
        for (int y = 0; y < 3; ++y) EXPECT_EQ(std::memcmp(theirs.data() + 6 * y, expected[y], 6), 0) << name;
    }
}

TEST_F(PictureFilesTest, OurOwnGreyBitmapsRoundTripWithEveryDisplayTable) {
    // Whatever table a picture was saved with (the stretched display ramp too),
    // reading it back gives the stored levels.
    CZRimage grey(40, 33, 0, FieldMode::Frame, ColourSet::Grey);
    for (int y = 0; y < grey.height; ++y)
        for (int x = 0; x < grey.width; ++x) grey.row(y)[x] = uint8_t(100 + (x * 7 + y * 3) % 41);
    // Every palette 0..9 is tried with black at zero and not; each saved bitmap must read back as
    // the stored levels, whichever table it carries.
    for (int palette = 0; palette < 10; ++palette)
        for (bool blackZero : {true, false}) {
            grey.setBlackZero(blackZero);
            grey.setPalette(palette);
            ASSERT_TRUE(grey.save(dir.file("own.bmp")));
            CZRimage back;
            ASSERT_TRUE(back.load(dir.file("own.bmp")));
            EXPECT_TRUE(samePixels(grey, back)) << "palette " << palette << " black zero " << blackZero;
        }
    EXPECT_EQ(grey.paletteAdjusted, 0); // palette 9 shown last
    grey.setPalette(0);
    EXPECT_EQ(grey.paletteAdjusted, 1); // the case above did save a stretched table

    // A small bright picture stretches from its first level: the dark level then
    // sits in entry 0, which is black.
    CZRimage small(7, 3, 0, FieldMode::Frame, ColourSet::Grey);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x) small.row(y)[x] = uint8_t(200 + y * 5 + x);
    // setPalette(-1) yields a stretched table, marked by paletteAdjusted 1, and the saved file
    // must still read back the exact levels.
    small.setPalette(-1);
    ASSERT_EQ(small.paletteAdjusted, 1);
    ASSERT_TRUE(small.save(dir.file("small.bmp")));
    CZRimage back;
    ASSERT_TRUE(back.load(dir.file("small.bmp")));
    EXPECT_TRUE(samePixels(small, back));
}

TEST_F(PictureFilesTest, TiffinfoShowsTheWrittenTags) {
    // Skipped unless tiffinfo is installed.
    if (!havePeer("tiffinfo", "-h")) GTEST_SKIP() << "tiffinfo is not installed";
    CZRimage image(21, 5, 0, FieldMode::Frame, ColourSet::Grey);
    ASSERT_TRUE(image.save(dir.file("t.tif")));
    RunResult r = runProgram("tiffinfo", {dir.file("t.tif")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A 21 x 5 grey file should show one 8-bit sample, min-is-black, a single plane, all 5 rows in
    // one strip, and fixed make, model and software tags.
    for (const char* expected :
         {"Image Width: 21 Image Length: 5", "Bits/Sample: 8", "Samples/Pixel: 1",
          "Photometric Interpretation: min-is-black", "Planar Configuration: single image plane",
          "Make: Quorvane", "Model: May 24 2022", "Software: Lumivex", "Rows/Strip: 5"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    // The date tag must have the TIFF form of four-digit year, month and day joined by colons,
    // then hours, minutes and seconds.
    EXPECT_TRUE(std::regex_search(r.out, std::regex("DateTime: \\d{4}:\\d{2}:\\d{2} \\d{2}:\\d{2}:\\d{2}")))
        << r.out;
}
