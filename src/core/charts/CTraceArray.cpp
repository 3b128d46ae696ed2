#include "core/charts/CTraceArray.h"

ORVALIS_SERIAL_IMPLEMENT(CTraceArray, nullptr, 1)

void CTraceArray::Serialize(Archive& ar) {
    if (ar.isStoring()) {
        ar.writeObjectList(traces);
        return;
    }
    ar.readObjectList(traces);
    // Every trace has one owner: an element read as null would be a hole in the chart.
    std::erase_if(traces, [](const auto& trace) { return !trace; });
}

int CTraceArray::indexOf(const ZRTrace* trace) const {
    for (size_t i = 0; i < traces.size(); ++i)
        if (traces[i].get() == trace) return int(i);
    return -1;
}

ZRTrace* CTraceArray::findByName(const std::string& name) const {
    for (const auto& trace : traces)
        if (trace->name == name) return trace.get();
    return nullptr;
}
