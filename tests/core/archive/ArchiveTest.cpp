/*
 * Tests Archive, a binary serializer. It stores little-endian primitives, length-prefixed text,
 * counts, arrays and polymorphic objects described by class records, into a byte vector or a FILE.
 * The small test classes are registered with a base class and a schema number, which a load
 * compares. Storing and loading share one running index for classes and objects. Expected streams
 * are therefore built by hand with le16, le32 and text and compared whole. The load tests expect
 * malformed, truncated and hostile streams to end in ArchiveError.
 */
#include "core/archive/Archive.h"
#include "core/archive/CStringArray.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Bytes = std::vector<uint8_t>;

// Small classes to store: a base, a derived class, an unrelated class and a nesting one.
class TestShape : public Serializable {
    ORVALIS_SERIAL_CLASS(TestShape)
public:
    void Serialize(Archive& ar) override { ar.io(value); }
    int32_t value = 0;
};
class TestCircle : public TestShape {
    ORVALIS_SERIAL_CLASS(TestCircle)
public:
    void Serialize(Archive& ar) override {
        TestShape::Serialize(ar);
        ar.io(radius);
    }
    uint16_t radius = 0;
};
class TestOther : public Serializable {
    ORVALIS_SERIAL_CLASS(TestOther)
public:
    void Serialize(Archive&) override {}
};
class TestNode : public Serializable {
    ORVALIS_SERIAL_CLASS(TestNode)
public:
    // Storing goes through writeObject, so a null child becomes a null marker; loading reads the
    // child back with readObject, which is how nesting recurses.
    void Serialize(Archive& ar) override {
        if (ar.isStoring())
            ar.writeObject(child.get());
        else
            child = ar.readObject<TestNode>();
    }
    std::unique_ptr<TestNode> child;
};
// The second argument links a class to its base's class info, which lets a TestCircle load where a
// TestShape is expected. The third is the schema number written in each class record.
ORVALIS_SERIAL_IMPLEMENT(TestShape, nullptr, 1)
ORVALIS_SERIAL_IMPLEMENT(TestCircle, &TestShape::staticClassInfo(), 1)
ORVALIS_SERIAL_IMPLEMENT(TestOther, nullptr, 1)
ORVALIS_SERIAL_IMPLEMENT(TestNode, nullptr, 3)

template <typename F> Bytes store(F&& write) {
    Bytes bytes;
    Archive ar(bytes, Archive::Mode::Store);
    write(ar);
    ar.close();
    return bytes;
}

