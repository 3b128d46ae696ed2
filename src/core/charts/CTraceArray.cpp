/*
 * Stores a chart's traces as an object list and finds one by pointer or by name, scanning in order
 * and returning the first match.
 */
#include "core/charts/CTraceArray.h"

ORVALIS_SERIAL_IMPLEMENT(CTraceArray, nullptr, 1)

void CTraceArray::Serialize(Archive& ar) {
    if (ar.isStoring()) {
        ar.writeObjectList(traces);
        return;
    }
    // An empty place stays: markers and axes name traces by their index.
    ar.readObjectList(traces);
}

int CTraceArray::indexOf(const ZRTrace* trace) const {
    if (!trace) return -1;
    for (size_t i = 0; i < traces.size(); ++i)
        if (traces[i].get() == trace) return int(i);
    return -1;
}

ZRTrace* CTraceArray::findByName(const std::string& name) const {
    for (const auto& trace : traces)
        if (trace && trace->name == name) return trace.get();
    return nullptr;
}
