// orvalis-cli info and convert on picture files.

#include "core/image/CZRimage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {
// Every byte of each row up to rowBytes is added, so a colour picture counts all three channels.
// This is the value the CLI reports as pixelSum.
uint64_t byteSum(const CZRimage& image) {
    uint64_t sum = 0;
    for (int y = 0; y < image.height; ++y)
        for (int b = 0; b < image.rowBytes; ++b) sum += image.row(y)[b];
    return sum;
}

// A first-field picture of 7 x 6 frame lines with an origin.
void makeTestPicture(CZRimage& image, int colourSet) {
    image.colourSet = colourSet;
    image.fieldMode = FieldMode::FirstField;
    image.frameNumber = 31;
    // The third argument is 3 for colour and 1 otherwise. ASSERT_TRUE only returns from this
    // helper, so the calling test carries on even after a failed resize.
    ASSERT_TRUE(image.resizedata(7, 3, colourSet == ColourSet::Colour ? 3 : 1));
    image.xOrigin = 4;
    image.yOrigin = 2;
    for (int y = 0; y < image.height; ++y)
        for (int b = 0; b < image.rowBytes; ++b) image.row(y)[b] = uint8_t(200 + y * 5 + b);
}
} // namespace

TEST(PictureCli, InfoDescribesEachFormat) {
    TempDir home;
    CZRimage colour;
    makeTestPicture(colour, ColourSet::Colour);
    ASSERT_TRUE(colour.save(home.file("c.zrg")));
    ASSERT_TRUE(colour.save(home.file("c.bmp")));
    RunResult r = runCli({"info", home.file("c.zrg")}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The whole object is compared, so any extra or missing key fails the test.
    nlohmann::json expected = {{"kind", "picture"}, {"format", "zrg"},
                               {"width", 7},        {"height", 3},
                               {"colourSet", 1},    {"frameNumber", 31},
                               {"fieldMode", 1},    {"xOrigin", 4},
                               {"yOrigin", 2},      {"pixelSum", byteSum(colour)}};
    EXPECT_EQ(r.json(), expected);

    // A bitmap holds no frame information; a colour one stays in colour.
    r = runCli({"info", home.file("c.bmp")}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // update() replaces only the listed keys. A bitmap reads back with zero frame number, field
    // mode and origin, but keeps its size, colour set and sum.
    expected.update(
        {{"format", "bmp"}, {"frameNumber", 0}, {"fieldMode", 0}, {"xOrigin", 0}, {"yOrigin", 0}});
    EXPECT_EQ(r.json(), expected);

    CZRimage grey;
    makeTestPicture(grey, ColourSet::Grey);
    ASSERT_TRUE(grey.save(home.file("g.tif")));
    r = runCli({"info", home.file("g.tif")}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.json()["format"], "tif");
    EXPECT_EQ(r.json()["colourSet"], 0);
    EXPECT_EQ(r.json()["pixelSum"], byteSum(grey));
}

// A grey picture goes through zrg, bmp, tif and back to zrg, and must come back with the same size
// and byte sum.
TEST(PictureCli, ConvertGoesBetweenFormatsByExtension) {
    TempDir home;
    CZRimage grey;
    makeTestPicture(grey, ColourSet::Grey);
    ASSERT_TRUE(grey.save(home.file("g.zrg")));
    RunResult r = runCli({"convert", home.file("g.zrg"), home.file("g.bmp")}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.json()["format"], "bmp");
    r = runCli({"convert", home.file("g.bmp"), home.file("g.tif")}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = runCli({"convert", home.file("g.tif"), home.file("back.zrg")}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    CZRimage back;
    ASSERT_TRUE(back.load(home.file("back.zrg")));
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(byteSum(back), byteSum(grey));
}

TEST(PictureCli, BadPicturesAndTargetsAreInputErrors) {
    TempDir home;
    writeFileText(home.file("broken.zrg"), "no picture here");
    CZRimage grey;
    makeTestPicture(grey, ColourSet::Grey);
    ASSERT_TRUE(grey.save(home.file("g.zrg")));
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    // A broken picture, a missing one and a .png target are input errors (exit 1). Leaving out the
    // target is a usage error (exit 2).
    for (const Case& c : {Case{{"info", home.file("broken.zrg")}, 1},
                          Case{{"convert", home.file("broken.zrg"), home.file("x.bmp")}, 1},
                          Case{{"convert", home.file("missing.zrg"), home.file("x.bmp")}, 1},
                          Case{{"convert", home.file("g.zrg"), home.file("x.png")}, 1},
                          Case{{"convert", home.file("g.zrg")}, 2}}) {
        RunResult r = runCli(c.args, home.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << testing::PrintToString(c.args) << r.err;
        // A failed run must print nothing on standard output.
        EXPECT_TRUE(r.out.empty());
    }
}