// Low byte first: le16(0x1234) is {0x34, 0x12}.
Bytes le16(uint16_t v) {
    return {uint8_t(v), uint8_t(v >> 8)};
}
Bytes le32(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Raw bytes with no length prefix, since class names follow their own le16 length.
Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(Archive, PrimitivesAreLittleEndianWithoutPadding) {
    Bytes bytes = store([](Archive& ar) {
        // No padding: a bool takes one byte, the rect four int32 values and the point two.
        ar << uint8_t(0xAB) << int8_t(-2) << true << int16_t(-2) << uint16_t(0x1234) << int32_t(-1)
           << uint32_t(0x01020304) << 1.0f << 2.0 << ArchiveRect{1, 2, 3, -4} << ArchivePoint{5, -6};
    });
    // In IEEE form, 1.0f is 0x3F800000 and 2.0 is 0x4000000000000000, both written low byte first.
    Bytes expected =
        Bytes{0xAB, 0xFE, 0x01, 0xFE, 0xFF, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01} +
        le32(0x3F800000) + Bytes{0, 0, 0, 0, 0, 0, 0, 0x40} + le32(1) + le32(2) + le32(3) +
        le32(uint32_t(-4)) + le32(5) + le32(uint32_t(-6));
    EXPECT_EQ(bytes, expected);

    Archive ar(bytes, Archive::Mode::Load);
    uint8_t a;
    int8_t b;
    bool c;
    int16_t d;
    uint16_t e;
    int32_t f;
    uint32_t g;
    float h;
    double i;
    ArchiveRect r;
    ArchivePoint p;
    ar >> a >> b >> c >> d >> e >> f >> g >> h >> i >> r >> p;
    EXPECT_EQ(a, 0xAB);
    EXPECT_EQ(b, -2);
    EXPECT_TRUE(c);
    EXPECT_EQ(d, -2);
    EXPECT_EQ(e, 0x1234);
    EXPECT_EQ(f, -1);
    EXPECT_EQ(g, 0x01020304u);
    EXPECT_EQ(h, 1.0f);
    EXPECT_EQ(i, 2.0);
    EXPECT_EQ(r, (ArchiveRect{1, 2, 3, -4}));
    EXPECT_EQ(p, (ArchivePoint{5, -6}));
    // Reading exactly what was written leaves nothing over.
    EXPECT_EQ(ar.remaining(), 0u);
}

TEST(Archive, TextLengthPrefixes) {
    struct Case {
        size_t length;
        Bytes prefix;
    } cases[] = {
        {0, {0}},
        {254, {254}},
        {255, Bytes{0xFF} + le16(255)},
        {65533, Bytes{0xFF} + le16(65533)},
        {65534, Bytes{0xFF} + le16(0xFFFF) + le32(65534)},
        {70000, Bytes{0xFF} + le16(0xFFFF) + le32(70000)},
    };
    // Lengths up to 254 take one byte. Lengths 255 to 65533 take 0xFF and a 16-bit length. From
    // 65534, the 16-bit field is 0xFFFF and a 32-bit length follows.
    for (const auto& c : cases) {
        std::string s(c.length, 'q');
        Bytes bytes = store([&](Archive& ar) { ar << s; });
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(c.prefix.size())), c.prefix)
            << c.length;
        EXPECT_EQ(bytes.size(), c.prefix.size() + c.length);
        Archive ar(bytes, Archive::Mode::Load);
        std::string back;
        ar >> back;
        EXPECT_EQ(back, s);
    }
    // Loading also takes 0xFFFE as a 16-bit length, as the framework wrote it.
    Bytes odd = Bytes{0xFF} + le16(0xFFFE) + Bytes(0xFFFE, 'x');
    Archive ar(odd, Archive::Mode::Load);
    std::string back;
    ar >> back;
    EXPECT_EQ(back.size(), 0xFFFEu);
}

TEST(Archive, CountsSwitchToTheLongFormAt65535) {
    // Counts below 65535 take one 16-bit word; 65535 itself already needs the 0xFFFF escape and a
    // 32-bit count.
    EXPECT_EQ(store([](Archive& ar) { ar.writeCount(65534); }), le16(65534));
    EXPECT_EQ(store([](Archive& ar) { ar.writeCount(65535); }), le16(0xFFFF) + le32(65535));

    std::vector<int32_t> values(65535);
    for (size_t i = 0; i < values.size(); ++i) values[i] = int32_t(i * 7);
    Bytes bytes = store([&](Archive& ar) { ar.writeArray(values); });
    // Six header bytes (0xFFFF plus a 32-bit count), then 4 bytes for each int32.
    EXPECT_EQ(bytes.size(), 6 + values.size() * 4);
    Archive ar(bytes, Archive::Mode::Load);
    std::vector<int32_t> back;
    ar.readArray(back);
    EXPECT_EQ(back, values);
}

