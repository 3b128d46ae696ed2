/*
 * Checks the typed data vector classes. Each class must survive a store and load through an
 * Archive with its values, step and cursor intact, and the test pins down the exact byte layout
 * and the rejection of damaged stored forms. Block access, write conversion, resizing,
 * cursor-based access, cloning, pixel averaging and the type-code factory are each checked on
 * small hand-worked cases.
 */
#include "core/charts/TypedVectors.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// The vector is written as an object, so the bytes begin with the class record that load uses to
// rebuild the right class.
std::vector<uint8_t> store(const CdataVect& v) {
    std::vector<uint8_t> bytes;
    Archive ar(bytes, Archive::Mode::Store);
    ar.writeObject(&v);
    return bytes;
}

std::unique_ptr<CdataVect> load(std::vector<uint8_t> bytes) {
    Archive ar(bytes, Archive::Mode::Load);
    return ar.readObject<CdataVect>();
}

// Builds a V with n samples in which value k of sample i holds i * 3 + k, so sample 2, value 1
// holds 7. Only classes constructible from a uint16_t get the width argument.
template <typename V> std::unique_ptr<CdataVect> filled(uint32_t n, uint16_t width = 0) {
    std::unique_ptr<V> v;
    if constexpr (std::is_constructible_v<V, uint16_t>)
        v = std::make_unique<V>(width);
    else
        v = std::make_unique<V>();
    v->resize(n);
    for (uint32_t i = 0; i < n; ++i)
        for (uint16_t k = 0; k < v->width(); ++k) v->set(i, double(i * 3 + k), k);
    return v;
}
} // namespace

TEST(DataVectors, EveryClassRoundTripsWithItsValuesStepAndCursor) {
    std::vector<std::unique_ptr<CdataVect>> vectors;
    vectors.push_back(filled<Cbyte1Vect>(7));
    vectors.push_back(filled<Cubyte1Vect>(7));
    vectors.push_back(filled<Cbyte2Vect>(7));
    vectors.push_back(filled<Cubyte2Vect>(7));
    vectors.push_back(filled<Cbyte4Vect>(7));
    vectors.push_back(filled<Cubyte4Vect>(7));
    vectors.push_back(filled<CfloatVect>(7));
    vectors.push_back(filled<CdoubleVect>(7));
    vectors.push_back(filled<CArrayVect1>(7, 3));
    vectors.push_back(filled<CArrayVect>(7, 4));
    vectors.push_back(filled<Cdouble2DVect>(7, 2));
    for (const auto& v : vectors) {
        SCOPED_TRACE(v->classInfo().name);
        v->setStep(2);
        v->setCursor(5);
        std::vector<uint8_t> bytes = store(*v);
        size_t nameLength = std::strlen(v->classInfo().name);
        // Six record bytes plus the class name, ten bytes for count, step and cursor, two more
        // when the class stores a width, then the raw values. For a CArrayVect of two samples of
        // width 2 that is 6 + 10 + 10 + 2 + 2 * 2 * 2 = 36 bytes.
        size_t header = 6 + nameLength + 10 + (v->storesWidth() ? 2 : 0);
        EXPECT_EQ(bytes.size(), header + size_t(7) * v->width() * v->elementSize());
        auto back = load(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(&back->classInfo(), &v->classInfo());
        EXPECT_EQ(back->count(), 7u);
        EXPECT_EQ(back->width(), v->width());
        EXPECT_EQ(back->step(), 2u);
        EXPECT_EQ(back->cursor(), 5u);
        for (uint32_t i = 0; i < 7; ++i)
            for (uint16_t k = 0; k < v->width(); ++k) EXPECT_EQ(back->getDouble(i, k), v->getDouble(i, k));
    }
}

TEST(DataVectors, StoredFormIsCountStepCursorWidthThenRawValues) {
    CArrayVect v(2);
    v.resize(2);
    uint16_t values[] = {1, 2, 0x0304, 0xFFFF};
    v.setBlock(0, 2, 1, values);
    std::vector<uint8_t> bytes = store(v);
    // Multi-byte fields are little-endian, so 0x0304 is stored as 4 then 3.
    std::vector<uint8_t> expected = {
        0xFF, 0xFF, 1, 0, 10, 0, 'C',  'A', 'r', 'r', 'a', 'y', 'V', 'e',
        'c',  't',  2, 0, 0,  0, 1,    0,   0,   0,   0,   0,   2,   0, // count, step, cursor, width
        1,    0,    2, 0, 4,  3, 0xFF, 0xFF};
    EXPECT_EQ(bytes, expected);
}

TEST(DataVectors, BadStoredFormsFailWithoutAllocating) {
    Cubyte2Vect v;
    v.resize(4);
    std::vector<uint8_t> good = store(v);
    // Truncated values.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    EXPECT_THROW(load(truncated), ArchiveError);
    // A count far beyond what the file holds.
    std::vector<uint8_t> huge = good;
    // The count follows the class record directly. Setting its top byte to 0x7F claims over two
    // billion samples, which must be rejected as BadCount.
    size_t countAt = 6 + std::strlen("Cubyte2Vect");
    huge[countAt + 3] = 0x7F;
    try {
        load(huge);
        FAIL() << "loaded";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.cause(), ArchiveError::Cause::BadCount);
    }
    // Zero values per sample.
    CArrayVect1 wide(2);
    std::vector<uint8_t> zeroWidth = store(wide);
    // An empty vector stores no values, so its last two bytes are the width. Zeroing the low byte
    // turns width 2 into 0.
    zeroWidth[zeroWidth.size() - 2] = 0;
    EXPECT_THROW(load(zeroWidth), ArchiveError);
    // Every truncation of a valid vector fails cleanly.
    CArrayVect1 rows(3);
    rows.resize(5);
    std::vector<uint8_t> full = store(rows);
    for (size_t n = 0; n < full.size(); ++n)
        EXPECT_THROW(load(std::vector<uint8_t>(full.begin(), full.begin() + long(n))), ArchiveError) << n;
}

