// Demosaic, colour to grey, palettes, display stretch and bitmap conversion,
// each checked against a plain per-pixel reference.

#include "core/image/CZRimage.h"
#include "core/image/Demosaic.h"
#include "core/image/Dib.h"
#include "core/image/DibPixels.h"
#include "core/image/DisplayStretch.h"
#include "core/image/GreyConversion.h"
#include "core/image/Palettes.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"
#include "support/VectorWidths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {
// Only rowBytes of each row are filled, not the stride, so any padding keeps what allocation left
// there. The same seed gives the same image.
void fillRandom(CZRimage& image, unsigned seed) {
    std::mt19937 random(seed);
    for (int y = 0; y < image.height; ++y)
        for (int b = 0; b < image.rowBytes; ++b) image.row(y)[b] = uint8_t(random());
}

// The colour at (x, y) of the mosaic, from the table of sites, one pixel at a time.
std::array<int, 3> referenceDemosaic(const CZRimage& m, int x, int y) {
    // p reads relative to (x, y) with no bounds check, so callers keep x and y at least one pixel
    // inside every edge.
    auto p = [&](int dx, int dy) { return int(m.row(y + dy)[x + dx]); };
    int cross = (p(-1, 0) + p(1, 0) + p(0, -1) + p(0, 1)) >> 2;
    int diagonal = (p(-1, -1) + p(1, -1) + p(-1, 1) + p(1, 1)) >> 2;
    int across = (p(-1, 0) + p(1, 0)) >> 1, upDown = (p(0, -1) + p(0, 1)) >> 1;
    bool oddX = x % 2, oddY = y % 2;
    if (oddX && oddY) return {p(0, 0), cross, diagonal}; // blue site
    if (!oddX && oddY) return {across, p(0, 0), upDown};
    if (oddX && !oddY) return {upDown, p(0, 0), across};
    return {diagonal, cross, p(0, 0)}; // red site
}

// Each step truncates toward zero and then wraps into 0..255 through uint8_t instead of clamping.
// For example, weights 1, 1, 1 with r = 200, g = 100, b = 0 give 200, then 300, which wraps to 44,
// then 44. A negative product such as -30 wraps to 226.
int referenceGrey(double wr, double wg, double wb, int r, int g, int b) {
    auto mod = [](double v) { return int(uint8_t(int(std::trunc(v)))); };
    int g1 = mod(r * wr);
    int g2 = mod(g * wg + g1);
    return mod(b * wb + g2);
}

// This builds a 40-byte info header, then any masks, then for 8 bits a 1024-byte table, then the
// rows as given, with no file header. Width and height pass through unchecked, so negative and
// huge sizes can be built. For 8 bits, clrUsed is set to 256.
std::vector<uint8_t> packedBitmap(int width, int height, int bits, const std::vector<uint8_t>& rows,
                                  uint32_t compression = 0, std::vector<uint32_t> masks = {}) {
    BitmapInfoHeader h;
    h.width = width;
    h.height = height;
    h.bitCount = uint16_t(bits);
    h.compression = compression;
    h.clrUsed = bits == 8 ? 256 : 0;
    std::vector<uint8_t> out(40 + masks.size() * 4 + (bits == 8 ? 1024 : 0));
    h.encode(out.data());
    // 8 bits: the grey ramp, so the indices are the levels.
    if (bits == 8)
        for (uint32_t i = 0; i < 256; ++i) putLe32(out.data() + 40 + masks.size() * 4 + 4 * i, i * 0x010101u);
    for (size_t i = 0; i < masks.size(); ++i) putLe32(out.data() + 40 + 4 * i, masks[i]);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}
} // namespace