TEST(Archive, ObjectsShareOneRunningIndexWithTheirClasses) {
    TestShape a, b;
    a.value = 7;
    b.value = 8;
    TestCircle c;
    c.value = 9;
    c.radius = 3;
    Bytes bytes = store([&](Archive& ar) {
        ar.writeObject(&a); // class TestShape = 1, object = 2
        ar.writeObject(nullptr);
        ar.writeObject(&c); // class TestCircle = 3, object = 4
        ar.writeObject(&b); // class reference 0x8001, object = 5
        ar.writeObject(&a); // the same object again: its index
    });
    // A new class record is 0xFFFF, schema 1, name length 9, the name, then the object's fields.
    // Null is 0. A class already seen is 0x8000 | its index. An object already seen is just its
    // index, here 2. TestCircle's record ends with value 9 as an int32 and radius 3 as a uint16.
    Bytes expected = le16(0xFFFF) + le16(1) + le16(9) + text("TestShape") + le32(7) + le16(0) + le16(0xFFFF) +
                     le16(1) + le16(10) + text("TestCircle") + le32(9) + le16(3) + le16(0x8001) + le32(8) +
                     le16(2);
    EXPECT_EQ(bytes, expected);
}

TEST(Archive, SecondListOfTheSameClassCarriesClassReferences) {
    std::vector<std::unique_ptr<TestShape>> first, second;
    for (int i = 0; i < 2; ++i) {
        first.push_back(std::make_unique<TestShape>());
        first.back()->value = i;
        second.push_back(std::make_unique<TestCircle>());
        second.back()->value = 10 + i;
    }
    Bytes bytes = store([&](Archive& ar) {
        ar.writeObjectList(first);
        ar.writeObjectList(second);
        ar.writeObjectList(first);
    });
    // first list: TestShape class 1, objects 2 and 3; second: TestCircle class 4, objects 5 and 6.
    Bytes expected = le16(2) + le16(0xFFFF) + le16(1) + le16(9) + text("TestShape") + le32(0) + le16(0x8001) +
                     le32(1) + le16(2) + le16(0xFFFF) + le16(1) + le16(10) + text("TestCircle") + le32(10) +
                     le16(0) + le16(0x8004) + le32(11) + le16(0) + le16(2) + le16(2) + le16(3);
    EXPECT_EQ(bytes, expected);

    // Drops the last 6 bytes (the third list's count and its two object references), because
    // loading refuses a reference back to an object that is already owned.
    Bytes twoLists(bytes.begin(), bytes.end() - 6);
    Archive ar(twoLists, Archive::Mode::Load);
    std::vector<std::unique_ptr<TestShape>> back1, back2;
    ar.readObjectList(back1);
    ar.readObjectList(back2);
    ASSERT_EQ(back2.size(), 2u);
    EXPECT_EQ(back1[1]->value, 1);
    ASSERT_NE(dynamic_cast<TestCircle*>(back2[1].get()), nullptr);
    EXPECT_EQ(back2[1]->value, 11);
}

TEST(Archive, IndicesPastTheShortRangeUseTheLongForms) {
    // 0x8000 objects fill indices 2 to 0x8001, which pushes the later indices past what 15 bits
    // can hold.
    std::vector<std::unique_ptr<TestShape>> many(0x8000);
    for (auto& s : many) s = std::make_unique<TestShape>();
    TestOther first, second;
    Bytes bytes = store([&](Archive& ar) {
        ar.writeObjectList(many); // class 1, objects 2..0x8001
        ar.writeObject(&first);   // new class record: class 0x8002, object 0x8003
        ar.writeObject(&second);  // class reference in the long form, object 0x8004
        ar.writeObject(&second);  // object reference in the long form
    });
    Bytes tail(bytes.end() - 12, bytes.end());
    // The last 12 bytes are two 6-byte long forms: 0x7FFF escapes to a 32-bit index. Its top bit
    // is set for a class reference (0x80008002) and clear for an object reference (0x8004).
    // TestOther stores no fields, so nothing follows the class reference.
    EXPECT_EQ(tail, le16(0x7FFF) + le32(0x80000000u | 0x8002) + le16(0x7FFF) + le32(0x8004));

    // A long class reference loads; a reference back to an object is refused: every object has one owner.
    Bytes stream = le16(0xFFFF) + le16(1) + le16(9) + text("TestOther") + le16(0x7FFF) + le32(0x80000001u) +
                   le16(0x7FFF) + le32(2);
    Archive ar(stream, Archive::Mode::Load);
    EXPECT_NE(ar.readObject<TestOther>(), nullptr);
    EXPECT_NE(ar.readObject<TestOther>(), nullptr);
    EXPECT_THROW(ar.readObject<TestOther>(), ArchiveError);
}

