/*
 * Round-trips chart files through CReviewDoc's save and open. sampleChart builds a document with a
 * four-sample trace, a two-dimensional trace, a text marker, an image marker and a chart value,
 * and expectSample checks that each comes back. Other tests write archives by hand with Archive to
 * cover files without the leading magic, traces kept in one collection object, an early marker
 * part and counts that run past the end of the file. Saved bytes are also truncated and corrupted,
 * and a failed open must leave the document with no traces or markers.
 */
#include "ChartTestSupport.h"

#include "core/charts/ChartDocuments.h"

#include <random>

namespace {

struct ChartFile : ChartFixture {
    // A chart of a float trace, a two-dimensional trace and two markers.
    std::unique_ptr<ZchartDoc> sampleChart() {
        auto doc = std::make_unique<CReviewDoc>();
        doc->quiet = true;
        doc->OnNewDocument();
        auto flow = std::make_unique<ZRTrace>(7, 4);
        // The samples are 0, 0.5, 1.0 and 1.5, and expectSample reads 1.5 back from index 3.
        for (uint32_t i = 0; i < 4; ++i) flow->vector->set(i, 0.5 * i);
        flow->name = "flow";
        flow->yUnits = "mm/s";
        flow->xUnits = "s";
        flow->xStep = 0.04;
        doc->addTrace(std::move(flow));
        auto scan = std::make_unique<C2DTrace>();
        scan->vector = std::make_unique<CArrayVect1>(3);
        scan->vector->resize(2);
        // Only cell (1, 2) is set, to 200. The reader must restore the width of 3, this cell and
        // p1.
        scan->vector->set(1, 200, 2);
        scan->p1 = 255.0;
        scan->name = "scan2D";
        doc->addTrace(std::move(scan));
        doc->insertMarker(0.08, "cuff on", "arm");
        auto image = std::make_unique<CImageMarker>();
        image->position = 0.12;
        image->imageFileName = "IMG0001.cs1";
        // The image marker goes straight into markers and follows the text marker at 0.08 by its
        // position of 0.12.
        doc->markers.insert(std::move(image));
        doc->chartValue = 2.5;
        return doc;
    }

    std::unique_ptr<ZchartDoc> open(const std::string& path) {
        auto doc = std::make_unique<CReviewDoc>();
        doc->quiet = true;
        doc->OnOpenDocument(path);
        return doc;
    }

    void expectSample(const ZchartDoc& doc) {
        ASSERT_EQ(doc.traceCount(), 2u);
        const ZRTrace& flow = *doc.trace(0);
        EXPECT_EQ(flow.name, "flow");
        EXPECT_EQ(flow.yUnits, "mm/s");
        EXPECT_EQ(flow.xStep, 0.04);
        ASSERT_EQ(flow.size(), 4u);
        EXPECT_EQ(flow.vector->getDouble(3), 1.5);
        const auto* scan = dynamic_cast<const C2DTrace*>(doc.trace(1));
        ASSERT_TRUE(scan);
        EXPECT_EQ(scan->vector->width(), 3);
        EXPECT_EQ(scan->vector->getDouble(1, 2), 200);
        EXPECT_EQ(scan->p1, 255.0);
        ASSERT_EQ(doc.markers.size(), 2u);
        EXPECT_EQ(doc.markers.at(0)->text, "cuff on");
        EXPECT_EQ(doc.markers.at(0)->label, "arm");
        EXPECT_EQ(doc.markers.at(1)->imageFile(), "IMG0001.cs1");
        EXPECT_EQ(doc.chartValue, 2.5);
    }
};

TEST_F(ChartFile, SavesWithMagicAndVersionAndReadsBack) {
    auto doc = sampleChart();
    ASSERT_TRUE(doc->OnSaveDocument(dir.file("c.zr1")));
    std::vector<uint8_t> bytes = readFileBytes(dir.file("c.zr1"));
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{0x5A, 0x5A, 0, 0, 32, 0, 2, 0})); // magic, version, 2 traces
    auto back = open(dir.file("c.zr1"));
    EXPECT_TRUE(back->hadMagic);
    expectSample(*back);
}

TEST_F(ChartFile, AFileWithoutMagicReadsTheSame) {
    ASSERT_TRUE(sampleChart()->OnSaveDocument(dir.file("c.zr1")));
    std::vector<uint8_t> bytes = readFileBytes(dir.file("c.zr1"));
    // Dropping the first six bytes removes the magic and version, so the file begins at the trace
    // count. The reader still reports version 32.
    writeFileBytes(dir.file("bare.zr1"), std::vector<uint8_t>(bytes.begin() + 6, bytes.end()));
    auto back = open(dir.file("bare.zr1"));
    EXPECT_FALSE(back->hadMagic);
    EXPECT_EQ(back->fileVersionRead, 32);
    expectSample(*back);
}