// The sizes cover even and odd widths and heights, a case barely larger than one block, and a wide
// row that leaves a remainder after the vector blocks.
TEST(Demosaic, MatchesThePerSiteRuleInsideTheBorder) {
    // 131 wide: 64 blocks a row pair, enough for the widest vectors and a remainder.
    for (auto [w, h] : {std::pair{16, 12}, std::pair{17, 9}, std::pair{6, 5}, std::pair{131, 9}}) {
        CZRimage mosaic(w, h, 0, FieldMode::Frame, ColourSet::Bayer);
        fillRandom(mosaic, unsigned(w * h));
        // The comparison is rerun for each vector width that forEachVectorWidth selects, so every
        // code path must match the reference.
        forEachVectorWidth([&, w = w, h = h] {
            auto out = demosaic(mosaic.data, mosaic.stride, w, h);
            for (int y = 1; y < h; ++y)
                for (int x = 1; x < w; ++x) {
                    // Written: blocks at odd x < w - 2 and odd y < h - 2, two pixels each way.
                    int bx = x % 2 ? x : x - 1, by = y % 2 ? y : y - 1;
                    if (bx >= w - 2 || by >= h - 2) continue;
                    auto expected = referenceDemosaic(mosaic, x, y);
                    // The output is packed at three bytes per pixel, w * 3 bytes a row, with no
                    // padding.
                    const uint8_t* px = out.get() + (size_t(y) * w + x) * 3;
                    ASSERT_EQ((std::array<int, 3>{px[0], px[1], px[2]}), expected)
                        << w << "x" << h << " at " << x << "," << y;
                }
        });
    }
}

// Pixel (3, 2) of the colour image sits at bytes 9..11 of row 2. Its blue, green and red must
// equal the reference demosaic of the same site.
TEST(Demosaic, CopyPixelsDemosaicsABayerImageOfTheSameSize) {
    CZRimage mosaic(8, 6, 0, FieldMode::Frame, ColourSet::Bayer);
    fillRandom(mosaic, 5);
    CZRimage colour(8, 6, 0, FieldMode::Frame, ColourSet::Colour);
    ASSERT_TRUE(colour.copyPixels(mosaic));
    auto expected = referenceDemosaic(mosaic, 3, 2);
    EXPECT_EQ(colour.row(2)[9], expected[0]);
    EXPECT_EQ(colour.row(2)[10], expected[1]);
    EXPECT_EQ(colour.row(2)[11], expected[2]);
}

// Every weight set converts the same 4096 random pixels, and the red, green and blue bytes are
// read from offsets 2, 1 and 0 of each triple.
TEST(GreyConversion, MatchesTheThreeStepRuleForManyWeights) {
    std::mt19937 random(11);
    // Common weights take the fixed-point path; odd ones (negative, above 1,
    // summing past 1) take the tables. Both must equal the rule exactly.
    for (RgbWeights w :
         {RgbWeights{}, RgbWeights{0.2126, 0.7152, 0.0722}, RgbWeights{1.0 / 3, 1.0 / 3, 1.0 / 3},
          RgbWeights{0.5, 0.9, 0.7}, RgbWeights{-0.3, 1.2, 0.1}, RgbWeights{0, 0, 1}}) {
        GreyConverter converter(w);
        std::vector<uint8_t> bgr(3 * 4096);
        for (auto& b : bgr) b = uint8_t(random());
        forEachVectorWidth([&] {
            std::vector<uint8_t> grey(4096);
            converter.convertBgr(bgr.data(), 3, grey.data(), 4096);
            for (int i = 0; i < 4096; ++i) {
                int expected =
                    referenceGrey(w.red, w.green, w.blue, bgr[3 * i + 2], bgr[3 * i + 1], bgr[3 * i]);
                ASSERT_EQ(grey[i], expected) << w.red << "," << w.green << "," << w.blue << " pixel " << i;
                // The single-pixel function must give the same value as the batch converter for
                // every pixel.
                ASSERT_EQ(weightedGrey(w, bgr[3 * i + 2], bgr[3 * i + 1], bgr[3 * i]), expected);
            }
        });
    }
    // The default weights are expected on the fixed-point path.
    EXPECT_TRUE(GreyConverter(RgbWeights{}).usesFixedPoint());
}

// With an empty settings store, loadRgbWeights gives the defaults. After red = 1, green = 0, blue
// = 0, each grey byte equals its pixel's red byte: pixel 0 has red 200 and gives 200, while pixel
// 1 has only blue and gives 0.
TEST(GreyConversion, WeightsComeFromTheSettings) {
    ProcessStateGuard guard;
    TempDir dir;
    useTestSettings(dir);
    loadRgbWeights();
    EXPECT_EQ(rgbWeights(), RgbWeights{});
    settings().setDouble("Settings", "red", 1.0);
    settings().setDouble("Settings", "green", 0.0);
    settings().setDouble("Settings", "blue", 0.0);
    loadRgbWeights();
    CZRimage colour(2, 1, 0, FieldMode::Frame, ColourSet::Colour);
    colour.row(0)[2] = 200; // red of pixel 0
    colour.row(0)[3] = 100; // blue of pixel 1
    CZRimage grey;
    ASSERT_TRUE(convertToGrey(grey, colour, GreyConverter(rgbWeights())));
    EXPECT_EQ(grey.row(0)[0], 200);
    EXPECT_EQ(grey.row(0)[1], 0);
}