TEST(Archive, ClassRecordsAreChecked) {
    auto load = [](const Bytes& bytes) {
        Bytes copy = bytes;
        Archive ar(copy, Archive::Mode::Load);
        return ar.readObject<TestShape>();
    };
    auto cause = [&](const Bytes& bytes) {
        try {
            load(bytes);
        } catch (const ArchiveError& e) {
            return e.cause();
        }
        ADD_FAILURE() << "no error";
        return ArchiveError::Cause::BadData;
    };
    using C = ArchiveError::Cause;
    // An unregistered name, a schema other than the registered 1, a class not derived from
    // TestShape, references to a class or object never read, and records cut short each give their
    // own cause.
    EXPECT_EQ(cause(le16(0xFFFF) + le16(1) + le16(7) + text("CNoSuch")), C::UnknownClass);
    EXPECT_EQ(cause(le16(0xFFFF) + le16(2) + le16(9) + text("TestShape") + le32(0)), C::BadSchema);
    EXPECT_EQ(cause(le16(0xFFFF) + le16(1) + le16(9) + text("TestOther")), C::BadClass);
    EXPECT_EQ(cause(le16(0x8001)), C::BadIndex);
    EXPECT_EQ(cause(le16(0x0001)), C::BadIndex);
    EXPECT_EQ(cause(le16(0x7FFF) + le32(0x80000005u)), C::BadIndex);
    EXPECT_EQ(cause(le16(0xFFFF) + le16(1) + le16(9) + text("TestSh")), C::EndOfFile);
    // The name is complete, but the int32 value has only two of its four bytes.
    EXPECT_EQ(cause(le16(0xFFFF) + le16(1) + le16(9) + text("TestShape") + Bytes{1, 2}), C::EndOfFile);
    // A derived class is accepted where its base is expected.
    auto circle = load(le16(0xFFFF) + le16(1) + le16(10) + text("TestCircle") + le32(4) + le16(2));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(static_cast<TestCircle*>(circle.get())->radius, 2);
}

TEST(Archive, HostileCountsFailBeforeAllocating) {
    // A long list count near 2^32 with no elements behind it.
    Bytes hugeList = le16(0xFFFF) + le32(0xFFFFFFF0u);
    Archive a1(hugeList, Archive::Mode::Load);
    std::vector<std::unique_ptr<TestShape>> list;
    EXPECT_THROW(a1.readObjectList(list), ArchiveError);

    // 0x40000000 doubles would need 8 GiB, but only 16 bytes follow. The capacity check shows that
    // nothing was reserved up front.
    Bytes hugeArray = le16(0xFFFF) + le32(0x40000000u) + Bytes(16, 0);
    Archive a2(hugeArray, Archive::Mode::Load);
    std::vector<double> values;
    EXPECT_THROW(a2.readArray(values), ArchiveError);
    EXPECT_LT(values.capacity(), 1000u);

    // A 32-bit text length of 0xFFFFFFFF with only 10 bytes of text behind it.
    Bytes hugeText = Bytes{0xFF} + le16(0xFFFF) + le32(0xFFFFFFFFu) + Bytes(10, 'a');
    Archive a3(hugeText, Archive::Mode::Load);
    std::string s;
    EXPECT_THROW(a3 >> s, ArchiveError);

    // A CStringArray record with schema 0 whose count claims 100 million strings.
    Bytes strings = le16(0xFFFF) + le16(0) + le16(12) + text("CStringArray") + le16(0xFFFF) + le32(100000000);
    Archive a4(strings, Archive::Mode::Load);
    EXPECT_THROW(a4.readObject<CStringArray>(), ArchiveError);
}

