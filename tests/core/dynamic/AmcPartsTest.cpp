// The pieces of movement correction: settings, the cost of an offset, the
// descent, the rms map, block matching, region labels and the offsets export.

#include "AmcTestSupport.h"

#include "core/dimensions/CDimList.h"
#include "core/dynamic/Amc.h"
#include "core/dynamic/AmcBlockMatch.h"
#include "core/dynamic/AmcExport.h"
#include "core/dynamic/AmcFast.h"
#include "core/dynamic/AmcRmsMap.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/UserPrompts.h"

#include <gtest/gtest.h>

TEST(AmcSettingsTest, DefaultsRoundTripAndReferenceWindow) {
    TempDir dir;
    SettingsStore store(dir.file("orvalis.ini"));
    AmcSettings loaded;
    loaded.window = 1; // every field is read
    loaded.load(store);
    const AmcSettings defaults;
    EXPECT_EQ(loaded.window, defaults.window);
    EXPECT_EQ(loaded.step, 8);
    EXPECT_EQ(loaded.method, AmcSampling::GridOfPoints);
    EXPECT_TRUE(loaded.autothreshold);

    AmcSettings changed;
    changed.newRgnOld = AmcEngine::Block;
    changed.threshold = 22.5;
    changed.limit = 40;
    changed.factor = 0.9;
    changed.showProgress = false;
    ASSERT_TRUE(changed.save(store));
    EXPECT_EQ(store.getInt("movement", "limit", 0), 40);
    EXPECT_EQ(store.getDouble("movement", "factor", -1), -1) << "factor is never written";
    AmcSettings again;
    again.load(store);
    EXPECT_EQ(again.newRgnOld, AmcEngine::Block);
    EXPECT_EQ(again.threshold, 22.5);
    EXPECT_FALSE(again.showProgress);

    struct Case {
        double ref;
        int width, height;
        ImageRect expected;
    };
    // Each expected rectangle is centred and takes ref percent of each side: 50 on 640 x 480 keeps
    // 320 x 240, from (160, 120) to (480, 360); 33 on 101 x 77 gives 33 wide from 34 to 67, since
    // (101 - 33) / 2 = 34, and 25 high from 26 to 51. A ref of 100 or more gives the whole image,
    // and a negative one shrinks the window to one central pixel.
    const Case cases[] = {{50, 640, 480, {160, 120, 480, 360}},
                          {33, 101, 77, {34, 26, 67, 51}},
                          {100, 64, 48, {0, 0, 64, 48}},
                          {250, 64, 48, {0, 0, 64, 48}},
                          {-5, 64, 48, {31, 23, 32, 24}}};
    for (const Case& c : cases) {
        AmcSettings s;
        s.ref = c.ref;
        EXPECT_EQ(s.referenceRect(c.width, c.height), c.expected) << c.ref;
    }
}