// Palette 1 moves from one end colour through the middle in two halves. Palettes 2 to 4 each ramp
// one component. Palette 5 repeats every 64 entries. Palettes 6 to 9 tint the entries whose index
// has a chosen bit set.
TEST(Palettes, TablesFollowTheirRules) {
    ColourTable colour = buildPalette(1);
    EXPECT_EQ(colour[0], (PaletteEntry{255, 0, 0, 0}));
    EXPECT_EQ(colour[127], (PaletteEntry{1, 254, 0, 0}));
    EXPECT_EQ(colour[128], (PaletteEntry{0, 255, 0, 0}));
    EXPECT_EQ(colour[255], (PaletteEntry{0, 1, 254, 0}));
    EXPECT_EQ(buildPalette(2)[77], (PaletteEntry{0, 0, 77, 0}));
    EXPECT_EQ(buildPalette(3)[77], (PaletteEntry{0, 77, 0, 0}));
    EXPECT_EQ(buildPalette(4)[77], (PaletteEntry{77, 0, 0, 0}));
    ColourTable multi = buildPalette(5);
    EXPECT_EQ(multi[1], (PaletteEntry{239, 16, 0, 0}));
    EXPECT_EQ(multi[17], (PaletteEntry{0, 239, 16, 0}));
    EXPECT_EQ(multi[33], (PaletteEntry{0, 16, 239, 0}));
    EXPECT_EQ(multi[49], (PaletteEntry{16, 239, 0, 0}));
    EXPECT_EQ(multi[64 + 49], multi[49]);
    for (int p = 6; p <= 9; ++p) {
        // For palettes 6 to 9, bit is 2, 4, 8 or 16. A marked entry keeps i in its third component
        // and drops the first two to three quarters: i = 6 gives {4, 4, 6, 0}.
        int bit = 2 << (p - 6);
        ColourTable t = buildPalette(p);
        for (int i = 0; i < 256; ++i) {
            PaletteEntry expected = (i & bit)
                                        ? PaletteEntry{uint8_t(i * 3 / 4), uint8_t(i * 3 / 4), uint8_t(i), 0}
                                        : PaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), 0};
            ASSERT_EQ(t[i], expected) << p << " " << i;
        }
    }
}

// The colour table follows the 40-byte header in dibHeader, four bytes per entry. With the
// adjustment off, palette 2 puts each index in byte 2, so entry 5 shows 5, while black-zero blanks
// entry 0.
TEST(Palettes, SetPaletteWrapsAndBlackZeroBlanksEntryZero) {
    ProcessStateGuard guard;
    displayAdjustment().on = false;
    CZRimage image(4, 4, 0, FieldMode::Frame, ColourSet::Grey);
    EXPECT_EQ(image.setPalette(12), 0);
    EXPECT_EQ(image.setPalette(-5), 9);
    EXPECT_EQ(image.setPalette(2), 2);
    auto table = [&] { return image.dibHeader().data() + 40; };
    EXPECT_EQ(table()[0 * 4 + 2], 0); // entry 0 black
    EXPECT_EQ(table()[5 * 4 + 2], 5);
    image.setBlackZero(false);
    image.setPalette(1);
    EXPECT_EQ(table()[0], 255); // entry 0 of the colour scale is blue again
}

// 100 rows are sampled every 100 / 33 = 3 rows, and every row repeats the values 100..139 ten
// times. The limits must bracket that band, and the peak must lie inside it.
TEST(DisplayStretch, FindsTheLimitsAroundThePeak) {
    // Rows sampled every 100 / 33 = 3 rows; pixel values 100..139 spread evenly.
    CZRimage image(400, 100, 0, FieldMode::Frame, ColourSet::Grey);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 400; ++x) image.row(y)[x] = uint8_t(100 + x % 40);
    StretchLimits limits = findStretchLimits(image);
    EXPECT_GT(limits.peak, 100);
    EXPECT_LE(limits.peak, 140);
    EXPECT_GE(limits.low, 99);
    EXPECT_LT(limits.low, 102);
    EXPECT_GT(limits.high, 139);
    EXPECT_LT(limits.high, 160);

    // The limits are given as low 100, high 140, peak 120. Below low the ramp climbs from 0 to the
    // dark level, from low to high it runs linearly from dark to light, so entry 120 gets (70 +
    // 230) / 2 = 150, and above high it climbs to 255.
    ColourTable ramp = stretchedRamp({100, 140, 120}, 70, 230);
    EXPECT_EQ(ramp[0].blue, 0);
    EXPECT_NEAR(ramp[50].green, 35, 1); // 50 * 70 / 100, accumulated
    EXPECT_EQ(ramp[100].red, 70);       // the dark level at low
    EXPECT_EQ(ramp[120].red, 150);      // halfway to the light level
    EXPECT_EQ(ramp[140].red, 230);      // the light level at high
    EXPECT_EQ(ramp[255].red, 255);
    for (int i = 1; i < 256; ++i) ASSERT_GE(ramp[i].red, ramp[i - 1].red);
}

