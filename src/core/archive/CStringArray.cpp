/*
 * Writes and reads the text list as a count, then one text item per element.
 */
#include "core/archive/CStringArray.h"

ORVALIS_SERIAL_IMPLEMENT(CStringArray, nullptr, 0)

void CStringArray::Serialize(Archive& ar) {
    if (ar.isStoring()) {
        ar.writeCount(texts.size());
        for (const auto& text : texts) ar << text;
    } else {
        // Each text takes at least its one-byte length prefix.
        uint64_t count = ar.readCount(1);
        texts.clear();
        for (uint64_t i = 0; i < count; ++i) ar >> texts.emplace_back();
    }
}
