/*
 * Tests how ZRTrace and its subclasses are written to and read from an Archive, plus the
 * ring-index, x-position and range-copy helpers. Records are assembled by hand with
 * writeClassRecord and oldTrace to mimic each stored layout, so each version's fields are checked,
 * and reads of those records assert the archive is fully consumed. Failure cases cover truncated
 * input, an unknown nested class and an empty vector, the last reported through the prompts that
 * PromptsScope installs. CTraceArray tests check that later objects refer back to class records
 * already written and that empty slots survive a round trip.
 */
#include "core/charts/C2DTrace.h"
#include "core/charts/CTraceArray.h"
#include "core/shell/UserPrompts.h"

#include <gtest/gtest.h>

namespace {
// Collects the messages the traces show while a test runs.
struct PromptsScope {
    // Registering the member's address, and clearing it with nullptr in the destructor, keeps the
    // global prompts from pointing at this object after it is gone.
    PromptsScope() { setUserPrompts(&prompts); }
    ~PromptsScope() { setUserPrompts(nullptr); }
    DefaultPrompts prompts;
};

std::unique_ptr<ZRTrace> loadTrace(std::vector<uint8_t> bytes) {
    Archive ar(bytes, Archive::Mode::Load);
    return ar.readObject<ZRTrace>();
}

void writeClassRecord(Archive& ar, const std::string& name) {
    // 0xFFFF opens a new class record, followed by a 1 and the name length; for "ZRTrace" the
    // record takes 2 + 2 + 2 + 7 = 13 bytes, so the version tag starts at byte 13.
    ar << uint16_t(0xFFFF) << uint16_t(1) << uint16_t(name.size());
    ar.writeString(name);
}

// An old trace record, fields as the version had them.
std::vector<uint8_t> oldTrace(uint32_t version, const std::string& className = "ZRTrace") {
    std::vector<uint8_t> bytes;
    Archive ar(bytes, Archive::Mode::Store);
    writeClassRecord(ar, className);
    // Version 0 writes no tag at all, giving the untagged oldest layout.
    if (version) ar << version;
    ar << uint32_t(0x00112233) << uint32_t(2); // colour, origin
    // Before 0x5A000003 the y factor and x step were floats; 2.5, 0.5, 1.5 and 4.0 are exact in
    // float, so every version reads them back equal.
    bool floats = version < 0x5A000003;
    if (floats)
        ar << 2.5f << 0.5f;
    else
        ar << 2.5 << 0.5;
    Cubyte1Vect samples({1, 2, 3, 4});
    // The samples are a nested object with their own class record, which the truncation test later
    // renames.
    ar.writeObject(&samples);
    if (floats)
        ar << 1.5f << 4.0f;
    else
        ar << 1.5 << 4.0;
    // Before 0x5A000002 the start was a double; the case table expects 62, from 0.25 / 4.0 =
    // 0.0625 in thousandths, truncated.
    if (version < 0x5A000002)
        ar << 0.25; // start as a double
    else
        ar << uint32_t(750);
    // -3 stored as uint32 is the two's-complement pattern that reads back as dispYOffset -3; the
    // strings follow as name, x units, y units.
    ar << uint32_t(-3) << "trace"
       << "s"
       << "mV";
    // Each newer version appends one field: circular 0, yZero 0.75, yGroup 2, hidden 1, then
    // showPoints and pointSize; versions without a field get the defaults in the case table, such
    // as circular 1 and pointSize 5.
    if (version >= 0x5A000004) ar << uint32_t(0);
    if (version >= 0x5A000005) ar << 0.75;
    if (version >= 0x5A000006) ar << uint32_t(2);
    if (version >= 0x5A000007) ar << uint32_t(1);
    if (version > 0x5A000007) ar << uint32_t(1) << uint32_t(9);
    return bytes;
}
} // namespace

