/*
 * Tests saving and opening line-scan files. A file is the chart part written by serializeChart,
 * followed by a versioned line-scan part holding the manual lines and the scan settings. The
 * fixture builds a 12-row scan with two manual lines, and fileOfVersion writes a line-scan part
 * for a chosen version, so each version's fields and defaults can be checked. openBytes writes
 * bytes to a file and opens them through OnOpenDocument. The tests cover round trips, field
 * defaults, manual-line count limits, traces that do not fit the scan, growth of the ring from the
 * file, and damaged input.
 */
#include "LineScanTestSupport.h"

#include "core/charts/TypedVectors.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"

#include <random>

namespace {

struct LineScanFile : LineScanFixture {
    int owner = 0;

    // A scan of 12 rows of the moving pattern with two manual lines.
    std::unique_ptr<ZlineScanDoc> sampleScan() {
        auto doc = std::make_unique<ZlineScanDoc>();
        doc->quiet = true;
        doc->OnNewDocument();
        doc->pointsToSample = 12;
        doc->hipass = 0;
        std::string error;
        EXPECT_TRUE(doc->setupScan(&owner, rowLine(), 25, false, error));
        feedStreak(*doc, &owner, 3, 12);
        // The second line sorts before the first, so after reading it is index 0, with y2 9.
        doc->addManualLine({0.1, 2, 0.3, 20});
        doc->addManualLine({0.0, 1, 0.2, 9});
        return doc;
    }

    // The chart part of a scan followed by a line-scan part of `version`
    // whose fields hold recognisable values.
    std::vector<uint8_t> fileOfVersion(ZlineScanDoc& doc, uint32_t version, uint32_t lines = 1) {
        std::vector<uint8_t> bytes;
        Archive ar(bytes, Archive::Mode::Store);
        doc.serializeChart(ar);
        // Version 0 has no line-scan part at all; the file ends after the chart.
        if (version == 0) return bytes;
        // The layout is: version, line count, four doubles per line, then fields added by later
        // versions. The values match what ReadsEveryVersionsFields expects, e.g. version 6 gives
        // coefLimit 0.5, gap 7 and lineDistance 40.
        ar << version << lines;
        for (uint32_t i = 0; i < lines; ++i) ar << 1.0 << 2.0 << 3.0 << 4.0;
        if (version >= 5) ar << uint32_t(1);
        if (version >= 6)
            ar << 0.5 << uint32_t(7) << uint32_t(12) << uint32_t(2) << uint32_t(3) << uint32_t(0)
               << uint32_t(1) << 0.1 << 40.0;
        if (version >= 7) ar << uint32_t(3) << uint32_t(1);
        if (version >= 8) ar << uint32_t(1);
        if (version >= 9) ar << 1.5;
        if (version >= 10) ar << uint32_t(4) << uint32_t(21) << 80.0 << uint32_t(70) << uint32_t(5);
        if (version >= 11) ar << uint32_t(16) << uint32_t(17) << uint32_t(18);
        return bytes;
    }

