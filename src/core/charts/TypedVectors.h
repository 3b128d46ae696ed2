/*
 * Stores chart samples in one flat std::vector of a single element type, with width_ values per
 * sample laid out sample after sample, and converts them to and from uint16_t, uint32_t, float and
 * double through vectdetail::convert. CTypedVect holds all the logic: single and block reads and
 * writes, cloning of a strided sub-range, resizing, and archive input and output, using count_,
 * width_ and cursor_ from CdataVect. The named classes below only fix the element type and declare
 * a serial class. Three of them report storesWidth() true and take a width for several values per
 * sample.
 */
#pragma once
// The eleven concrete vector classes: one element type each, and three that keep
// several values per sample (rows of a space-time picture, two-dimensional traces).

#include "core/charts/CdataVect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>

namespace vectdetail {
// A value converted to another numeric type without undefined behaviour: floating
// values are truncated and limited to the target's range (NaN becomes 0).
template <typename Out, typename In> Out convert(In value) {
    // Floating to integral: the range checks come before the cast on the last line, so that cast
    // never sees a value out of range. For int8_t, 300.7 gives 127, -1e10 gives -128, 3.9 gives 3
    // and NaN gives 0.
    if constexpr (std::is_floating_point_v<In> && std::is_integral_v<Out>) {
        if (std::isnan(value)) return 0;
        if (value <= double(std::numeric_limits<Out>::lowest())) return std::numeric_limits<Out>::lowest();
        if (value >= double(std::numeric_limits<Out>::max())) return std::numeric_limits<Out>::max();
        return Out(value);
    } else if constexpr (std::is_same_v<Out, float> && std::is_same_v<In, double>) {
        // Finite doubles beyond float's range are limited, so 1e39 becomes the largest float.
        // Infinities and NaN go through the plain cast.
        if (std::isfinite(value) && std::fabs(value) > double(std::numeric_limits<float>::max()))
            return value > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
        return float(value);
    } else {
        // Every other pair uses the plain cast. An unsigned target of fewer bits keeps the value
        // modulo its range, so uint32_t 70000 becomes uint16_t 4464.
        return static_cast<Out>(value);
    }
}
} // namespace vectdetail

template <typename T> class CTypedVect : public CdataVect {
public:
    using Element = T;

    // Value `offset` of sample i as the element type, 0 past the end.
    T at(uint32_t i, uint32_t offset = 0) const {
        // index() gives values_.size() for an out-of-range sample or offset, which lands on the 0
        // branch.
        size_t k = index(i, offset);
        return k < values_.size() ? values_[k] : T(0);
    }
    const std::vector<T>& values() const { return values_; }
    std::vector<T>& values() { return values_; }

    using CdataVect::clone;
    // Copies `given` samples (start, start+step, start+2*step and so on), each with all width_
    // values, into a new vector of the same class. When resize fails, the empty copy is returned.
    std::unique_ptr<CdataVect> clone(uint32_t start, uint32_t n, uint32_t step) const override {
        std::unique_ptr<CdataVect> copy = newEmpty();
        auto& typed = static_cast<CTypedVect<T>&>(*copy);
        uint32_t given = clippedCount(start, n, step);
        if (!typed.resize(given)) return copy;
        for (uint32_t i = 0; i < given; ++i)
            std::copy_n(values_.begin() + index(start + i * step, 0), width_,
                        typed.values_.begin() + index(i, 0));
        return copy;
    }

    double getDouble(uint32_t i, uint32_t offset = 0) const override { return double(at(i, offset)); }
    bool get(uint32_t i, uint16_t& value) const override { return getAs(i, value); }
    bool get(uint32_t i, uint32_t& value) const override { return getAs(i, value); }
    bool get(uint32_t i, float& value) const override { return getAs(i, value); }
    bool get(uint32_t i, double& value) const override { return getAs(i, value); }

    uint32_t getBlock(uint32_t s, uint32_t n, uint32_t k, uint16_t* out) const override {
        return read(s, n, k, out);
    }
    uint32_t getBlock(uint32_t s, uint32_t n, uint32_t k, uint32_t* out) const override {
        return read(s, n, k, out);
    }
    uint32_t getBlock(uint32_t s, uint32_t n, uint32_t k, float* out) const override {
        return read(s, n, k, out);
    }
    uint32_t getBlock(uint32_t s, uint32_t n, uint32_t k, double* out) const override {
        return read(s, n, k, out);
    }

    // Points to the first of the sample's width_ values, and is nullptr at or past count_.
    void* address(uint32_t i) override { return i < count_ ? &values_[index(i, 0)] : nullptr; }

    // values_ holds count * width_ elements. When allocation fails, the vector is emptied and
    // count_ and cursor_ go to 0, so the count never disagrees with values_.
    bool resize(uint32_t count) override {
        // The same count returns at once, so a width change alone does not reshape values_.
        if (count == count_) return true;
        try {
            values_.resize(size_t(count) * width_, T(0));
        } catch (const std::bad_alloc&) {
            values_.clear();
            count_ = cursor_ = 0;
            return false;
        } catch (const std::length_error&) {
            values_.clear();
            count_ = cursor_ = 0;
            return false;
        }
        count_ = count;
        // A cursor beyond the new count restarts at 0.
        if (cursor_ > count_) cursor_ = 0;
        return true;
    }

    bool set(uint32_t i, double value, uint32_t offset = 0) override {
        size_t k = index(i, offset);
        // Out-of-range writes are refused with false, and the index computed above is not used for
        // them.
        if (i >= count_ || offset >= width_) return false;
        values_[k] = vectdetail::convert<T>(value);
        return true;
    }
    uint32_t setBlock(uint32_t s, uint32_t n, uint32_t k, const uint16_t* in) override {
        return write(s, n, k, in);
    }
    uint32_t setBlock(uint32_t s, uint32_t n, uint32_t k, const uint32_t* in) override {
        return write(s, n, k, in);
    }
    uint32_t setBlock(uint32_t s, uint32_t n, uint32_t k, const float* in) override {
        return write(s, n, k, in);
    }
    uint32_t setBlock(uint32_t s, uint32_t n, uint32_t k, const double* in) override {
        return write(s, n, k, in);
    }

    // Every value becomes 0; count and width stay.
    void clear() override { std::fill(values_.begin(), values_.end(), T(0)); }

    void Serialize(Archive& ar) override {
        serializeHeader(ar);
        // Storing writes the raw element bytes after the header, with no count of their own.
        if (ar.isStoring()) {
            ar.write(values_.data(), values_.size() * sizeof(T));
            return;
        }
        // Loading sizes the data from count_ and width_ as they stand after serializeHeader, and
        // checks that size against the bytes left in the archive before allocating. A damaged
        // count therefore throws ArchiveError instead of asking for a huge allocation.
        uint64_t bytes = uint64_t(count_) * width_ * sizeof(T);
        if (bytes > ar.remaining())
            throw ArchiveError(ArchiveError::Cause::BadCount,
                               "vector of " + std::to_string(count_) +
                                   " samples is larger than the file can hold");
        values_.assign(size_t(count_) * width_, T(0));
        ar.readExact(values_.data(), size_t(bytes));
    }

protected:
    CTypedVect() : CdataVect(sizeof(T)) {}
    size_t index(uint32_t i, uint32_t offset) const {
        // Row-major layout: sample i, offset v sits at i * width_ + v. With width 3, sample 2
        // offset 1 is element 7.
        return offset < width_ && i < count_ ? size_t(i) * width_ + offset : values_.size();
    }

private:
    // Reads only offset 0 of the sample.
    template <typename Out> bool getAs(uint32_t i, Out& value) const {
        if (i >= count_) return false;
        value = vectdetail::convert<Out>(values_[index(i, 0)]);
        return true;
    }
    // out receives given * width_ values packed without gaps, whatever the step. The clipped count
    // is returned.
    template <typename Out> uint32_t read(uint32_t start, uint32_t n, uint32_t step, Out* out) const {
        uint32_t given = clippedCount(start, n, step);
        for (uint32_t i = 0; i < given; ++i)
            for (uint32_t v = 0; v < width_; ++v)
                out[size_t(i) * width_ + v] = vectdetail::convert<Out>(values_[index(start + i * step, v)]);
        return given;
    }
    // in is read as given * width_ packed values, and each is converted to T.
    template <typename In> uint32_t write(uint32_t start, uint32_t n, uint32_t step, const In* in) {
        uint32_t given = clippedCount(start, n, step);
        for (uint32_t i = 0; i < given; ++i)
            for (uint32_t v = 0; v < width_; ++v)
                values_[index(start + i * step, v)] = vectdetail::convert<T>(in[size_t(i) * width_ + v]);
        return given;
    }

    std::vector<T> values_;
};