TEST(AmcFastTest, CostCountsOnlyRegionsInsideTheFrame) {
    TexturedWorld world(80, 60, 2);
    CZRimage base, frame;
    world.cut(base, 8, 6, 64, 48);
    world.cut(frame, 11, 4, 64, 48); // frame pixel p shows base pixel p + (3, -2)
    // Regions are left, top, right, bottom in frame pixels, and the last field is the frame the
    // region belongs to.
    const std::vector<AmcRegion> regions = {{16, 12, 48, 36, 0}, {0, 0, 8, 8, 0}};
    const AmcLevel level{base, frame, regions, 1};
    uint32_t flags = 0;
    EXPECT_EQ(amcCost(level, 3, -2, flags), 0.0) << "the small corner region does not fit and is left out";
    EXPECT_EQ(flags, 0u);
    EXPECT_GT(amcCost(level, 0, 0, flags), 0.0);
    // No region fits: the worst cost and the flag.
    EXPECT_EQ(amcCost(level, 20, 0, flags), AmcWorstCost);
    // The expected results fit a region shifted by minus the offset. At (20, 0) the centre region
    // would span x -4 to 28 and the corner one -20 to -12, so neither lies in the 64-wide frame.
    EXPECT_EQ(flags, AmcFailure::NoRects);
    // The exhaustive search keeps to offsets at which every region fits:
    // with the corner region only x <= 0.
    int x = 9, y = 9;
    flags = 0;
    // amcExhaustive writes its best offset back through x and y and returns that offset's cost.
    // The corner region bars every x above 0, so x stops at 0 while y still reaches the true -2.
    EXPECT_EQ(amcExhaustive(level, x, y, flags), amcCost(level, 0, -2, flags));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, -2));
    EXPECT_EQ(flags, 0u);

    // The descent walks from a nearby start to the exact offset; the
    // exhaustive search finds it from anywhere.
    for (auto [sx, sy] : {std::pair{0, 0}, std::pair{6, 2}, std::pair{-1, -5}}) {
        // The start and the flags are reset on each pass, so one case cannot leak into the next.
        x = sx;
        y = sy;
        flags = 0;
        EXPECT_EQ(amcDescend(level, x, y, flags), 0.0);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(3, -2));
    }
    // With only the centre region the true offset (3, -2) is allowed again, and the exhaustive
    // search reaches cost 0 there.
    const std::vector<AmcRegion> centre(regions.begin(), regions.begin() + 1);
    x = y = 0;
    EXPECT_EQ(amcExhaustive({base, frame, centre, 1}, x, y, flags), 0.0);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(3, -2));
}

TEST(AmcFastTest, BinnedLevelsCapEachDifferenceAndTheDescentReportsThePlainFit) {
    TexturedWorld world(80, 60, 5);
    CZRimage base, frame;
    world.cut(base, 8, 6, 64, 48);
    world.cut(frame, 10, 7, 64, 48); // true offset (2, 1)
    // A dark cell that moved into the frame: 6 x 6 pixels of 0.
    for (int y = 20; y < 26; ++y)
        for (int x = 30; x < 36; ++x) frame.row(y)[x] = 0;
    // The region holds 48 x 32 = 1536 pixels, which is the divisor of the expected mean below.
    const std::vector<AmcRegion> regions = {{8, 8, 56, 40, 0}};
    uint32_t flags = 0;
    // This is the unclipped cost at the true offset, which each clipped case is compared with.
    const double plain = amcCost({base, frame, regions, 1}, 2, 1, flags);
    // Only the cell differs at the true offset: the cost is its share, each
    // difference capped at the clip.
    for (int clip : {0, 4, 12, 255}) {
        SCOPED_TRACE(clip);
        uint64_t sum = 0;
        for (int y = 20; y < 26; ++y)
            for (int x = 30; x < 36; ++x) {
                // At offset (2, 1) frame pixel (x, y) is compared with base pixel (x + 2, y + 1).
                // The cell's pixels are 0, so each difference is just that base value.
                const int d = base.row(y + 1)[x + 2];
                // Clips of 0 and 255 both mean no cap, which is why those two cases must equal the
                // plain cost.
                const int c = clip > 0 && clip < 255 ? std::min(d, clip) : d;
                sum += uint64_t(c * c);
            }
        const double expected = double(sum) / (48.0 * 32.0);
        EXPECT_DOUBLE_EQ(amcCost({base, frame, regions, 1, clip}, 2, 1, flags), expected);
        if (clip == 0 || clip == 255) {
            EXPECT_DOUBLE_EQ(expected, plain);
        }
        // The descent starts from (0, 0) for every clip and must still reach (2, 1).
        int x = 0, y = 0;
        EXPECT_DOUBLE_EQ(amcDescend({base, frame, regions, 1, clip}, x, y, flags), plain)
            << "the threshold is set for the plain fit";
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(2, 1));
    }
    // flags builds up over all the calls above, so 0 here means none of them flagged a failure.
    EXPECT_EQ(flags, 0u);
}