TEST_F(ChartFile, ReadsTracesKeptInOneCollectionObject) {
    auto doc = sampleChart();
    for (const char* collection : {"CObList", "CTraceArray"}) {
        std::vector<uint8_t> bytes;
        Archive ar(bytes, Archive::Mode::Store);
        ar << ZchartDoc::Magic << ZchartDoc::FileVersion;
        const std::string name = collection;
        // A class header comes before the collection: the tag 0xFFFF, 0 for CObList or 1 for
        // CTraceArray, the name length and the name.
        ar << uint16_t(0xFFFF) << uint16_t(name == "CObList" ? 0 : 1) << uint16_t(name.size());
        ar.writeString(name);
        doc->traces.Serialize(ar); // the collection's fields: count and traces
        // After the traces come the marker part version, the chart value and the markers, as in a
        // saved file.
        ar << ZchartDoc::MarkerPartVersion << doc->chartValue;
        doc->markers.Serialize(ar);
        writeFileBytes(dir.file("old.zr1"), bytes);
        auto back = open(dir.file("old.zr1"));
        EXPECT_TRUE(back->oldTraceList) << collection;
        expectSample(*back);
    }
}

TEST_F(ChartFile, MarkerPartBeforeVersionTwoHasNoMarkers) {
    std::vector<uint8_t> bytes;
    Archive ar(bytes, Archive::Mode::Store);
    ar << ZchartDoc::Magic << ZchartDoc::FileVersion;
    CTraceArray none;
    none.Serialize(ar);
    // With marker part version 1, the chart value 7.5 is read and no marker list follows.
    ar << uint32_t(1) << 7.5;
    writeFileBytes(dir.file("v1.zr1"), bytes);
    auto back = open(dir.file("v1.zr1"));
    EXPECT_EQ(back->traceCount(), 0u);
    EXPECT_EQ(back->markers.size(), 0u);
    EXPECT_EQ(back->chartValue, 7.5);
}

TEST_F(ChartFile, CountsBeyondTheFileFailTheOpenAndLeaveItEmpty) {
    std::vector<uint8_t> bytes;
    Archive ar(bytes, Archive::Mode::Store);
    ar << ZchartDoc::Magic << ZchartDoc::FileVersion;
    ar.writeCount(60000); // traces that are not there
    writeFileBytes(dir.file("bad.zr1"), bytes);
    auto doc = std::make_unique<CReviewDoc>();
    // A trace added before the open must be gone after the open fails.
    doc->OnNewDocument();
    doc->addTrace(doubleTrace({1, 2}));
    // quiet is not set here, and the failure reaches the scripted prompts as an "Unable to read"
    // message.
    EXPECT_FALSE(doc->OnOpenDocument(dir.file("bad.zr1")));
    EXPECT_EQ(doc->traceCount(), 0u);
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_NE(prompts.messages.back().find("Unable to read"), std::string::npos);
}

// Every truncation and a few hundred corrupted copies of a chart file either
// open or fail cleanly; a failed open leaves no traces or markers behind.
TEST_F(ChartFile, DamagedFilesNeverCrashTheReader) {
    ASSERT_TRUE(sampleChart()->OnSaveDocument(dir.file("c.zr1")));
    const std::vector<uint8_t> good = readFileBytes(dir.file("c.zr1"));
    // A fixed seed keeps the 300 damaged copies the same on every run.
    std::mt19937 random(19);
    std::vector<std::vector<uint8_t>> damaged;
    // Adds every prefix shorter than the file, from empty to one byte short.
    for (size_t n = 0; n < good.size(); ++n) damaged.emplace_back(good.begin(), good.begin() + ptrdiff_t(n));
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> bytes = good;
        for (int flips = 1 + int(random() % 4); flips > 0; --flips)
            bytes[random() % bytes.size()] = uint8_t(random() % 3 == 0 ? 0xFF : random());
        damaged.push_back(std::move(bytes));
    }
    int opened = 0;
    for (const auto& bytes : damaged) {
        writeFileBytes(dir.file("d.zr1"), bytes);
        auto doc = std::make_unique<CReviewDoc>();
        doc->quiet = true;
        if (doc->OnOpenDocument(dir.file("d.zr1"))) {
            ++opened;
            // An open that succeeds must hold no null trace.
            for (size_t t = 0; t < doc->traceCount(); ++t) EXPECT_TRUE(doc->trace(t) != nullptr);
        } else {
            EXPECT_EQ(doc->traceCount(), 0u);
            EXPECT_EQ(doc->markers.size(), 0u);
        }
    }
    EXPECT_GT(opened, 0); // flips inside sample values still read
}

TEST_F(ChartFile, XyChartUsesItsOwnExtensionAndTheSameLayout) {
    xychartdoc xy;
    xy.quiet = true;
    xy.OnNewDocument();
    xy.showTrace(doubleTrace({1, 4, 9}, "xy"));
    EXPECT_EQ(xy.defaultExtension(), ".zrxy");
    ASSERT_TRUE(xy.OnSaveDocument(dir.file("a.zrxy")));
    // The .zrxy file opens in a CReviewDoc, so the xy chart writes the same layout.
    auto back = open(dir.file("a.zrxy"));
    ASSERT_EQ(back->traceCount(), 1u);
    EXPECT_EQ(back->trace(0)->vector->getDouble(2), 9);
    // cursorText rounds to three decimals, so 1.23456 gives 1.235.
    EXPECT_EQ(xychartdoc::cursorText(1.23456), "y = 1.235 ");
}

} // namespace