class Cbyte1Vect : public CTypedVect<int8_t> {
    ORVALIS_SERIAL_CLASS(Cbyte1Vect)
};
class Cubyte1Vect : public CTypedVect<uint8_t> {
    ORVALIS_SERIAL_CLASS(Cubyte1Vect)
public:
    Cubyte1Vect() = default;
    explicit Cubyte1Vect(std::vector<uint8_t> samples);
};
class Cbyte2Vect : public CTypedVect<int16_t> {
    ORVALIS_SERIAL_CLASS(Cbyte2Vect)
};
class Cubyte2Vect : public CTypedVect<uint16_t> {
    ORVALIS_SERIAL_CLASS(Cubyte2Vect)
};
class Cbyte4Vect : public CTypedVect<int32_t> {
    ORVALIS_SERIAL_CLASS(Cbyte4Vect)
};
class Cubyte4Vect : public CTypedVect<uint32_t> {
    ORVALIS_SERIAL_CLASS(Cubyte4Vect)
};
class CfloatVect : public CTypedVect<float> {
    ORVALIS_SERIAL_CLASS(CfloatVect)
};
class CdoubleVect : public CTypedVect<double> {
    ORVALIS_SERIAL_CLASS(CdoubleVect)
public:
    CdoubleVect() = default;
    explicit CdoubleVect(std::vector<double> samples);
};

// Several values per sample; the width must be set before the first resize.
class CArrayVect1 : public Cubyte1Vect {
    ORVALIS_SERIAL_CLASS(CArrayVect1)
public:
    CArrayVect1() = default;
    explicit CArrayVect1(uint16_t width) { setWidth(width); }
    bool storesWidth() const override { return true; }
    void setWidth(uint16_t width);
};
class CArrayVect : public Cubyte2Vect {
    ORVALIS_SERIAL_CLASS(CArrayVect)
public:
    CArrayVect() = default;
    explicit CArrayVect(uint16_t width) { setWidth(width); }
    bool storesWidth() const override { return true; }
    void setWidth(uint16_t width);
};
class Cdouble2DVect : public CdoubleVect {
    ORVALIS_SERIAL_CLASS(Cdouble2DVect)
public:
    Cdouble2DVect() = default;
    explicit Cdouble2DVect(uint16_t width) { setWidth(width); }
    bool storesWidth() const override { return true; }
    void setWidth(uint16_t width);
};