// With no sampled rows, the limits fall back to 0, 255 and 128. The ramp then runs from 70 to 230
// over all 256 entries: 70 + 160 * 254 / 255 = 229.4 gives 229 for entry 254.
TEST(DisplayStretch, AnEmptyHistogramKeepsTheFullRange) {
    CZRimage tiny(8, 8, 0, FieldMode::Frame, ColourSet::Grey); // fewer than 33 rows: no samples
    StretchLimits limits = findStretchLimits(tiny);
    EXPECT_EQ(limits.peak, 128);
    EXPECT_EQ(limits.low, 0);
    EXPECT_EQ(limits.high, 255);
    ColourTable ramp = stretchedRamp(limits, 70, 230);
    EXPECT_EQ(ramp[0].red, 70);
    EXPECT_EQ(ramp[254].red, 229);
    EXPECT_EQ(ramp[255].red, 230);
}

// The dark level "50.9" is read as 50, with the fraction dropped. Rebuilding the palette with the
// adjustment on marks the image as adjusted, and in the all-zero image the top entry gets the
// light level 200. Rebuilding with the adjustment off clears the mark.
TEST(DisplayStretch, LevelsComeFromTheSettingsAndMarkTheImage) {
    ProcessStateGuard guard;
    TempDir dir;
    useTestSettings(dir);
    settings().setString("Settings", "adjustpaldark", "50.9");
    settings().setString("Settings", "adjustpallight", "200");
    loadDisplayLevels();
    EXPECT_EQ(displayAdjustment().dark, 50);
    EXPECT_EQ(displayAdjustment().light, 200);
    CZRimage image(8, 66, 0, FieldMode::Frame, ColourSet::Grey);
    image.setBlackZero(false);
    EXPECT_EQ(image.paletteAdjusted, 1);
    EXPECT_EQ(image.dibHeader()[40 + 4 * 255], 200); // a flat picture: the light level at the top
    displayAdjustment().on = false;
    image.setPalette(-1);
    EXPECT_EQ(image.paletteAdjusted, 0);
}

// The negative height marks top-down rows. A 5-pixel grey row is padded to 8 bytes, so 3 rows make
// 24. Grey images carry a 1024-byte table, while colour and Bayer images give a 24-bit header with
// no table.
TEST(Dib, ToDibDescribesATopDownBitmap) {
    CZRimage grey(5, 3, 0, FieldMode::Frame, ColourSet::Grey);
    BitmapInfoHeader h;
    std::vector<uint8_t> dib = grey.toDIB();
    ASSERT_EQ(dib.size(), 40u + 1024u);
    ASSERT_TRUE(h.decode(dib.data(), dib.size()));
    EXPECT_EQ(h.width, 5);
    EXPECT_EQ(h.height, -3);
    EXPECT_EQ(h.bitCount, 8);
    EXPECT_EQ(h.clrUsed, 256u);
    EXPECT_EQ(h.sizeImage, 24u); // rows padded to 8 bytes
    for (int set : {ColourSet::Colour, ColourSet::Bayer}) {
        CZRimage image(5, 3, 0, FieldMode::Frame, set);
        dib = image.toDIB();
        ASSERT_EQ(dib.size(), 40u);
        h.decode(dib.data(), dib.size());
        EXPECT_EQ(h.bitCount, 24);
        EXPECT_EQ(h.clrUsed, 0u);
    }
}

