#pragma once
// One column of a results table: which cell of a row it shows, its heading, its
// display width in characters and how its numbers are formatted.

#include "core/archive/Archive.h"

#include <cstdint>
#include <string>

class Ccolformat : public Serializable {
    ORVALIS_SERIAL_CLASS(Ccolformat)
public:
    Ccolformat() = default;
    Ccolformat(uint16_t column, uint16_t secondIndex, std::string title, uint16_t width, uint16_t fieldWidth,
               uint16_t precision)
        : column(column), secondIndex(secondIndex), title(std::move(title)), width(width),
          fieldWidth(fieldWidth), precision(precision) {}
    void Serialize(Archive& ar) override;

    uint16_t column = 0;      // index of the cell in a row that this column shows
    uint16_t secondIndex = 0; // carried with the column, no behaviour
    std::string title;
    uint16_t width = 0;      // display width in characters
    uint16_t fieldWidth = 0; // minimum width of the formatted number
    uint16_t precision = 0;  // digits after the decimal point
};
