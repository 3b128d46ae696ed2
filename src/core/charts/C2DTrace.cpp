/*
 * Stores a trace's base data, then a version, the number format, the parameters and the x vector;
 * loading reads what the stored version holds and builds the x vector from xOf for versions before
 * 3. copyAttributes copies these fields from another C2DTrace and clones its x vector. reset
 * returns the parameters and format to those of a fresh trace.
 */
#include "core/charts/C2DTrace.h"

ORVALIS_SERIAL_IMPLEMENT(C2DTrace, &ZRTrace::staticClassInfo(), 1)
ORVALIS_SERIAL_IMPLEMENT(CDopTrace, &C2DTrace::staticClassInfo(), 1)

void C2DTrace::Serialize(Archive& ar) {
    ZRTrace::Serialize(ar);
    if (ar.isStoring()) {
        // The flag is stored as 0 when set and 220 otherwise; loading treats only 0 as set.
        ar << CurrentVersion << uint16_t(numberFormat.value) << uint16_t(numberFormat.flag ? 0 : 220)
           << uint16_t(numberFormat.mode);
        // p4 comes before p3 here and on load, and both orders must agree.
        ar << p1 << p2 << p4 << p3;
        ar.writeObject(xVector.get());
        ar << p5;
        return;
    }
    uint32_t version = 0;
    uint16_t value = 0, flagWord = 0, mode = 0;
    ar >> version >> value >> flagWord >> mode;
    numberFormat = {mode, flagWord == 0, value};
    if (version <= 1) {
        uint32_t whole = 0;
        // Version 1 and earlier hold only p1, as a 32-bit integer; p2 to p5 keep their values.
        ar >> whole;
        p1 = whole;
    } else {
        ar >> p1 >> p2 >> p4 >> p3;
    }
    if (version >= 3) {
        xVector = ar.readObject<CdoubleVect>();
    } else {
        // Older files have no x values: each sample sits at its trace x.
        xVector = std::make_unique<CdoubleVect>();
        if (xVector->resize(size()))
            for (uint32_t i = 0; i < size(); ++i) xVector->set(i, xOf(i));
    }
    if (version > 3) ar >> p5;
}

void C2DTrace::copyAttributes(const ZRTrace& other) {
    ZRTrace::copyAttributes(other);
    if (auto* twoD = dynamic_cast<const C2DTrace*>(&other)) {
        p1 = twoD->p1, p2 = twoD->p2, p3 = twoD->p3, p4 = twoD->p4, p5 = twoD->p5;
        numberFormat = twoD->numberFormat;
        xVector =
            twoD->xVector
                ? std::unique_ptr<CdoubleVect>(static_cast<CdoubleVect*>(twoD->xVector->clone().release()))
                : nullptr;
    }
}

void C2DTrace::reset() {
    ZRTrace::reset();
    C2DTrace defaults;
    p1 = defaults.p1, p2 = defaults.p2, p3 = defaults.p3, p4 = defaults.p4, p5 = defaults.p5;
    numberFormat = defaults.numberFormat;
}