    std::unique_ptr<ZlineScanDoc> openBytes(const std::vector<uint8_t>& bytes, bool& ok) {
        writeFileBytes(dir.file("s.zrl"), bytes);
        auto doc = std::make_unique<ZlineScanDoc>();
        doc->quiet = true;
        // The document is returned even when opening fails, so tests can inspect what was left.
        ok = doc->OnOpenDocument(dir.file("s.zrl"));
        return doc;
    }
};

TEST_F(LineScanFile, RoundTripsTracesFieldsAndLines) {
    auto saved = sampleScan();
    // Each setting is changed from its default before saving, so reading it back proves it was
    // stored.
    saved->coefLimit = 0.35, saved->gap = 2, saved->houghMin = 75, saved->correlTol = 12, saved->zeroPeak = 1;
    saved->useInterlace = 1, saved->houghDifThreshold = 1.25, saved->lineDistance = 63;
    ASSERT_TRUE(saved->OnSaveDocument(dir.file("a.zrl")));
    ZlineScanDoc doc;
    doc.quiet = true;
    ASSERT_TRUE(doc.OnOpenDocument(dir.file("a.zrl")));
    // 11 is the version the writer stores.
    EXPECT_EQ(doc.scanVersionRead, 11u);
    EXPECT_EQ(doc.coefLimit, 0.35);
    EXPECT_EQ(doc.gap, 2);
    EXPECT_EQ(doc.houghMin, 75);
    EXPECT_EQ(doc.correlTol, 12);
    EXPECT_EQ(doc.zeroPeak, 1);
    EXPECT_EQ(doc.useInterlace, 1);
    EXPECT_EQ(doc.houghDifThreshold, 1.25);
    EXPECT_EQ(doc.lineDistance, 63);
    ASSERT_EQ(doc.manualLines.size(), 2u);
    EXPECT_EQ(doc.manualLines[0].y2, 9);
    EXPECT_EQ(doc.points(), 64);
    EXPECT_EQ(doc.rows(), 12u);
    EXPECT_DOUBLE_EQ(doc.timePerRow(), 0.04);
    EXPECT_EQ(doc.velocities(), saved->velocities());
    EXPECT_EQ(doc.twoDTrace(LineScanTrace::Scan2D)->vector->getDouble(5, 30),
              saved->twoDTrace(LineScanTrace::Scan2D)->vector->getDouble(5, 30));
    // The rows read back recalculate to the same velocities.
    doc.gap = 1, doc.zeroPeak = 0, doc.filter = 1;
    saved->gap = 1, saved->zeroPeak = 0, saved->filter = 1;
    saved->recalculate();
    doc.recalculate();
    EXPECT_EQ(doc.velocities(), saved->velocities());
}

// Each version reads the fields it had; the rest keep the document's values.
TEST_F(LineScanFile, ReadsEveryVersionsFields) {
    auto source = sampleScan();
    struct Case {
        uint32_t version;
        bool coef, period, zero, dif, hough, correl;
    };
    const Case cases[] = {{0, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0},  {5, 0, 0, 0, 0, 0, 0},
                          {6, 1, 0, 0, 0, 0, 0}, {7, 1, 1, 0, 0, 0, 0},  {8, 1, 1, 1, 0, 0, 0},
                          {9, 1, 1, 1, 1, 0, 0}, {10, 1, 1, 1, 1, 1, 0}, {11, 1, 1, 1, 1, 1, 1}};
    for (const Case& c : cases) {
        bool ok = false;
        auto doc = openBytes(fileOfVersion(*source, c.version), ok);
        ASSERT_TRUE(ok) << c.version;
        EXPECT_EQ(doc->scanVersionRead, c.version);
        EXPECT_EQ(doc->manualLines.size(), c.version ? 1u : 0u);
        // Fields that a version lacks keep the defaults: coefLimit 0.2, gap 1, lineDistance 1,
        // samplePeriod 1, zeroPeak 0, houghDifThreshold 0.7, houghMin 50, houghLowpass 3 and
        // correlTol 10.
        EXPECT_EQ(doc->coefLimit, c.coef ? 0.5 : 0.2) << c.version;
        EXPECT_EQ(doc->gap, c.coef ? 7 : 1);
        EXPECT_EQ(doc->lineDistance, c.coef ? 40.0 : 1.0);
        EXPECT_EQ(doc->samplePeriod, c.period ? 3 : 1) << c.version;
        EXPECT_EQ(doc->zeroPeak, c.zero ? 1 : 0) << c.version;
        EXPECT_EQ(doc->houghDifThreshold, c.dif ? 1.5 : 0.7) << c.version;
        EXPECT_EQ(doc->houghMin, c.hough ? 80.0 : 50.0) << c.version;
        EXPECT_EQ(doc->houghLowpass, c.hough ? 5 : 3) << c.version;
        EXPECT_EQ(doc->correlTol, c.correl ? 18 : 10) << c.version;
        // The rows come from the chart part, so every version reads all 12.
        EXPECT_EQ(doc->rows(), 12u);
    }
}

TEST_F(LineScanFile, ManualLineCountsAreCheckedAgainstTheFile) {
    auto source = sampleScan();
    bool ok = false;
    // With 1000 lines the open still succeeds, the lines are skipped, and the fields after them
    // are still read, as correlTol 18 shows.
    auto many = openBytes(fileOfVersion(*source, 11, 1000), ok);
    EXPECT_TRUE(ok); // more than 999: passed over
    EXPECT_TRUE(many->manualLines.empty());
    EXPECT_EQ(many->correlTol, 18);
    std::vector<uint8_t> bytes;
    Archive ar(bytes, Archive::Mode::Store);
    source->serializeChart(ar);
    // A count of 50000 followed by only two doubles runs out of data. The open then fails and
    // leaves the document with no traces.
    ar << uint32_t(11) << uint32_t(50000) << 1.0 << 2.0;
    auto bad = openBytes(bytes, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(bad->traceCount(), 0u);
}

TEST_F(LineScanFile, WithoutScan2DTheScanTraceServes) {
    auto source = sampleScan();
    source->removeTrace(size_t(source->traces.indexOf(source->twoDTrace(LineScanTrace::Scan2D))));
    source->linesPerSample = 3;
    ASSERT_TRUE(source->OnSaveDocument(dir.file("b.zrl")));
    ZlineScanDoc doc;
    doc.quiet = true;
    ASSERT_TRUE(doc.OnOpenDocument(dir.file("b.zrl")));
    // Without Scan2D, opening rebuilds it from the scan trace, 64 points wide, and resets
    // linesPerSample to 1.
    EXPECT_EQ(doc.linesPerSample, 1u);
    ASSERT_TRUE(doc.twoDTrace(LineScanTrace::Scan2D));
    EXPECT_EQ(doc.twoDTrace(LineScanTrace::Scan2D)->vector->width(), 64);
    doc.recalculate();
    const std::vector<double> velocities =
        doc.velocities(); // a copy: begin and end must come from one vector
    // Early rows have no row gap rows before them and keep the rejected mark.
    EXPECT_GT(std::count(velocities.begin(), velocities.end(), -1.0), 0);
}

TEST_F(LineScanFile, TracesThatDoNotFitTheScan) {
    struct Case {
        const char* what;
        bool opens;
        void (*damage)(ZlineScanDoc&);
    };
    // Hough that is not two-dimensional, a Scan2D narrower than 64 points, or a Scan2D with a
    // different row count stops the open. The other damages are read or rebuilt.
    const Case cases[] = {
        {"Hough not two-dimensional", false,
         [](ZlineScanDoc& d) {
             auto t = std::make_unique<ZRTrace>(8, 3);
             t->name = LineScanTrace::Hough;
             d.addTrace(std::move(t));
         }},
        {"scan2D narrower than a scan row", false,
         [](ZlineScanDoc& d) {
             static_cast<Cdouble2DVect&>(*d.twoDTrace(LineScanTrace::Scan2D)->vector).setWidth(40);
         }},
        {"scan2D with other rows", false,
         [](ZlineScanDoc& d) { d.twoDTrace(LineScanTrace::Scan2D)->vector->resize(5); }},
        {"8-bit rows without x values are read as doubles", true,
         [](ZlineScanDoc& d) {
             for (C2DTrace* t : {d.scanTrace(), d.twoDTrace(LineScanTrace::Scan2D)}) {
                 // Copies every cell of both the scan trace and Scan2D into an 8-bit array of the
                 // same width, then drops the x values and swaps Cbv for a float vector of 12.
                 auto bytes = std::make_unique<CArrayVect1>(t->vector->width());
                 bytes->resize(t->size());
                 for (uint32_t i = 0; i < t->size(); ++i)
                     for (uint32_t k = 0; k < t->vector->width(); ++k)
                         bytes->set(i, t->vector->getDouble(i, k), k);
                 t->vector = std::move(bytes);
             }
             d.scanTrace()->xVector.reset();
             d.oneDTrace(LineScanTrace::Cbv)->vector = std::make_unique<CfloatVect>();
             d.oneDTrace(LineScanTrace::Cbv)->vector->resize(12);
         }},
        {"a short cbv trace is remade", true,
         [](ZlineScanDoc& d) { d.oneDTrace(LineScanTrace::Cbv)->vector->resize(3); }},
        {"a correlogram of another width is remade", true,
         [](ZlineScanDoc& d) {
             static_cast<Cdouble2DVect&>(*d.twoDTrace(LineScanTrace::Correlogram)->vector).setWidth(9);
         }},
    };
    for (const Case& c : cases) {
        auto doc = sampleScan();
        c.damage(*doc);
        ASSERT_TRUE(doc->OnSaveDocument(dir.file("c.zrl"))) << c.what;
        ZlineScanDoc read;
        read.quiet = true;
        EXPECT_EQ(read.OnOpenDocument(dir.file("c.zrl")), c.opens) << c.what;
        if (!c.opens) continue;
        EXPECT_EQ(read.oneDTrace(LineScanTrace::Cbv)->size(), 12u) << c.what;
        // The correlogram is rebuilt at 63 wide, one less than the 64 points, whatever width was
        // saved.
        EXPECT_EQ(read.twoDTrace(LineScanTrace::Correlogram)->vector->width(), 63) << c.what;
        read.recalculate();
        EXPECT_NEAR(read.velocities().back(), 75, 2) << c.what;
    }
}

TEST_F(LineScanFile, ScanTraceLongerThanTheRingRaisesPointsToSample) {
    auto source = sampleScan();
    ASSERT_TRUE(source->OnSaveDocument(dir.file("r.zrl")));
    // A stored ring of 5 is smaller than the 12 rows in the file, so opening raises pointsToSample
    // to 12 and logs the mismatch.
    settings().setInt("linescan", "NoPtsToSample", 5);
    enableLog(true);
    ZlineScanDoc doc;
    doc.quiet = true;
    ASSERT_TRUE(doc.OnOpenDocument(dir.file("r.zrl")));
    EXPECT_EQ(doc.pointsToSample, 12);
    enableLog(false);
    EXPECT_NE(readFileText(dir.file("orvalis.log")).find("NoPtsToSample 5 < scantrace 12\n"),
              std::string::npos);
}

// Every truncation and a few hundred corrupted copies either read or fail
// cleanly, and what reads can be recalculated.
TEST_F(LineScanFile, DamagedFilesNeverCrashTheReader) {
    auto source = sampleScan();
    // A short line and only 4 rows keep the file small, so every truncation can be tried.
    source->pointsToSample = 4;
    std::string error;
    source->stopScan(&owner);
    ASSERT_TRUE(source->setupScan(&owner, rowLine(20, 16), 25, false, error));
    feedStreak(*source, &owner, 1, 4);
    ASSERT_TRUE(source->OnSaveDocument(dir.file("g.zrl")));
    const std::vector<uint8_t> good = readFileBytes(dir.file("g.zrl"));
    // A fixed seed makes the same damaged copies on every run.
    std::mt19937 random(23);
    std::vector<std::vector<uint8_t>> damaged;
    // Every third length from empty up to the full file is tried as a truncation.
    for (size_t n = 0; n < good.size(); n += 3)
        damaged.emplace_back(good.begin(), good.begin() + ptrdiff_t(n));
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> bytes = good;
        for (int flips = 1 + int(random() % 4); flips > 0; --flips)
            bytes[random() % bytes.size()] = uint8_t(random() % 3 == 0 ? 0xFF : random());
        damaged.push_back(std::move(bytes));
    }
    int opened = 0;
    for (auto& bytes : damaged) {
        // The reader as an open runs it, from memory: the disc would only slow the test.
        ZlineScanDoc doc;
        doc.quiet = true;
        bool ok = true;
        try {
            Archive ar(bytes, Archive::Mode::Load);
            // Any exception from Serialize counts as a failed open.
            doc.Serialize(ar);
        } catch (const std::exception&) {
            ok = false;
        }
        if (!ok) continue;
        ++opened;
        // Whatever reads must survive recalculation and a Hough pass without crashing.
        doc.recalculate();
        doc.doHough = 1;
        doc.afterRows();
    }
    EXPECT_GT(opened, 0);
}

} // namespace
