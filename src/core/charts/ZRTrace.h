#pragma once
// One curve: a vector of samples and the attributes that turn sample indices and
// raw values into x and y in user units. A trace may be a ring buffer (circular),
// whose oldest sample sits at `origin`.

#include "core/charts/CdataVect.h"

#include <memory>
#include <string>

inline constexpr const char* LowMemoryMessage = "Low memory.  Save all data & exit.";

class ZRTrace : public Serializable {
    ORVALIS_SERIAL_CLASS(ZRTrace)
public:
    static constexpr uint32_t CurrentVersion = 0x5A000008;
    static constexpr uint32_t FirstVersion = 0x5A000001;

    ZRTrace() = default;
    // A trace with a vector of data type code 1 ... 8 and `size` zero samples; when
    // the vector cannot be made the trace has none and the user is told.
    ZRTrace(int typeCode, uint32_t size);
    ZRTrace(const ZRTrace&) = delete;
    ZRTrace& operator=(const ZRTrace&) = delete;

    void Serialize(Archive& ar) override;

    virtual std::unique_ptr<ZRTrace> clone() const;
    // A trace of the same class with default attributes and no vector.
    virtual std::unique_ptr<ZRTrace> newEmpty() const;
    // Origin back to 0 and the vector resized; false (logged, user told) when that fails.
    virtual bool resizedata(uint32_t size);
    // Every attribute but the samples.
    virtual void copyAttributes(const ZRTrace& other);
    // The attributes of `other` and its samples from index first up to, not including, last
    // (the two are put in order first).
    virtual bool takeRange(const ZRTrace& other, int first, int last);
    virtual void zeroSample(uint32_t i);
    // A clone of the other trace's vector, with its ring state.
    virtual void takeVector(const ZRTrace& other);
    // Replaces the vector with a copy of another data type; false when that cannot be done.
    virtual bool convertDataType(int typeCode);
    // Appends the other trace's samples from first up to, not including, last; when
    // last lies before first the range walks round the end of the other vector.
    virtual bool appendRange(const ZRTrace& other, uint32_t first, uint32_t last);
    // All attributes back to their defaults; the vector is kept.
    virtual void reset();

    uint32_t size() const { return vector ? vector->count() : 0; }
    // x of sample i in x units.
    double xOf(uint32_t i) const;
    // Index i moved by d: wraps round a circular trace, stays inside a plain one.
    uint32_t moveIndex(uint32_t i, int64_t d) const;

    std::unique_ptr<CdataVect> vector;
    double dispYScale = 1.0;
    double dispXScale = 1.0;
    int32_t dispYOffset = 0;
    double plotScale = 0.0; // working value of the chart view, not stored
    uint8_t hidden = 0;
    uint8_t showPoints = 0;
    int32_t pointSize = 5;
    int32_t circular = 0;
    int32_t origin = 0;
    int32_t startMs = 0;
    double yFactor = 1.0;
    double yZero = 0.0;
    double xStep = 1.0;
    uint32_t colour = 0;
    std::string name, yUnits, xUnits;
    int32_t yGroup = 0;

protected:
    void copyTraceFields(const ZRTrace& other);
};