TEST(AmcFastTest, NoiseLevelOfSmoothAndTexturedPictures) {
    // Smooth shading with Gaussian noise of known deviation; the estimate
    // ignores the shading.
    std::mt19937 random(3);
    // The allowed error grows with sigma: 0.6 grey levels for sigma 0, and 0.15 * 8 + 0.6 = 1.8
    // for sigma 8.
    for (double sigma : {0.0, 2.0, 4.0, 8.0}) {
        SCOPED_TRACE(sigma);
        // std::normal_distribution needs a positive deviation, so sigma 0 builds it with 1 and
        // never draws from it.
        std::normal_distribution<double> noise(0, sigma > 0 ? sigma : 1);
        CZRimage image;
        ASSERT_TRUE(image.resizedata(200, 150, 1));
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                const double v = 60 + 0.5 * x + 0.3 * y + (sigma > 0 ? noise(random) : 0);
                image.row(y)[x] = uint8_t(std::clamp(std::lround(v), 0l, 255l));
            }
        // Rounding to whole grey levels adds about half a level.
        EXPECT_NEAR(amcNoiseLevel(image), sigma, 0.15 * sigma + 0.6);
    }
    // A run's base: every level caps, at least at 8 grey levels.
    AmcSettings s;
    // amcPrepareBase works on the settings' base in place and fills clips with one value per
    // level, and all four are checked here.
    TexturedWorld(200, 150, 6).cut(s.base, 0, 0, 200, 150);
    ASSERT_TRUE(amcPrepareBase(s));
    for (int i = 0; i < 4; ++i) EXPECT_GE(s.clips[i], 8) << i;
}

TEST(AmcFastTest, AFrameWhoseRegionsNeverFitFailsWithNoRects) {
    TexturedWorld world(80, 60, 3);
    AmcSettings s;
    world.cut(s.base, 8, 6, 64, 48);
    ASSERT_TRUE(amcBuildPyramid(s.base, s.basePyramid));
    s.regions = {{0, 0, 64, 48, 0}}; // fits only at (0, 0)
    // 225 is the square of 15.
    s.thresholdsq = 225;
    s.dx = 16; // the last offset: the descent starts where nothing fits
    CZRimage frame;
    TexturedWorld(80, 60, 4).cut(frame, 8, 6, 64, 48); // and nothing matches
    // xOrigin is set to a value no result would give, so the check below proves amcFastAlign wrote
    // it.
    frame.xOrigin = 99;
    EXPECT_FALSE(amcFastAlign(s, frame, 1, nullptr));
    EXPECT_EQ(s.failFlags, AmcFailure::NoRects);
    EXPECT_EQ(frame.xOrigin, s.base.xOrigin + 16) << "a failed frame keeps the last offset";
}

TEST(AmcFastTest, BinningAveragesTwoByTwoBlocks) {
    CZRimage flat(9, 7, 0, FieldMode::Frame, ColourSet::Grey), half;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) flat.row(y)[x] = 77;
    // 9 x 7 halves to 4 x 3: the odd last column and row have no partner and are dropped.
    ASSERT_TRUE(amcBin2x2(half, flat));
    EXPECT_EQ(half.width, 4);
    EXPECT_EQ(half.height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(half.row(y)[x], 77);
    // Stripes one pixel wide vanish instead of aliasing into a pattern.
    CZRimage stripes(16, 8, 0, FieldMode::Frame, ColourSet::Grey);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) stripes.row(y)[x] = x % 2 ? 200 : 100;
    // Each 2 x 2 block holds two 100s and two 200s, which average to 150.
    ASSERT_TRUE(amcBin2x2(half, stripes));
    for (int x = 1; x < 7; ++x) EXPECT_EQ(half.row(2)[x], 150);
    CZRimage tiny(1, 1, 0, FieldMode::Frame, ColourSet::Grey);
    // A 1 x 1 image holds no whole 2 x 2 block, and binning reports failure.
    EXPECT_FALSE(amcBin2x2(half, tiny));
}