TEST(ZRTrace, StoresEveryAttributeAfterTheVersionTag) {
    ZRTrace t(8, 3);
    t.vector->set(1, 2.25);
    t.dispYScale = 2, t.dispXScale = 3, t.dispYOffset = -7, t.hidden = 1, t.showPoints = 1, t.pointSize = 4;
    t.circular = 1, t.origin = 2, t.startMs = -1500, t.yFactor = 0.5, t.yZero = 12, t.xStep = 0.04;
    t.colour = 0x00FF8000, t.name = "flow", t.yUnits = "mm/s", t.xUnits = "s", t.yGroup = 3;
    std::vector<uint8_t> bytes;
    {
        Archive ar(bytes, Archive::Mode::Store);
        ar.writeObject(&t);
    }
    // Class record "ZRTrace" (6 + 7 bytes), then version and colour.
    ASSERT_GT(bytes.size(), 21u);
    // Bytes 13 to 20 are the version 0x5A000008 and the colour 0x00FF8000, each little-endian.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 13, bytes.begin() + 21),
              (std::vector<uint8_t>{0x08, 0, 0, 0x5A, 0x00, 0x80, 0xFF, 0x00}));
    auto back = loadTrace(bytes);
    ASSERT_TRUE(back && back->vector);
    EXPECT_EQ(back->vector->getDouble(1), 2.25);
    EXPECT_EQ(back->dispYScale, 2);
    EXPECT_EQ(back->dispXScale, 3);
    EXPECT_EQ(back->dispYOffset, -7);
    EXPECT_EQ(back->hidden, 1);
    EXPECT_EQ(back->showPoints, 1);
    EXPECT_EQ(back->pointSize, 4);
    EXPECT_EQ(back->circular, 1);
    EXPECT_EQ(back->origin, 2);
    EXPECT_EQ(back->startMs, -1500);
    EXPECT_EQ(back->yFactor, 0.5);
    EXPECT_EQ(back->yZero, 12);
    EXPECT_EQ(back->xStep, 0.04);
    EXPECT_EQ(back->colour, 0x00FF8000u);
    EXPECT_EQ(back->name, "flow");
    EXPECT_EQ(back->yUnits, "mm/s");
    EXPECT_EQ(back->xUnits, "s");
    EXPECT_EQ(back->yGroup, 3);
}