// Each 8-bit row is 2 bytes padded to 4. Because the rows are bottom-up, the first stored row {1,
// 2} becomes row 1. The load also resets frameNumber to 0. Resetting the global weights makes the
// grey check below use the defaults.
TEST(Dib, FromDibReadsEachDepthAndFlipsBottomUpRows) {
    rgbWeights() = RgbWeights{};
    // 2 x 2 pixels, bottom-up: the first stored row is the image's last.
    std::vector<uint8_t> rows8 = {1, 2, 0, 0, 3, 4, 0, 0};
    CZRimage image;
    image.frameNumber = 5;
    ASSERT_TRUE(image.fromDIB(packedBitmap(2, 2, 8, rows8).data(), 40 + 1024 + 8, true));
    EXPECT_EQ(image.colourSet, ColourSet::Grey);
    EXPECT_EQ(image.frameNumber, 0);
    EXPECT_EQ(image.row(0)[0], 3);
    EXPECT_EQ(image.row(1)[1], 2);

    // Each 24-bit row holds 6 bytes and 2 bytes of padding, and the second pixel starts at byte 3.
    // With no colour requested, its bytes 40, 50, 60 are read as blue, green, red and converted to
    // one grey value.
    std::vector<uint8_t> rows24 = {10, 20, 30, 40, 50, 60, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0};
    auto bmp24 = packedBitmap(2, -2, 24, rows24); // top-down
    ASSERT_TRUE(image.fromDIB(bmp24.data(), bmp24.size(), true));
    EXPECT_EQ(image.colourSet, ColourSet::Colour);
    EXPECT_EQ(image.row(0)[3], 40);
    ASSERT_TRUE(image.fromDIB(bmp24.data(), bmp24.size(), false));
    EXPECT_EQ(image.colourSet, ColourSet::Grey);
    EXPECT_EQ(image.row(0)[1], referenceGrey(0.299, 0.587, 0.114, 60, 50, 40));

    // The fourth byte of each 32-bit pixel (99) is dropped, so the second pixel lands at bytes
    // 3..5.
    std::vector<uint8_t> rows32 = {10, 20, 30, 99, 40, 50, 60, 99};
    auto bmp32 = packedBitmap(2, -1, 32, rows32);
    CZRimage colour;
    ASSERT_TRUE(colour.fromDIB(bmp32.data(), bmp32.size(), true));
    EXPECT_EQ(colour.row(0)[3], 40);
    EXPECT_EQ(colour.row(0)[5], 60);

    // A Bayer image keeps its mosaic and reads only 8-bit data.
    CZRimage bayer(2, 2, 0, FieldMode::Frame, ColourSet::Bayer);
    ASSERT_TRUE(bayer.fromDIB(packedBitmap(2, 2, 8, rows8).data(), 40 + 1024 + 8, true));
    EXPECT_EQ(bayer.colourSet, ColourSet::Bayer);
    EXPECT_FALSE(bayer.fromDIB(bmp24.data(), bmp24.size(), true));
}

// Compression 3 takes the three masks as bit fields. mixed holds red 31 of 31 and green 31 of 63
// under the 6-bit mask 0x07E0. Each field scales as (v * 255 + max / 2) / max: (7905 + 31) / 63 =
// 125. With no masks, 0x7FFF reads as 5-5-5 and gives white.
TEST(Dib, SixteenBitPixelsScaleEachMaskToFullRange) {
    // 5-6-5 bit fields: full red, half green, no blue; then default 5-5-5 white.
    std::vector<uint8_t> rows = {0x00, 0xF8 | 0x04, 0xFF, 0x7F};
    uint16_t mixed = 0xF800 | (31 << 5);
    rows[0] = uint8_t(mixed), rows[1] = uint8_t(mixed >> 8);
    auto fields = packedBitmap(2, -1, 16, rows, 3, {0xF800, 0x07E0, 0x001F});
    CZRimage image;
    ASSERT_TRUE(image.fromDIB(fields.data(), fields.size(), true));
    EXPECT_EQ(image.row(0)[2], 255);                  // red 31 of 31
    EXPECT_EQ(image.row(0)[1], (31 * 255 + 31) / 63); // green 31 of 63, rounded
    EXPECT_EQ(image.row(0)[0], 0);
    auto plain = packedBitmap(1, -1, 16, {0xFF, 0x7F, 0, 0});
    ASSERT_TRUE(image.fromDIB(plain.data(), plain.size(), true));
    EXPECT_EQ(image.row(0)[0], 255);
    EXPECT_EQ(image.row(0)[2], 255);
}

