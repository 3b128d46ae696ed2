#pragma once
// A list of texts stored as an object: a count, then one text item per element.

#include "core/archive/Archive.h"

#include <string>
#include <vector>

class CStringArray : public Serializable {
    ORVALIS_SERIAL_CLASS(CStringArray)
public:
    CStringArray() = default;
    explicit CStringArray(std::vector<std::string> texts) : texts(std::move(texts)) {}
    void Serialize(Archive& ar) override;

    std::vector<std::string> texts;
};
