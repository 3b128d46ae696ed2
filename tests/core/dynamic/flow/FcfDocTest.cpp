// The FCF document: the map from flux, conc and mask, the results row, the
// automatic threshold, and the ".zrfcf"/".zrrawfcf" pair written, read, read
// as an old file, and refused when damaged.

#include "FlowTestSupport.h"

#include "core/db/CResultDoc.h"

#include <cstring>

namespace {
struct FcfDocFixture : FlowFixture {
    std::unique_ptr<fcfdoc> doc(FcfMaps maps) {
        auto d = std::make_unique<fcfdoc>();
        d->setAppState(&state);
        d->quiet = true;
        d->OnNewDocument();
        EXPECT_TRUE(d->setMaps(std::move(maps), 0, 0));
        return d;
    }
    // Left half flows (rms 10, flux 6, conc 3), right half is still (rms 1); conc 0 in column 0.
    static FcfMaps halves() {
        return makeMaps(
            8, 4, [](int x, int) { return x < 4 ? 6.0 : 1.0; },
            [](int x, int) { return x == 0 ? 0.0 : (x < 4 ? 3.0 : 2.0); },
            [](int x, int) { return x < 4 ? 10.0 : 1.0; });
    }
};
} // namespace

TEST_F(FcfDocFixture, MapPassesTheMaskAndNeverDividesByZero) {
    auto d = doc(halves());
    d->threshold = 5;
    d->recalculate();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const double v = d->fcfMap[size_t(y * 8 + x)];
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_EQ(v, x == 0 ? 0.0 : (x < 4 ? 2.0 : 0.0)) << x << "," << y;
        }
    const FcfResults r = d->results();
    EXPECT_DOUBLE_EQ(r.fcdPercent, 100.0 * 3 / 8);
    EXPECT_DOUBLE_EQ(r.fcf, 2.0 * 3 / 8);
    EXPECT_DOUBLE_EQ(r.rmsArea, 50.0);
    EXPECT_DOUBLE_EQ(r.rmsAverage, 5.5);
    EXPECT_DOUBLE_EQ(r.area, 32.0);

    d->threshold = 1e9; // above every mask value
    d->recalculate();
    EXPECT_EQ(d->results().fcdPercent, 0);

    d->threshold = 0.5;
    d->setMaskChoice(FcfMaskChoice::Conc); // conc 2 passes on the right now
    EXPECT_EQ(d->fcfMap[5], 0.5);
}

TEST_F(FcfDocFixture, ResultsCoverTheRoiInCalibratedUnits) {
    auto d = doc(halves());
    d->threshold = 5;
    d->calibrated = 1;
    d->xScale = 0.5;
    d->yScale = 2;
    d->userUnits = "um";
    d->roi = {2, 1, 6, 3}; // 4 x 2: two flowing columns, two still ones
    d->recalculate();
    const FcfResults r = d->results();
    EXPECT_DOUBLE_EQ(r.width, 2.0);
    EXPECT_DOUBLE_EQ(r.height, 4.0);
    EXPECT_DOUBLE_EQ(r.area, 8.0);
    EXPECT_DOUBLE_EQ(r.fcdPercent, 50.0);
    EXPECT_DOUBLE_EQ(r.flux, 3.5);

    CResultDoc table;
    ASSERT_TRUE(d->appendResults(table));
    ASSERT_EQ(table.columns.size(), 12u);
    const char* titles[] = {"filename", "units", "width", "height",    "area",    "FCF",
                            "FCD (%)",  "flux",  "conc",  "threshold", "rms av.", "rms area"};
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(table.columns[i]->title, titles[i]);
    EXPECT_EQ(table.rowCount, 1);
    EXPECT_EQ(table.cellText(0, 6), "   50.00");
}

TEST_F(FcfDocFixture, DisplayModesRenderTheChosenMapWithTheGain) {
    auto d = doc(halves());
    d->threshold = 5;
    d->gain = 10;
    d->recalculate();
    struct Case {
        FcfDisplay mode;
        int left, right; // pixel (1, 0) and (7, 0)
    } cases[] = {{FcfDisplay::Fcf, 20, 0},
                 {FcfDisplay::Flux, 60, 10},
                 {FcfDisplay::Mask, 100, 10},
                 {FcfDisplay::Conc, 30, 20}};
    for (const Case& c : cases) {
        d->setDisplay(c.mode);
        EXPECT_EQ(d->image->row(0)[1], c.left) << int(c.mode);
        EXPECT_EQ(d->image->row(0)[7], c.right) << int(c.mode);
    }
    d->gain = 100; // 10 * 100 clips at 255
    d->setDisplay(FcfDisplay::Mask);
    EXPECT_EQ(d->image->row(0)[1], 255);
}

TEST_F(FcfDocFixture, AutoThresholdSitsAboveTheStillBackground) {
    // Mostly still pixels with rms spread around 2, a few flowing at 20.
    auto d = doc(makeMaps(
        40, 40, [](int, int) { return 1.0; }, [](int, int) { return 1.0; },
        [](int x, int y) { return x < 4 ? 20.0 : 1.5 + (x + y) % 3 * 0.5; }));
    d->gain = 10;
    d->autoThreshold = 1;
    d->recalculate();
    EXPECT_GT(d->threshold, 2.5);
    EXPECT_LT(d->threshold, 20.0);
    EXPECT_DOUBLE_EQ(d->results().fcdPercent, 10.0);

    std::vector<long> h(256, 0);
    h[50] = 1000;
    h[48] = h[52] = 400;
    const HistogramPeak p = histogramPeak(h);
    EXPECT_EQ(p.peak, 50);
    EXPECT_EQ(p.lower, 45);
}

