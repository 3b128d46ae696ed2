/*
 * Loads, stores, copies and reshapes ZRTrace objects. Serialize writes the current version, every
 * stored attribute and the vector; on reading it accepts any version and fills defaults for fields
 * an older file lacks. The copy helpers build on each other: clone uses newEmpty, copyAttributes
 * and takeVector, while takeRange and appendRange move samples through the vector's clone and
 * copyRange. xOf and moveIndex turn indices into positions using origin and circular.
 */
#include "core/charts/ZRTrace.h"

#include "core/shell/Log.h"
#include "core/shell/UserPrompts.h"

#include <cmath>
#include <limits>

ORVALIS_SERIAL_IMPLEMENT(ZRTrace, nullptr, 1)

ZRTrace::ZRTrace(int typeCode, uint32_t size) {
    // createDataVect gives null when the vector cannot be made, and the trace is then left without
    // one.
    vector = createDataVect(typeCode, size);
    if (!vector) userPrompts().message(LowMemoryMessage);
}

namespace {
// Older files keep some doubles as floats.
double readReal(Archive& ar, bool asFloat) {
    if (asFloat) {
        float value = 0;
        ar >> value;
        return value;
    }
    double value = 0;
    ar >> value;
    return value;
}

int32_t truncateToInt(double value) {
    if (!std::isfinite(value)) return 0;
    if (value <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (value >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}
} // namespace

void ZRTrace::Serialize(Archive& ar) {
    if (ar.isStoring()) {
        ar << CurrentVersion << colour << uint32_t(origin) << yFactor << xStep;
        ar.writeObject(vector.get());
        ar << dispYScale << dispXScale << uint32_t(startMs) << uint32_t(dispYOffset);
        ar << name << xUnits << yUnits;
        ar << uint32_t(circular) << yZero << uint32_t(yGroup) << uint32_t(hidden) << uint32_t(showPoints)
           << uint32_t(pointSize);
        return;
    }
    // The first word is a version when it is at least FirstVersion. In unversioned files it is the
    // colour, and version stays 0, so every older path below applies.
    uint32_t first = 0, version = 0;
    ar >> first;
    if (first >= FirstVersion) {
        version = first;
        ar >> colour;
    } else {
        colour = first; // written before traces carried a version
    }
    uint32_t word = 0;
    ar >> word;
    origin = int32_t(word);
    // Versions below 0x5A000003 keep the four scale values as floats.
    bool floats = version < 0x5A000003;
    yFactor = readReal(ar, floats);
    xStep = readReal(ar, floats);
    vector = ar.readObject<CdataVect>();
    dispYScale = readReal(ar, floats);
    dispXScale = readReal(ar, floats);
    if (version < 0x5A000002) {
        double start = 0;
        ar >> start;
        // Versions below 0x5A000002 keep the start as a double, converted by *1000/dispXScale: 2.5
        // with dispXScale 2 gives 1250. truncateToInt turns an infinite or NaN result, such as one
        // from a zero scale, into 0.
        startMs = truncateToInt(start * 1000 / dispXScale);
    } else {
        ar >> word;
        startMs = int32_t(word);
    }
    ar >> word;
    dispYOffset = int32_t(word);
    ar >> name >> xUnits >> yUnits;
    // These are defaults for fields the file may lack. showPoints and pointSize are not reset, so
    // they keep their values when the file does not hold them.
    circular = 1;
    yZero = 0.0;
    yGroup = 0;
    hidden = 0;
    if (version >= 0x5A000004) ar >> word, circular = int32_t(word);
    if (version >= 0x5A000005) ar >> yZero;
    if (version >= 0x5A000006) ar >> word, yGroup = int32_t(word);
    if (version >= 0x5A000007) ar >> word, hidden = word != 0;
    if (version > 0x5A000007) {
        ar >> word;
        showPoints = word != 0;
        ar >> word;
        pointSize = int32_t(word);
    }
    // An empty loaded vector is dropped and reported as low memory.
    if (vector && vector->count() == 0) {
        vector.reset();
        userPrompts().message(LowMemoryMessage);
    }
    // origin must index a stored sample; otherwise it goes back to 0.
    if (size() == 0 || origin < 0 || uint32_t(origin) >= size()) origin = 0;
}

std::unique_ptr<ZRTrace> ZRTrace::newEmpty() const {
    // Creates the trace through the class registry, so a derived trace yields its own class.
    return std::unique_ptr<ZRTrace>(static_cast<ZRTrace*>(classInfo().create().release()));
}

std::unique_ptr<ZRTrace> ZRTrace::clone() const {
    std::unique_ptr<ZRTrace> copy = newEmpty();
    copy->copyAttributes(*this);
    copy->takeVector(*this);
    return copy;
}

bool ZRTrace::resizedata(uint32_t size) {
    // origin is cleared first because resizing changes which index holds the oldest sample.
    origin = 0;
    if (vector && vector->resize(size)) return true;
    logPrintf("ZRTrace::resizedata failed size=%ul\n", size);
    userPrompts().message(LowMemoryMessage);
    return false;
}

void ZRTrace::copyTraceFields(const ZRTrace& other) {
    dispYScale = other.dispYScale;
    dispXScale = other.dispXScale;
    dispYOffset = other.dispYOffset;
    plotScale = other.plotScale;
    hidden = other.hidden;
    showPoints = other.showPoints;
    pointSize = other.pointSize;
    circular = other.circular;
    origin = other.origin;
    startMs = other.startMs;
    yFactor = other.yFactor;
    yZero = other.yZero;
    xStep = other.xStep;
    colour = other.colour;
    name = other.name;
    yUnits = other.yUnits;
    xUnits = other.xUnits;
    yGroup = other.yGroup;
}

void ZRTrace::copyAttributes(const ZRTrace& other) {
    copyTraceFields(other);
}

bool ZRTrace::takeRange(const ZRTrace& other, int first, int last) {
    // Reversed bounds are swapped, so (7, 2) copies samples 2 to 6. A negative first is raised to
    // 0, so (-3, 5) copies samples 0 to 4. The copy is a plain trace with origin 0.
    if (first > last) std::swap(first, last);
    copyAttributes(other);
    origin = 0;
    circular = 0;
    if (!other.vector) {
        vector.reset();
        return false;
    }
    first = std::max(first, 0);
    vector = other.vector->clone(uint32_t(first), uint32_t(std::max(last - first, 0)), 1);
    return true;
}

void ZRTrace::zeroSample(uint32_t i) {
    if (vector) vector->set(i, 0.0);
}

void ZRTrace::takeVector(const ZRTrace& other) {
    // origin and circular are copied with the samples because they describe where the ring starts
    // in this vector.
    vector = other.vector ? other.vector->clone() : nullptr;
    if (vector) vector->setCursor(other.vector->cursor());
    origin = other.origin;
    circular = other.circular;
}

bool ZRTrace::convertDataType(int typeCode) {
    if (!vector || vector->width() != 1) return false;
    std::unique_ptr<CdataVect> converted = createDataVect(typeCode, vector->count());
    if (!converted) return false;
    vector->copyRange(0, vector->count(), *converted);
    converted->setStep(vector->step());
    converted->setCursor(vector->cursor());
    vector = std::move(converted);
    return true;
}

bool ZRTrace::appendRange(const ZRTrace& other, uint32_t first, uint32_t last) {
    if (!other.vector) return false;
    uint32_t n = other.vector->count();
    if (first >= n) return false;
    last = std::min(last, n);
    // A range can wrap: with 10 samples, first 7 and last 3 take samples 7, 8, 9 and then 0, 1, 2,
    // six in all. last is clamped to the count first.
    uint64_t taken = last >= first ? uint64_t(last - first) : uint64_t(n - first) + last;
    if (!vector) vector = other.vector->newEmpty();
    uint32_t at = vector->count();
    if (taken == 0) return true;
    // The 64-bit sum catches a new count past the uint32_t limit before resize is called.
    if (uint64_t(at) + taken > std::numeric_limits<uint32_t>::max() ||
        !vector->resize(at + uint32_t(taken))) {
        userPrompts().message(LowMemoryMessage);
        return false;
    }
    if (last >= first) {
        other.vector->copyRange(first, last - first, *vector, at);
    } else {
        other.vector->copyRange(first, n - first, *vector, at);
        other.vector->copyRange(0, last, *vector, at + (n - first));
    }
    return true;
}

void ZRTrace::reset() {
    // A default-constructed trace supplies the defaults, and copyTraceFields leaves the vector
    // alone.
    ZRTrace defaults;
    copyTraceFields(defaults);
}

double ZRTrace::xOf(uint32_t i) const {
    int64_t n = size();
    // k is (i - origin) mod n, kept non-negative. With 10 samples, origin 7 and i 2: (2 - 7) % 10
    // = -5, plus 10 gives 5, so x is 5 * xStep + startMs / 1000.
    int64_t k = n ? ((int64_t(i) - origin) % n + n) % n : 0;
    return double(k) * xStep + startMs * 0.001;
}

uint32_t ZRTrace::moveIndex(uint32_t i, int64_t d) const {
    int64_t n = size();
    if (n == 0) return 0;
    if (d >= 0) {
        int64_t moved = int64_t(i) + d;
        if (moved < n) return uint32_t(moved);
        // Past the end, a circular trace wraps and a plain one stops at n - 1. On 10 samples, i 8
        // plus 5 gives 3 or 9.
        return uint32_t(circular ? moved % n : n - 1);
    }
    int64_t back = -d;
    if (circular) {
        // Backward moves wrap too: on 10 samples, i 2 minus 5 gives 7. A plain trace stops at 0.
        back %= n;
        return uint32_t(int64_t(i) < back ? int64_t(i) - back + n : int64_t(i) - back);
    }
    return uint32_t(int64_t(i) < back ? 0 : int64_t(i) - back);
}