TEST(AmcRmsMapTest, SizeAndNoMovementPoint) {
    struct Case {
        int width, height, mapWidth, mapHeight;
    };
    // The map comes out somewhat under half size (30 x 18 gives 14 x 8). A 3 x 3 image yields an
    // empty map that still counts as success.
    for (const Case& c : {Case{64, 48, 32, 24}, Case{30, 18, 14, 8}, Case{3, 3, 0, 0}}) {
        TexturedWorld world(c.width + 10, c.height + 10, 4);
        CZRimage a, map;
        world.cut(a, 0, 0, c.width, c.height);
        AmcRmsFigures figures;
        ASSERT_TRUE(amcRmsMap(a, a, map, figures));
        EXPECT_EQ(map.width, c.mapWidth);
        EXPECT_EQ(map.height, c.mapHeight);
        if (c.mapWidth == 0) continue;
        // Row height / 4 and column width / 4 give the map's no-movement point, e.g. (16, 12) in
        // the 32 x 24 map.
        EXPECT_EQ(map.row(c.height / 4)[c.width / 4], 0) << "an image against itself fits unmoved";
        EXPECT_EQ(figures.minimum, 0);
        EXPECT_GT(figures.average, 0);
        EXPECT_GE(figures.maximum, figures.average);
    }
    // B moved right by 2 and down by 1: the best fit moves the same way.
    TexturedWorld world(80, 60, 5);
    CZRimage a, b, map;
    world.cut(a, 4, 4, 64, 48);
    world.cut(b, 2, 3, 64, 48);
    AmcRmsFigures figures;
    ASSERT_TRUE(amcRmsMap(a, b, map, figures));
    // b is cut 2 pixels left of and 1 above a, so its zero entry sits at (14, 11), that many steps
    // from the no-movement point (16, 12).
    EXPECT_EQ(map.row(12 - 1)[16 - 2], 0);
}

TEST(AmcBlockMatchTest, SamplingPatternsFindTheShiftAndStayInsideTheFrame) {
    TexturedWorld world(120, 100, 6);
    CZRimage base, frame;
    world.cut(base, 20, 20, 64, 48);
    world.cut(frame, 23, 18, 64, 48); // base p = frame p + (-3, 2)
    struct Case {
        int method, step;
        double window, range;
    };
    // The last two ask for a window and range that reach past the frame.
    const Case cases[] = {{AmcSampling::GridOfPoints, 4, 50, 10}, {AmcSampling::GridOfLines, 4, 50, 10},
                          {AmcSampling::RandomPoints, 4, 50, 10}, {AmcSampling::GridOfPoints, 1, 50, 10},
                          {AmcSampling::GridOfPoints, 2, 90, 40}, {AmcSampling::RandomPoints, 2, 100, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + " step " + std::to_string(c.step) + " window " +
                     std::to_string(c.window));
        AmcSettings s;
        s.method = c.method;
        s.step = c.step;
        s.window = c.window;
        s.range = c.range;
        const AmcBlockMatcher matcher(s, 64, 48);
        // sx and sy start at 99, so a match that writes nothing would show up.
        int sx = 99, sy = 99;
        ASSERT_TRUE(matcher.match(base, frame, sx, sy));
        // A 100 percent window fills the frame and leaves no room to shift, so only (0, 0) is
        // possible.
        if (c.window < 100) {
            EXPECT_EQ(sx, -3);
            EXPECT_EQ(sy, 2);
        } else {
            EXPECT_EQ(std::make_pair(sx, sy), std::make_pair(0, 0)) << "a whole-frame window cannot move";
        }
    }
    // The random points repeat for the same step and window, and change with them.
    AmcSettings s;
    s.method = AmcSampling::RandomPoints;
    const AmcBlockMatcher a(s, 64, 48), b(s, 64, 48);
    EXPECT_EQ(a.points(), b.points());
    // 32 * 24 / 64 = 12 points, as many as a grid at the default step of 8 would put in a 32 x 24
    // window.
    EXPECT_EQ(a.points().size(), size_t(32 * 24 / 64));
    s.step = 4;
    // Changing only the step from its default changes the random pattern.
    EXPECT_NE(AmcBlockMatcher(s, 64, 48).points(), a.points());
    for (auto [x, y] : a.points()) {
        EXPECT_TRUE(x >= 0 && x < a.windowWidth());
        EXPECT_TRUE(y >= 0 && y < a.windowHeight());
    }
}