TEST(Archive, NestingIsBounded) {
    // Schema 3 matches TestNode's registration. Each 0x8001 that follows is a class reference
    // opening one more child, 1000 deep, ended by a null. TooDeep is raised before the end is
    // reached.
    Bytes bytes = le16(0xFFFF) + le16(3) + le16(8) + text("TestNode");
    for (int i = 0; i < 1000; ++i) bytes = bytes + le16(0x8001);
    bytes = bytes + le16(0);
    Archive ar(bytes, Archive::Mode::Load);
    try {
        ar.readObject<TestNode>();
        FAIL() << "no error";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.cause(), ArchiveError::Cause::TooDeep);
    }
}

TEST(Archive, StringArraysRoundTrip) {
    CStringArray row({"Image", "", std::string(300, 'z')});
    Bytes bytes = store([&](Archive& ar) { ar.writeObject(&row); });
    // The header is 18 bytes: 0xFFFF, schema 0, length 12 and the 12-character name.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 18),
              le16(0xFFFF) + le16(0) + le16(12) + text("CStringArray"));
    Archive ar(bytes, Archive::Mode::Load);
    auto back = ar.readObject<CStringArray>();
    EXPECT_EQ(back->texts, row.texts);
}

TEST(Archive, FileAndMemoryArchivesWriteTheSameBytes) {
    TempDir dir;
    std::vector<uint8_t> big(300000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 31);
    auto write = [&](Archive& ar) {
        ar << int32_t(2) << std::string("abc");
        ar.write(big.data(), 10);
        ar.write(big.data(), big.size()); // larger than the buffer
        // writeString adds no length prefix: exactly five bytes are read back below, and then the
        // stream is empty.
        ar.writeString("line\n");
    };
    Bytes memory = store(write);
    FILE* f = std::fopen(dir.file("a.bin").c_str(), "wb");
    {
        Archive ar(f, Archive::Mode::Store);
        write(ar);
        ar.close();
    }
    std::fclose(f);
    EXPECT_EQ(readFileBytes(dir.file("a.bin")), memory);

    f = std::fopen(dir.file("a.bin").c_str(), "rb");
    {
        Archive ar(f, Archive::Mode::Load);
        // remaining() counts the whole file before anything is read.
        EXPECT_EQ(ar.remaining(), memory.size());
        int32_t version;
        std::string s;
        ar >> version >> s;
        std::vector<uint8_t> back(10 + big.size());
        // The two writes of 10 and 300000 bytes come back as one contiguous read.
        ar.readExact(back.data(), back.size());
        EXPECT_TRUE(std::equal(big.begin(), big.end(), back.begin() + 10));
        char line[5];
        EXPECT_EQ(ar.read(line, 5), 5u);
        // At the end, read returns 0 rather than throwing, while >> throws ArchiveError.
        EXPECT_EQ(ar.read(line, 5), 0u);
        EXPECT_THROW(ar >> version, ArchiveError);
    }
    std::fclose(f);
}

