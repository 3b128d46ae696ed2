#pragma once
// The ordered traces of a chart, stored as an object list. A place may be empty
// (null), as the file had it, so that the traces after it keep their indices.

#include "core/charts/ZRTrace.h"

#include <string>
#include <vector>

class CTraceArray : public Serializable {
    ORVALIS_SERIAL_CLASS(CTraceArray)
public:
    void Serialize(Archive& ar) override;

    // The index of the trace, -1 when it is not in the array.
    int indexOf(const ZRTrace* trace) const;
    // The first trace of that name, or null.
    ZRTrace* findByName(const std::string& name) const;
    size_t size() const { return traces.size(); }
    ZRTrace* at(size_t i) const { return i < traces.size() ? traces[i].get() : nullptr; }

    std::vector<std::unique_ptr<ZRTrace>> traces;
};