TEST(DataVectors, BlockAccessClipsItsCount) {
    struct Case {
        uint32_t start, n, step, given;
    } cases[] = {{95, 10, 2, 2}, {0, 10, 2, 10}, {90, 10, 1, 10},
                 {91, 10, 1, 9}, {100, 1, 1, 0}, {5, 0, 1, 0}};
    auto v = filled<CdoubleVect>(100);
    for (const Case& c : cases) {
        // One extra slot, preset to -1, catches any write past the clipped count.
        std::vector<double> out(c.n + 1, -1);
        EXPECT_EQ(v->getBlock(c.start, c.n, c.step, out.data()), c.given)
            << c.start << " " << c.n << " " << c.step;
        for (uint32_t i = 0; i < c.given; ++i) EXPECT_EQ(out[i], 3.0 * (c.start + i * c.step));
        EXPECT_EQ(out[c.given], -1);
    }
    std::vector<uint32_t> in(10, 7);
    EXPECT_EQ(v->setBlock(95, 10, 2, in.data()), 2u);
    EXPECT_EQ(v->getDouble(97), 7.0);
    EXPECT_EQ(v->getDouble(99), 3.0 * 99); // the clipped count leaves the last one alone
}

TEST(DataVectors, WritesTruncateTowardZeroAndStayInRange) {
    Cbyte2Vect s;
    s.resize(4);
    // Conversion truncates toward zero (3.9 to 3, -3.9 to -3), saturates at the type's limit (1e9
    // to 32767) and turns NaN into 0.
    s.set(0, 3.9);
    s.set(1, -3.9);
    s.set(2, 1e9);
    s.set(3, std::nan(""));
    EXPECT_EQ(s.at(0), 3);
    EXPECT_EQ(s.at(1), -3);
    EXPECT_EQ(s.at(2), 32767);
    EXPECT_EQ(s.at(3), 0);
    EXPECT_FALSE(s.set(4, 1.0));
    Cubyte1Vect u;
    u.resize(1);
    u.set(0, -5);
    EXPECT_EQ(u.at(0), 0);
    uint16_t asWord = 9;
    // A read past the end reports failure and leaves the output untouched, while getDouble gives 0
    // and address gives null.
    EXPECT_FALSE(u.get(1, asWord));
    EXPECT_EQ(asWord, 9);
    EXPECT_EQ(u.getDouble(1), 0.0);
    EXPECT_EQ(u.address(1), nullptr);
}

TEST(DataVectors, ResizeKeepsSamplesZeroesNewOnesAndResetsAStrayCursor) {
    auto v = filled<Cubyte4Vect>(10);
    v->setCursor(8);
    ASSERT_TRUE(v->resize(12));
    // Growing keeps the old samples, so sample 9 still holds 27, and zeroes the new ones.
    // Shrinking below the cursor at 8 sends it back to 0.
    EXPECT_EQ(v->getDouble(9), 27.0);
    EXPECT_EQ(v->getDouble(11), 0.0);
    EXPECT_EQ(v->cursor(), 8u);
    ASSERT_TRUE(v->resize(5));
    EXPECT_EQ(v->cursor(), 0u);
    EXPECT_EQ(v->getDouble(4), 12.0);
}