TEST_F(FcfDocFixture, FilesRoundTripAndOldFilesUseConcAsMask) {
    auto d = doc(halves());
    d->threshold = 5;
    d->gain = 7;
    d->roi = {1, 1, 7, 3};
    d->recalculate();
    const std::string path = dir.file("block.zrfcf");
    ASSERT_TRUE(d->OnSaveDocument(path));
    EXPECT_EQ(std::filesystem::file_size(fcfdoc::rawPath(path)), 3u * 32 * sizeof(double));

    fcfdoc back;
    back.setAppState(&state);
    back.quiet = true;
    ASSERT_TRUE(back.OnOpenDocument(path));
    EXPECT_EQ(back.versionRead, 1001);
    EXPECT_EQ(back.threshold, 5);
    EXPECT_EQ(back.gain, 7);
    EXPECT_EQ(back.roi, d->roi);
    EXPECT_EQ(back.maps.rms, d->maps.rms);
    EXPECT_EQ(back.maps.flux, d->maps.flux);
    EXPECT_EQ(back.fcfMap, d->fcfMap);

    // The same record as version 1000 with two maps: the conc map is the mask.
    std::vector<uint8_t> bytes = readFileBytes(path);
    const size_t version = bytes.size() - 28; // version, threshold, gain, width, height
    ASSERT_EQ(bytes[version], 0xE9);          // 1001
    bytes[version] = 0xE8;                    // 1000
    const std::string old = dir.file("old.zrfcf");
    writeFileBytes(old, bytes);
    std::vector<uint8_t> raw = readFileBytes(fcfdoc::rawPath(path));
    raw.resize(2 * 32 * sizeof(double));
    writeFileBytes(fcfdoc::rawPath(old), raw);
    fcfdoc oldDoc;
    oldDoc.setAppState(&state);
    oldDoc.quiet = true;
    ASSERT_TRUE(oldDoc.OnOpenDocument(old));
    EXPECT_EQ(oldDoc.oldFile, 1);
    EXPECT_EQ(&oldDoc.maskMap(), &oldDoc.maps.conc);
    oldDoc.threshold = 1.5;
    oldDoc.recalculate();
    EXPECT_EQ(oldDoc.fcfMap[7], 0.5); // conc 2 passes where rms 1 would not
    // Saved again it stays an old file: a zero rms map must not become its mask.
    const std::string again = dir.file("again.zrfcf");
    ASSERT_TRUE(oldDoc.OnSaveDocument(again));
    EXPECT_EQ(std::filesystem::file_size(fcfdoc::rawPath(again)), 2u * 32 * sizeof(double));
}

TEST_F(FcfDocFixture, DamagedFilesFailTheOpenCleanly) {
    auto d = doc(halves());
    d->recalculate();
    const std::string path = dir.file("good.zrfcf");
    ASSERT_TRUE(d->OnSaveDocument(path));
    const std::vector<uint8_t> record = readFileBytes(path);
    const std::vector<uint8_t> raw = readFileBytes(fcfdoc::rawPath(path));

    const std::string bad = dir.file("bad.zrfcf");
    auto opens = [&] {
        fcfdoc probe;
        probe.setAppState(&state);
        probe.quiet = true;
        const bool ok = probe.OnOpenDocument(bad);
        if (!ok) {
            EXPECT_EQ(probe.maps.width, 0);
        }
        return ok;
    };
    // Every cut of the record fails; the raw maps beside it are good.
    writeFileBytes(fcfdoc::rawPath(bad), raw);
    for (size_t cut = 0; cut < record.size(); cut += 1 + cut / 16) {
        writeFileBytes(bad, std::vector<uint8_t>(record.begin(), record.begin() + long(cut)));
        EXPECT_FALSE(opens()) << "record cut at " << cut;
    }
    // A raw file too short for the maps fails; a missing one leaves them zero.
    writeFileBytes(bad, record);
    for (size_t cut : {size_t(0), size_t(8), raw.size() / 2, raw.size() - 1}) {
        writeFileBytes(fcfdoc::rawPath(bad), std::vector<uint8_t>(raw.begin(), raw.begin() + long(cut)));
        EXPECT_FALSE(opens()) << "raw cut at " << cut;
    }
    std::filesystem::remove(fcfdoc::rawPath(bad));
    EXPECT_TRUE(opens());

    // Versions outside 1000..1999 and sizes beyond any canvas are refused.
    struct Patch {
        int32_t version, width, height;
    } patches[] = {{999, 8, 4}, {2000, 8, 4}, {1001, -1, 4}, {1001, 1 << 20, 1 << 20}};
    const size_t tail = record.size() - 4 * 3 - 16; // version, two doubles, width, height
    for (const Patch& p : patches) {
        std::vector<uint8_t> bytes = record;
        std::memcpy(bytes.data() + tail, &p.version, 4);
        std::memcpy(bytes.data() + tail + 20, &p.width, 4);
        std::memcpy(bytes.data() + tail + 24, &p.height, 4);
        writeFileBytes(bad, bytes);
        writeFileBytes(fcfdoc::rawPath(bad), raw);
        EXPECT_FALSE(opens()) << p.version << " " << p.width << "x" << p.height;
    }
}
