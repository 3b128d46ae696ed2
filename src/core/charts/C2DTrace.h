#pragma once
// A trace with an x value per sample, and the Doppler calculation parameters of
// the monitor signals it was first made for.

#include "core/charts/TraceSamples.h"
#include "core/charts/TypedVectors.h"
#include "core/charts/ZRTrace.h"

struct NumberFormat {
    int mode = 1;
    bool flag = false;
    int value = 0;
};

class C2DTrace : public ZRTrace {
    ORVALIS_SERIAL_CLASS(C2DTrace)
public:
    static constexpr uint32_t CurrentVersion = 4;

    C2DTrace() = default;
    C2DTrace(int typeCode, uint32_t size) : ZRTrace(typeCode, size) {}

    void Serialize(Archive& ar) override;
    void copyAttributes(const ZRTrace& other) override;
    void reset() override;

    // "correlogram of " + name: for every sample of the range (in time order)
    // the match of its values with those of the sample `gap` places earlier,
    // shifted by k = 0 ... width / 2 - 1 points: 1000 x r^2 of the first half of
    // the earlier sample against width / 2 points of this one from point k on
    // (wrapping at its end). Samples without an earlier one give zero rows. A
    // shift becomes a speed through the y factor: y factor / (gap x x step), in
    // y units per x unit. Null for fewer than 4 values per sample or an empty range.
    std::unique_ptr<C2DTrace> correlogram(SampleRange range, int gap = 1) const;
    // "FFT of " + name: the amplitude spectrum of every sample's values (bins 0
    // ... width / 2 of an FFTW transform, 2 |X| / width, |X| / width at bin 0 and
    // at the last bin of an even width), the y factor in cycles per y unit and
    // p1 the largest amplitude, so the picture spans the grey levels. Null for
    // fewer than 2 values per sample or an empty range.
    std::unique_ptr<C2DTrace> fft(SampleRange range) const;

    std::unique_ptr<CdoubleVect> xVector;
    double p1 = 500.0, p2 = 2.0, p3 = 1.0, p4 = 1000.0, p5 = 0.0;
    NumberFormat numberFormat;
};

class CDopTrace : public C2DTrace {
    ORVALIS_SERIAL_CLASS(CDopTrace)
public:
    using C2DTrace::C2DTrace;
};