TEST(AmcRegionsTest, LabelsMustNameFramesOfTheRange) {
    CDimList list;
    auto add = [&](int x0, int y0, int x1, int y1, const std::string& label) {
        const int i = list.Add({x0, y0}, CDimList::KindRect);
        list.at(i)->AddPoint({x1, y1});
        list.at(i)->label = label;
    };
    // Corners may be given in any order: (40, 30) and (8, 16) come back as left 8, top 16, right
    // 40, bottom 30.
    add(40, 30, 8, 16, "2");
    // The leading space in the label is accepted, and this rectangle, which reaches past 64, is
    // still kept.
    add(0, 0, 64, 64, " 5");
    std::vector<AmcRegion> regions;
    std::string error;
    ASSERT_TRUE(amcRegionsFromList(list, 0, 10, regions, error)) << error;
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0], (AmcRegion{8, 16, 40, 30, 2}));
    EXPECT_EQ(regions[1].frame, 5);
    // With the range 0 to 10, "10" lies outside it. Negative, fractional, non-numeric and empty
    // labels are refused the same way, and each failure also empties regions.
    for (const char* bad : {"abc", "10", "-1", "2.5", ""}) {
        add(0, 0, 8, 8, bad);
        EXPECT_FALSE(amcRegionsFromList(list, 0, 10, regions, error)) << bad;
        EXPECT_NE(error.find("does not name an image"), std::string::npos);
        EXPECT_TRUE(regions.empty());
        // The bad rectangle is removed, so each pass adds only one bad label to the two good ones.
        list.RemoveAt(list.GetCount() - 1);
    }
}

TEST(AmcExportTest, OffsetsInCalibratedUnitsReplaceTheFile) {
    TempDir dir;
    ShakenMovie shaken(64, 48, {{0, 0}, {1, 0}, {2, 1}, {3, 1}});
    shaken.movie.fileName = "clip.mve";
    // As the file's rows show, setOffsets(7, -3, 1, 3) gives frames 1 and 2 the offset and leaves
    // frame 3 at 0.
    shaken.movie.setOffsets(7, -3, 1, 3);
    const std::string path = dir.file("offsets.txt");
    writeFileText(path, "old contents\n");
    // The range 1 to -1 runs from frame 1 to the last frame. x is scaled by 0.123456789 (7 *
    // 0.123456789 = 0.864197523, printed 0.86419752) and y by 2 (-3 * 2 = -6). The old text must
    // be replaced, not appended to.
    ASSERT_TRUE(amcExportOffsets(shaken.movie, path, 1, -1, 0.123456789, 2.0));
    EXPECT_EQ(readFileText(path), "file=clip.mve\n"
                                  "image, offsetx, offsety\n"
                                  "00001,   0.86419752,           -6\n"
                                  "00002,   0.86419752,           -6\n"
                                  "00003,            0,            0\n");
    // A path inside a folder that does not exist cannot be written, and the export returns false.
    EXPECT_FALSE(amcExportOffsets(shaken.movie, dir.file("missing/offsets.txt"), 0, -1, 1, 1));
    // The proposed name is the movie's file name with "-offsets.txt" appended.
    EXPECT_EQ(amcExportProposedName(shaken.movie), "clip.mve-offsets.txt");
}
