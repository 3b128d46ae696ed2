#pragma once
// Typed sample vectors: one class per element type behind one interface.
// A sample holds `width` values (1 for the one-dimensional classes); values are
// kept zero-filled, and every index past the end is refused, never read.

#include "core/archive/Archive.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CdataVect : public Serializable {
public:
    // Abstract: the class record belongs to the concrete classes.
    static const ClassInfo& staticClassInfo();

    uint32_t count() const { return count_; }
    uint16_t width() const { return width_; }
    uint16_t elementSize() const { return elementSize_; }
    uint32_t step() const { return step_; }
    uint32_t cursor() const { return cursor_; }
    void setStep(uint32_t step) { step_ = step; }
    void setCursor(uint32_t cursor) { cursor_ = cursor; }
    // Whether the stored form carries the width (the multi-value classes).
    virtual bool storesWidth() const { return false; }

    // A new vector of the same class holding samples start, start + step, ... (clipped).
    virtual std::unique_ptr<CdataVect> clone(uint32_t start, uint32_t n, uint32_t step) const = 0;
    std::unique_ptr<CdataVect> clone() const { return clone(0, count_, 1); }
    // An empty vector of the same class with the same width and step.
    std::unique_ptr<CdataVect> newEmpty() const;

    // One value: the first value of sample i, or value `offset` of it. Out of range gives 0.
    virtual double getDouble(uint32_t i, uint32_t offset = 0) const = 0;
    virtual bool get(uint32_t i, uint16_t& value) const = 0;
    virtual bool get(uint32_t i, uint32_t& value) const = 0;
    virtual bool get(uint32_t i, float& value) const = 0;
    virtual bool get(uint32_t i, double& value) const = 0;

    // Sequential reads: the value at the cursor, then the cursor moves on by step.
    template <typename T> bool next(T& value) {
        if (!get(cursor_, value)) return false;
        cursor_ += step_;
        return true;
    }

    // Samples the block access gives for n samples from start at the given step.
    uint32_t clippedCount(uint32_t start, uint32_t n, uint32_t step) const;
    // Block reads: width values per sample into `out`; returns the samples given.
    virtual uint32_t getBlock(uint32_t start, uint32_t n, uint32_t step, uint16_t* out) const = 0;
    virtual uint32_t getBlock(uint32_t start, uint32_t n, uint32_t step, uint32_t* out) const = 0;
    virtual uint32_t getBlock(uint32_t start, uint32_t n, uint32_t step, float* out) const = 0;
    virtual uint32_t getBlock(uint32_t start, uint32_t n, uint32_t step, double* out) const = 0;

    // The first byte of sample i, null past the end.
    virtual void* address(uint32_t i) = 0;
    const void* address(uint32_t i) const { return const_cast<CdataVect*>(this)->address(i); }

    // New samples are zero; the cursor returns to 0 when it lies beyond the new count.
    // A failed allocation leaves the vector empty and returns false.
    virtual bool resize(uint32_t count) = 0;

    // Writes the first value of sample i (or value `offset`); integer classes truncate toward zero.
    virtual bool set(uint32_t i, double value, uint32_t offset = 0) = 0;
    bool put(double value) {
        if (!set(cursor_, value)) return false;
        cursor_ += step_;
        return true;
    }
    virtual uint32_t setBlock(uint32_t start, uint32_t n, uint32_t step, const uint16_t* in) = 0;
    virtual uint32_t setBlock(uint32_t start, uint32_t n, uint32_t step, const uint32_t* in) = 0;
    virtual uint32_t setBlock(uint32_t start, uint32_t n, uint32_t step, const float* in) = 0;
    virtual uint32_t setBlock(uint32_t start, uint32_t n, uint32_t step, const double* in) = 0;

    // Copies n samples from start into `dest` from index destStart on (converted through double).
    uint32_t copyRange(uint32_t start, uint32_t n, CdataVect& dest, uint32_t destStart = 0) const;

    // Fills the samples from 8-bit pixels: sample i is the average of the pixels at
    // base[offsets[i * per + k]] for k < per (truncated), one pixel when per is 1.
    // The caller guarantees that every offset lies inside its pixel buffer.
    uint32_t fillFromPixels(const uint8_t* base, const std::vector<ptrdiff_t>& offsets, size_t per);

    // All values 0.
    virtual void clear() = 0;

protected:
    explicit CdataVect(uint16_t elementSize) : elementSize_(elementSize) {}
    void serializeHeader(Archive& ar);

    uint16_t width_ = 1;
    uint16_t elementSize_;
    uint32_t count_ = 0;
    uint32_t step_ = 1;
    uint32_t cursor_ = 0;
};

// Data type codes 1 ... 8 of the one-dimensional classes.
std::unique_ptr<CdataVect> createDataVect(int typeCode, uint32_t count);
// The code of a vector's class, 0 for the multi-value classes.
int dataTypeCode(const CdataVect& vector);
// "1 byte integer", ... "double float"; empty for an unknown code.
const char* dataTypeName(int typeCode);