TEST(ZRTrace, ReadsEveryOlderVersion) {
    struct Case {
        uint32_t version;
        int32_t startMs, circular;
        double yZero;
        int32_t yGroup, hidden, showPoints, pointSize;
    } cases[] = {
        {0, 62, 1, 0.0, 0, 0, 0, 5}, // no tag: start 0.25 / x scale 4 in thousandths
        {0x5A000001, 62, 1, 0.0, 0, 0, 0, 5},
        {0x5A000002, 750, 1, 0.0, 0, 0, 0, 5},
        {0x5A000003, 750, 1, 0.0, 0, 0, 0, 5},
        {0x5A000004, 750, 0, 0.0, 0, 0, 0, 5},
        {0x5A000005, 750, 0, 0.75, 0, 0, 0, 5},
        {0x5A000006, 750, 0, 0.75, 2, 0, 0, 5},
        {0x5A000007, 750, 0, 0.75, 2, 1, 0, 5},
        {0x5A000008, 750, 0, 0.75, 2, 1, 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::vector<uint8_t> bytes = oldTrace(c.version);
        Archive ar(bytes, Archive::Mode::Load);
        auto t = ar.readObject<ZRTrace>();
        // Nothing may be left over, so a reader that skipped or over-read a field for this version
        // fails here.
        EXPECT_EQ(ar.remaining(), 0u);
        ASSERT_TRUE(t && t->vector);
        EXPECT_EQ(t->colour, 0x00112233u);
        EXPECT_EQ(t->origin, 2);
        EXPECT_EQ(t->yFactor, 2.5);
        EXPECT_EQ(t->xStep, 0.5);
        EXPECT_EQ(t->dispYScale, 1.5);
        EXPECT_EQ(t->dispXScale, 4.0);
        EXPECT_EQ(t->dispYOffset, -3);
        EXPECT_EQ(t->name, "trace");
        EXPECT_EQ(t->xUnits, "s");
        EXPECT_EQ(t->yUnits, "mV");
        EXPECT_EQ(t->startMs, c.startMs);
        EXPECT_EQ(t->circular, c.circular);
        EXPECT_EQ(t->yZero, c.yZero);
        EXPECT_EQ(t->yGroup, c.yGroup);
        EXPECT_EQ(t->hidden, c.hidden);
        EXPECT_EQ(t->showPoints, c.showPoints);
        EXPECT_EQ(t->pointSize, c.pointSize);
    }
}

TEST(ZRTrace, AnEmptyStoredVectorIsDroppedWithTheLowMemoryMessage) {
    PromptsScope scope;
    ZRTrace t(2, 0);
    std::vector<uint8_t> bytes;
    {
        Archive ar(bytes, Archive::Mode::Store);
        ar.writeObject(&t);
    }
    auto back = loadTrace(bytes);
    ASSERT_TRUE(back);
    // On load the empty vector is not kept: the trace's vector is null and the prompts received
    // exactly one message.
    EXPECT_EQ(back->vector, nullptr);
    EXPECT_EQ(scope.prompts.messages, std::vector<std::string>{"Low memory.  Save all data & exit."});
}

TEST(ZRTrace, BadFilesFailCleanly) {
    std::vector<uint8_t> good = oldTrace(ZRTrace::CurrentVersion);
    // Every proper prefix, from zero bytes up to one short of the full record, must throw rather
    // than return a partial trace.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(loadTrace(std::vector<uint8_t>(good.begin(), good.begin() + long(n))), ArchiveError)
            << n;
    std::vector<uint8_t> unknown = good;
    // std::end minus one leaves out the literal's terminating zero; changing the first letter
    // makes the nested vector's class name unknown.
    auto at =
        std::search(unknown.begin(), unknown.end(), std::begin("Cubyte1Vect"), std::end("Cubyte1Vect") - 1);
    ASSERT_NE(at, unknown.end());
    *at = 'X';
    EXPECT_THROW(loadTrace(unknown), ArchiveError);
}

TEST(ZRTrace, MovesIndicesRoundARingOrInsideTheTrace) {
    struct Case {
        int circular;
        uint32_t i;
        int64_t d;
        uint32_t expected;
    } cases[] = {{1, 2, -5, 7}, {0, 2, -5, 0}, {1, 8, 5, 3}, {0, 8, 5, 9}, {1, 3, -23, 0},
                 {1, 3, 0, 3},  {0, 3, -3, 0}, {1, 9, 1, 0}, {0, 0, 9, 9}, {1, 4, 26, 0}};
    // With ten samples a ring wraps modulo 10, (2 - 5) giving 7 and (4 + 26) giving 0, while a
    // plain trace clamps to 0 and 9.
    ZRTrace t(8, 10);
    for (const Case& c : cases) {
        t.circular = c.circular;
        EXPECT_EQ(t.moveIndex(c.i, c.d), c.expected) << c.circular << " " << c.i << " " << c.d;
    }
    ZRTrace empty(8, 0);
    EXPECT_EQ(empty.moveIndex(4, 3), 0u);
}

TEST(ZRTrace, XOfASampleCountsFromTheRingOrigin) {
    ZRTrace t(8, 10);
    t.origin = 7;
    t.xStep = 0.5;
    t.startMs = 2000;
    // x = startMs / 1000 + xStep * ((i - origin) mod 10): sample 9 is two steps after the origin,
    // 3.0, and sample 0 three steps, 3.5.
    EXPECT_DOUBLE_EQ(t.xOf(7), 2.0);
    EXPECT_DOUBLE_EQ(t.xOf(9), 3.0);
    EXPECT_DOUBLE_EQ(t.xOf(0), 3.5);
}

TEST(ZRTrace, RangesAppendsAndConversionsCopySamples) {
    PromptsScope scope;
    ZRTrace source(8, 6);
    for (uint32_t i = 0; i < 6; ++i) source.vector->set(i, i + 0.75);
    source.name = "src";
    source.circular = 1;
    source.origin = 3;

    ZRTrace part;
    // Ends 4 and 1 yield three samples starting at source sample 1 (1.75), with origin 0 and the
    // source's name.
    ASSERT_TRUE(part.takeRange(source, 4, 1));
    EXPECT_EQ(part.name, "src");
    EXPECT_EQ(part.size(), 3u);
    EXPECT_EQ(part.vector->getDouble(0), 1.75);
    EXPECT_EQ(part.origin, 0);

    ZRTrace ring(8, 1);
    // The one existing sample stays at index 0 and the four appended follow, so index 1 holds
    // source sample 4 (4.75).
    ASSERT_TRUE(ring.appendRange(source, 4, 2)); // 4, 5, then round to 0, 1
    ASSERT_EQ(ring.size(), 5u);
    EXPECT_EQ(ring.vector->getDouble(1), 4.75);
    EXPECT_EQ(ring.vector->getDouble(3), 0.75);
    EXPECT_EQ(ring.vector->getDouble(4), 1.75);

    auto copy = source.clone();
    EXPECT_EQ(copy->origin, 3);
    EXPECT_EQ(copy->circular, 1);
    // Converting the clone to code 3 reads 5.75 back as 5.0 while the source keeps 5.75, so the
    // two do not share samples.
    ASSERT_TRUE(copy->convertDataType(3));
    EXPECT_EQ(dataTypeCode(*copy->vector), 3);
    EXPECT_EQ(copy->vector->getDouble(5), 5.0);
    EXPECT_EQ(source.vector->getDouble(5), 5.75);

    ASSERT_TRUE(copy->resizedata(2));
    // Resizing restarts the ring at 0, and reset clears the name but keeps the two samples.
    EXPECT_EQ(copy->origin, 0);
    copy->reset();
    EXPECT_EQ(copy->name, "");
    EXPECT_EQ(copy->size(), 2u);
    EXPECT_TRUE(scope.prompts.messages.empty());
}

TEST(C2DTrace, RoundTripsItsParametersAndXValues) {
    C2DTrace t(8, 2);
    t.p1 = 1, t.p2 = 2, t.p3 = 3, t.p4 = 4, t.p5 = 5;
    t.numberFormat = {2, true, 7};
    t.xVector = std::make_unique<CdoubleVect>(std::vector<double>{0.5, 1.5});
    std::vector<uint8_t> bytes;
    {
        Archive ar(bytes, Archive::Mode::Store);
        ar.writeObject(&t);
    }
    auto back = loadTrace(bytes);
    // The object comes back through the base pointer; the cast shows the stored class name
    // restored the subclass.
    auto* twoD = dynamic_cast<C2DTrace*>(back.get());
    ASSERT_TRUE(twoD && twoD->xVector);
    EXPECT_EQ(twoD->p1, 1);
    EXPECT_EQ(twoD->p2, 2);
    EXPECT_EQ(twoD->p3, 3);
    EXPECT_EQ(twoD->p4, 4);
    EXPECT_EQ(twoD->p5, 5);
    EXPECT_EQ(twoD->numberFormat.mode, 2);
    EXPECT_TRUE(twoD->numberFormat.flag);
    EXPECT_EQ(twoD->numberFormat.value, 7);
    EXPECT_EQ(twoD->xVector->at(1), 1.5);
}

TEST(C2DTrace, ReadsOlderVersions) {
    for (uint32_t version : {1u, 2u, 3u}) {
        SCOPED_TRACE(version);
        // The base record is written under class name CDopTrace, then a second store archive adds
        // the subclass fields after it.
        std::vector<uint8_t> bytes = oldTrace(ZRTrace::CurrentVersion, "CDopTrace");
        {
            Archive ar(bytes, Archive::Mode::Store);
            // Version, three 16-bit values, then one 32-bit value in version 1 or four doubles
            // later; only version 3 stores x values.
            ar << version << uint16_t(3) << uint16_t(220) << uint16_t(0);
            if (version == 1)
                ar << uint32_t(640);
            else
                ar << 10.0 << 20.0 << 40.0 << 30.0;
            if (version == 3) {
                CdoubleVect x(std::vector<double>{9, 8, 7, 6});
                ar.writeObject(&x);
            }
        }
        Archive ar(bytes, Archive::Mode::Load);
        auto t = ar.readObject<ZRTrace>();
        EXPECT_EQ(ar.remaining(), 0u);
        auto* dop = dynamic_cast<CDopTrace*>(t.get());
        ASSERT_TRUE(dop && dop->xVector);
        EXPECT_FALSE(dop->numberFormat.flag);
        EXPECT_EQ(dop->p1, version == 1 ? 640.0 : 10.0);
        EXPECT_EQ(dop->p3, version == 1 ? 1.0 : 30.0);
        EXPECT_EQ(dop->p5, 0.0);
        ASSERT_EQ(dop->xVector->count(), 4u);
        // Without stored x values each sample sits at its trace x (origin 2, step 0.5, start 0.75).
        EXPECT_EQ(dop->xVector->at(2), version == 3 ? 7.0 : 0.75);
        // Sample 0 is (0 - 2) mod 4 = 2 steps after the origin: 0.75 + 2 * 0.5 = 1.75.
        EXPECT_EQ(dop->xVector->at(0), version == 3 ? 9.0 : 1.75);
    }
}

TEST(CTraceArray, StoresTracesAsAnObjectListAndFindsThem) {
    CTraceArray array;
    for (const char* name : {"a", "b", "c"}) {
        auto t = std::make_unique<ZRTrace>(2, 1);
        t->name = name;
        array.traces.push_back(std::move(t));
    }
    array.traces.push_back(std::make_unique<C2DTrace>(8, 1));
    EXPECT_EQ(array.indexOf(array.at(2)), 2);
    EXPECT_EQ(array.indexOf(nullptr), -1);
    EXPECT_EQ(array.findByName("b"), array.at(1));
    EXPECT_EQ(array.findByName("z"), nullptr);

    std::vector<uint8_t> bytes;
    {
        Archive ar(bytes, Archive::Mode::Store);
        array.Serialize(ar);
    }
    // The second trace refers back to the class record of the first: ZRTrace is index 1,
    // the trace 2, its vector's class 3 and the vector 4.
    const uint8_t secondTag[] = {0x01, 0x80};
    // 0x01, 0x80 is the 16-bit value 0x8001 in little-endian order; the search starts at byte 20
    // to pass the first class record.
    EXPECT_NE(std::search(bytes.begin() + 20, bytes.end(), std::begin(secondTag), std::end(secondTag)),
              bytes.end());
    CTraceArray back;
    Archive ar(bytes, Archive::Mode::Load);
    back.Serialize(ar);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back.at(2)->name, "c");
    EXPECT_NE(dynamic_cast<C2DTrace*>(back.at(3)), nullptr);
}

TEST(CTraceArray, AnEmptyPlaceKeepsTheIndicesOfTheTracesAfterIt) {
    CTraceArray array;
    array.traces.push_back(std::make_unique<ZRTrace>(2, 1));
    // A null slot is stored as a placeholder, so the trace after it keeps index 2 when read back.
    array.traces.push_back(nullptr);
    array.traces.push_back(std::make_unique<ZRTrace>(2, 1));
    array.traces[2]->name = "third";
    std::vector<uint8_t> bytes;
    {
        Archive ar(bytes, Archive::Mode::Store);
        array.Serialize(ar);
    }
    CTraceArray back;
    Archive ar(bytes, Archive::Mode::Load);
    back.Serialize(ar);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back.at(1), nullptr);
    ASSERT_NE(back.at(2), nullptr);
    EXPECT_EQ(back.at(2)->name, "third");
    EXPECT_EQ(back.findByName("third"), back.at(2));
    EXPECT_EQ(back.findByName("missing"), nullptr);
    EXPECT_EQ(back.indexOf(nullptr), -1);
}
