/*
 * Behaviour the typed sample vectors share: the abstract class record, empty copies of the same
 * class, clipping of block ranges, copying between classes, filling from pixel bytes, the stored
 * header, and the mapping between type codes 1 ... 8, the concrete classes and their names.
 * copyRange and fillFromPixels work only through the virtual getDouble and set, so they convert
 * through double whatever the element type.
 */
#include "core/charts/CdataVect.h"

#include "core/charts/TypedVectors.h"

#include <bit>

// Blocks are stored as their memory bytes, so the build only accepts little-endian hosts.
static_assert(std::endian::native == std::endian::little, "vector blocks are stored as they lie in memory");

const ClassInfo& CdataVect::staticClassInfo() {
    // The create function gives null: the abstract class cannot be made from its record.
    static const ClassInfo info{"CdataVect", 1, nullptr,
                                []() -> std::unique_ptr<Serializable> { return nullptr; }};
    return info;
}

std::unique_ptr<CdataVect> CdataVect::newEmpty() const {
    // create() makes the concrete class through the object's own class record; the copy starts
    // with no samples and cursor 0.
    std::unique_ptr<CdataVect> copy(static_cast<CdataVect*>(classInfo().create().release()));
    copy->width_ = width_;
    copy->step_ = step_;
    return copy;
}

uint32_t CdataVect::clippedCount(uint32_t start, uint32_t n, uint32_t step) const {
    if (start >= count_ || n == 0) return 0;
    // The last index is computed in 64 bits so it cannot wrap; count 10, start 2, n 5, step 2
    // gives index 10, not below 10, so the next line returns (10 − 2) / 2 = 4 samples: 2, 4, 6, 8.
    if (uint64_t(n - 1) * step + start < count_) return n;
    return (count_ - start) / step; // step > 0 here: with step 0 every sample lies at start
}

uint32_t CdataVect::copyRange(uint32_t start, uint32_t n, CdataVect& dest, uint32_t destStart) const {
    uint32_t given = clippedCount(start, n, 1);
    // Only the values both vectors hold are copied; the destination's extra values keep their
    // contents.
    uint16_t values = std::min(width_, dest.width_);
    uint32_t done = 0;
    // Also stops at the end of the destination; the return is the samples actually copied.
    for (; done < given && destStart + uint64_t(done) < dest.count_; ++done)
        for (uint16_t v = 0; v < values; ++v) dest.set(destStart + done, getDouble(start + done, v), v);
    return done;
}

uint32_t CdataVect::fillFromPixels(const uint8_t* base, const std::vector<ptrdiff_t>& offsets, size_t per) {
    if (per == 0) return 0;
    // Limited by the vector's length and by whole groups of `per` offsets; offsets left over are
    // ignored.
    uint32_t samples = uint32_t(std::min<size_t>(count_, offsets.size() / per));
    for (uint32_t i = 0; i < samples; ++i) {
        unsigned sum = 0;
        for (size_t k = 0; k < per; ++k) sum += base[offsets[i * per + k]];
        set(i, double(sum / per));
    }
    return samples;
}

void CdataVect::serializeHeader(Archive& ar) {
    if (ar.isStoring()) {
        // The step is stored in 16 bits, so it reads back in the range 0 ... 65535.
        ar << count_ << uint16_t(step_) << cursor_;
        if (storesWidth()) ar << width_;
        return;
    }
    uint16_t step = 1;
    ar >> count_ >> step >> cursor_;
    step_ = step;
    // Classes that do not store a width get width 1.
    width_ = 1;
    if (storesWidth()) {
        ar >> width_;
        if (width_ == 0) throw ArchiveError(ArchiveError::Cause::BadData, "vector with 0 values per sample");
    }
}

std::unique_ptr<CdataVect> createDataVect(int typeCode, uint32_t count) {
    std::unique_ptr<CdataVect> vector;
    switch (typeCode) {
    case 1:
        vector = std::make_unique<Cbyte1Vect>();
        break;
    case 2:
        vector = std::make_unique<Cubyte1Vect>();
        break;
    case 3:
        vector = std::make_unique<Cbyte2Vect>();
        break;
    case 4:
        vector = std::make_unique<Cubyte2Vect>();
        break;
    case 5:
        vector = std::make_unique<Cbyte4Vect>();
        break;
    case 6:
        vector = std::make_unique<Cubyte4Vect>();
        break;
    case 7:
        vector = std::make_unique<CfloatVect>();
        break;
    case 8:
        vector = std::make_unique<CdoubleVect>();
        break;
    default:
        return nullptr;
    }
    // A failed allocation gives null rather than an empty vector.
    if (!vector->resize(count)) return nullptr;
    return vector;
}

int dataTypeCode(const CdataVect& vector) {
    const ClassInfo* info = &vector.classInfo();
    const ClassInfo* codes[] = {&Cbyte1Vect::staticClassInfo(), &Cubyte1Vect::staticClassInfo(),
                                &Cbyte2Vect::staticClassInfo(), &Cubyte2Vect::staticClassInfo(),
                                &Cbyte4Vect::staticClassInfo(), &Cubyte4Vect::staticClassInfo(),
                                &CfloatVect::staticClassInfo(), &CdoubleVect::staticClassInfo()};
    // The codes follow the order of createDataVect's cases, so a code found here creates the same
    // class again.
    for (int i = 0; i < 8; ++i)
        if (codes[i] == info) return i + 1;
    return 0;
}

const char* dataTypeName(int typeCode) {
    static const char* const names[] = {
        "1 byte integer", "1 byte unsigned integer", "2 byte integer", "2 byte unsigned integer",
        "4 byte integer", "4 byte unsigned integer", "float",          "double float"};
    // A code outside 1 ... 8 gives the empty name.
    return typeCode >= 1 && typeCode <= 8 ? names[typeCode - 1] : "";
}
