/*
 * Stores and loads a column's fields in one fixed order, shared by both directions.
 */
#include "core/db/Ccolformat.h"

ORVALIS_SERIAL_IMPLEMENT(Ccolformat, nullptr, 0)

void Ccolformat::Serialize(Archive& ar) {
    ar.io(column).io(secondIndex);
    if (ar.isStoring())
        ar << title;
    else
        ar >> title;
    ar.io(width).io(fieldWidth).io(precision);
}
