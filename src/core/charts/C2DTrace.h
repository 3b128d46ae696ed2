#pragma once
// A trace with an x value per sample, and the Doppler calculation parameters of
// the monitor signals it was first made for.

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

    std::unique_ptr<CdoubleVect> xVector;
    double p1 = 500.0, p2 = 2.0, p3 = 1.0, p4 = 1000.0, p5 = 0.0;
    NumberFormat numberFormat;
};

class CDopTrace : public C2DTrace {
    ORVALIS_SERIAL_CLASS(CDopTrace)
public:
    using C2DTrace::C2DTrace;
};