// The patches use the info header offsets 0 (header size), 14 (bit count), 16 (compression, where
// 1 is RLE8 and 2 is RLE4) and 32 (colours used). Every case must fail, keep the width 3 and keep
// the byte 42.
TEST(Dib, DamagedBitmapsFailAndKeepTheImage) {
    CZRimage image(3, 3, 0, FieldMode::Frame, ColourSet::Grey);
    image.row(1)[1] = 42;
    auto good = packedBitmap(4, 4, 8, std::vector<uint8_t>(16, 7));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 30)});
    cases.push_back({"rows missing", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    auto huge = packedBitmap(100000, 100000, 8, {});
    cases.push_back({"absurd size", huge});
    auto negativeWidth = packedBitmap(-4, 4, 8, std::vector<uint8_t>(16, 7));
    cases.push_back({"negative width", negativeWidth});
    auto minHeight = packedBitmap(4, INT32_MIN, 8, std::vector<uint8_t>(16, 7));
    cases.push_back({"most negative height", minHeight});
    auto manyColours = good;
    putLe32(manyColours.data() + 32, 100000);
    cases.push_back({"colour table past the end", manyColours});
    // Run-length data: a literal run of 5 indices with 2 of them present.
    auto rle = packedBitmap(4, 4, 8, {0, 5, 1, 2});
    putLe32(rle.data() + 16, 1);
    cases.push_back({"run-length data cut in a literal run", rle});
    auto rleTopDown = packedBitmap(4, -4, 8, {4, 9, 0, 1});
    putLe32(rleTopDown.data() + 16, 1);
    cases.push_back({"run-length rows top-down", rleTopDown});
    auto rle4On8 = good;
    putLe32(rle4On8.data() + 16, 2);
    cases.push_back({"RLE4 on 8 bits", rle4On8});
    auto twoBit = good;
    putLe16(twoBit.data() + 14, 2);
    cases.push_back({"2 bits", twoBit});
    // 100000 x 100000 pixels from a few bytes of runs.
    auto rleHuge = packedBitmap(100000, 100000, 8, {0, 1});
    putLe32(rleHuge.data() + 16, 1);
    cases.push_back({"run-length data far too short for its size", rleHuge});
    auto hugeHeaderSize = good;
    putLe32(hugeHeaderSize.data(), 0x7FFFFFF0);
    cases.push_back({"header size past the end", hugeHeaderSize});
    for (const Case& c : cases) {
        EXPECT_FALSE(image.fromDIB(c.bytes.data(), c.bytes.size(), true)) << c.what;
        EXPECT_EQ(image.width, 3) << c.what;
        EXPECT_EQ(image.row(1)[1], 42) << c.what;
    }
}

// Random stretched ramps, with entry 0 blacked in odd cases, and every built-in palette must be
// recognised. A grey table listed out of order, and a table of only 16 entries, must not be.
TEST(Dib, EveryDisplayTableOfOursIsRecognisedAndAShuffledRampIsNot) {
    std::mt19937 random(5);
    auto bytes = [](const ColourTable& t) {
        std::vector<uint8_t> out(1024);
        std::memcpy(out.data(), t.data(), 1024);
        return out;
    };
    for (int i = 0; i < 300; ++i) {
        // low is 0 in every fifth case and 2..251 otherwise. high = low + 1 + random % (255 - low)
        // stays within low + 1..255.
        const int low = i % 5 == 0 ? 0 : 2 + int(random() % 250);
        const int high = low + 1 + int(random() % uint32_t(255 - low));
        ColourTable t = stretchedRamp({low, high, 128}, int(random() % 256), int(random() % 256));
        if (i % 2) t[0] = {0, 0, 0, 0};
        EXPECT_TRUE(isOwnDisplayTable(bytes(t).data(), 256)) << low << " " << high;
    }
    for (int n = 0; n < PaletteCount; ++n)
        EXPECT_TRUE(isOwnDisplayTable(bytes(buildPalette(n)).data(), 256)) << n;
    // The levels another program lists, in its own order.
    ColourTable listed = greyRamp();
    for (int i = 0; i < 256; ++i)
        listed[size_t(i)] = {uint8_t(40 + i % 50 * 3), uint8_t(40 + i % 50 * 3), uint8_t(40 + i % 50 * 3), 0};
    EXPECT_FALSE(isOwnDisplayTable(bytes(listed).data(), 256));
    EXPECT_FALSE(isOwnDisplayTable(bytes(greyRamp()).data(), 16));
}