TEST(DataVectors, SequentialAccessMovesTheCursorByStep) {
    auto v = filled<CfloatVect>(6);
    v->setStep(2);
    float a = 0, b = 0, c = 0, d = 0;
    // next reads at the cursor and then moves it by the step. Samples 0, 2 and 4 give 0, 6 and 12,
    // after which the cursor at 6 equals the count and next fails.
    EXPECT_TRUE(v->next(a));
    EXPECT_TRUE(v->next(b));
    EXPECT_TRUE(v->next(c));
    EXPECT_FALSE(v->next(d));
    EXPECT_EQ(a, 0.f);
    EXPECT_EQ(b, 6.f);
    EXPECT_EQ(c, 12.f);
    v->setCursor(1);
    EXPECT_TRUE(v->put(-1.5));
    EXPECT_TRUE(v->put(-2.5));
    EXPECT_EQ(v->getDouble(1), -1.5);
    EXPECT_EQ(v->getDouble(3), -2.5);
}

TEST(DataVectors, ClonesKeepClassWidthAndStep) {
    auto v = filled<CArrayVect>(10, 3);
    v->setStep(4);
    // Picks three samples from index 2, every third: samples 2, 5 and 8. The copy keeps the
    // source's step of 4, not the picking step.
    auto part = v->clone(2, 3, 3);
    EXPECT_EQ(&part->classInfo(), &CArrayVect::staticClassInfo());
    EXPECT_EQ(part->count(), 3u);
    EXPECT_EQ(part->width(), 3u);
    EXPECT_EQ(part->step(), 4u);
    EXPECT_EQ(part->getDouble(1, 2), v->getDouble(5, 2));
    EXPECT_EQ(part->getDouble(2, 0), v->getDouble(8, 0));
    auto empty = v->newEmpty();
    EXPECT_EQ(empty->count(), 0u);
    EXPECT_EQ(empty->width(), 3u);
    auto whole = v->clone();
    EXPECT_EQ(whole->count(), 10u);

    CdoubleVect target;
    target.resize(4);
    // From sample 8 only samples 8 and 9 exist, so two are copied: value 0 of each lands at target
    // positions 1 and 2 as 24 and 27.
    EXPECT_EQ(v->copyRange(8, 5, target, 1), 2u);
    EXPECT_EQ(target.at(1), 24.0);
    EXPECT_EQ(target.at(2), 27.0);
    EXPECT_EQ(target.at(3), 0.0);
}

TEST(DataVectors, FillFromPixelsAveragesEachSamplesOffsets) {
    const uint8_t pixels[] = {10, 20, 30, 41, 50, 60};
    Cubyte1Vect v;
    v.resize(3);
    // Each sample averages its own group of offsets, truncating. Offsets 0 and 1 give (10 + 20) /
    // 2 = 15, offsets 5 and 5 give 60, and the return is the number of samples filled.
    EXPECT_EQ(v.fillFromPixels(pixels, {0, 1, 2, 3, 5, 5}, 2), 3u);
    EXPECT_EQ(v.at(0), 15);
    EXPECT_EQ(v.at(1), 35); // (30 + 41) / 2 truncated
    EXPECT_EQ(v.at(2), 60);
    EXPECT_EQ(v.fillFromPixels(pixels, {4}, 1), 1u);
    EXPECT_EQ(v.at(0), 50);
}

TEST(DataVectors, TypeCodesMakeTheirClasses) {
    // Codes 1 to 8 each make a scalar class that maps back to the same code. Codes outside that
    // range give null, and classes without a code report 0.
    for (int code = 1; code <= 8; ++code) {
        auto v = createDataVect(code, 3);
        ASSERT_TRUE(v);
        EXPECT_EQ(dataTypeCode(*v), code);
        EXPECT_EQ(v->count(), 3u);
    }
    EXPECT_EQ(createDataVect(0, 3), nullptr);
    EXPECT_EQ(createDataVect(9, 3), nullptr);
    EXPECT_EQ(dataTypeCode(CArrayVect1(2)), 0);
    EXPECT_STREQ(dataTypeName(2), "1 byte unsigned integer");
    EXPECT_STREQ(dataTypeName(8), "double float");
}