// Readers that try one layout and then another go back to a mark, in memory
// and in files, also across the file buffer and with the objects read since.
TEST(Archive, RewindReturnsToTheMarkWithTheObjectsReadBefore) {
    TempDir dir;
    TestShape first, second;
    first.value = 5, second.value = 6;
    // BufferSize + 100 bytes of padding, so that for the file archive the mark and the second
    // object lie in different buffer fills.
    std::vector<uint8_t> padding(Archive::BufferSize + 100, 7);
    Bytes bytes = store([&](Archive& ar) {
        ar.writeObject(&first);
        ar.write(padding.data(), padding.size());
        ar.writeObject(&second);
    });
    writeFileBytes(dir.file("m.bin"), bytes);
    FILE* f = std::fopen(dir.file("m.bin").c_str(), "rb");
    Bytes memory = bytes;
    for (int kind = 0; kind < 2; ++kind) {
        // Kind 0 loads from memory and kind 1 from the file, running the same steps on both.
        auto ar = kind ? std::make_unique<Archive>(f, Archive::Mode::Load)
                       : std::make_unique<Archive>(memory, Archive::Mode::Load);
        EXPECT_EQ(ar->readObject<TestShape>()->value, 5);
        // The mark is taken after the first object, so that object's class stays known after
        // rewinding.
        const Archive::LoadMark mark = ar->mark();
        std::vector<uint8_t> skipped(padding.size());
        ar->readExact(skipped.data(), skipped.size());
        EXPECT_EQ(ar->readObject<TestShape>()->value, 6); // a class reference to the first object's class
        EXPECT_EQ(ar->remaining(), 0u);
        ASSERT_TRUE(ar->rewind(mark));
        EXPECT_EQ(ar->remaining(), mark.remaining);
        ar->readExact(skipped.data(), skipped.size());
        EXPECT_EQ(skipped, padding);
        EXPECT_EQ(ar->readObject<TestShape>()->value, 6);
        // A mark with more remaining than the stream holds lies before its start, so rewind
        // reports false.
        EXPECT_FALSE(ar->rewind({mark.remaining + 1000000, 0})); // before the start
    }
    std::fclose(f);
}

TEST(Archive, WriteFailureIsAFileError) {
    // Writes to /dev/full fail for lack of space, and the archive must report that as FileError.
    FILE* f = std::fopen("/dev/full", "wb");
    if (!f) GTEST_SKIP() << "no /dev/full";
    std::vector<uint8_t> block(1 << 20);
    // The error may come from write or from close, so both are inside the checked block.
    EXPECT_THROW(
        {
            Archive ar(f, Archive::Mode::Store);
            ar.write(block.data(), block.size());
            ar.close();
        },
        FileError);
    std::fclose(f);
}

// Random and truncated streams must only ever end in ArchiveError.
TEST(Archive, FuzzedStreamsFailCleanly) {
    std::vector<std::unique_ptr<TestShape>> list;
    for (int i = 0; i < 6; ++i) {
        list.push_back(i % 2 ? std::make_unique<TestCircle>() : std::make_unique<TestShape>());
        list.back()->value = i;
    }
    CStringArray strings({"a", "bb", std::string(300, 'c')});
    Bytes valid = store([&](Archive& ar) {
        ar.writeObjectList(list);
        ar.writeObject(&strings);
        ar.writeObjectList(list);
    });
    auto loadAll = [](Bytes bytes) {
        Archive ar(bytes, Archive::Mode::Load);
        std::vector<std::unique_ptr<TestShape>> a;
        ar.readObjectList(a);
        ar.readObject<CStringArray>();
        ar.readObjectList(a);
    };
    for (size_t cut = 0; cut < valid.size(); ++cut)
        EXPECT_THROW(loadAll(Bytes(valid.begin(), valid.begin() + std::ptrdiff_t(cut))), ArchiveError) << cut;

    std::mt19937 random(12345);
    for (int round = 0; round < 20000; ++round) {
        // Changes one to four random bytes and, every third round, also truncates. Any outcome
        // passes except a crash or an exception other than ArchiveError.
        Bytes bytes = valid;
        int flips = 1 + int(random() % 4);
        for (int k = 0; k < flips; ++k) bytes[random() % bytes.size()] = uint8_t(random());
        if (round % 3 == 0) bytes.resize(random() % bytes.size());
        try {
            loadAll(bytes);
        } catch (const ArchiveError&) {
        }
    }
    for (int round = 0; round < 5000; ++round) {
        // Up to 63 fully random bytes.
        Bytes bytes(random() % 64);
        for (auto& b : bytes) b = uint8_t(random());
        try {
            loadAll(bytes);
        } catch (const ArchiveError&) {
        }
    }
}

} // namespace
