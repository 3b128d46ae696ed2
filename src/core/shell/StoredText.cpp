/*
 * Turns stored text bytes into UTF-8: a strict validity check passes UTF-8 through unchanged, and
 * anything else is recoded byte by byte as Windows-1252, with the table giving the code points for
 * 0x80..0x9F and every other byte standing for itself.
 */
#include "core/shell/StoredText.h"

#include <cstdint>

namespace {
// Code points of 0x80..0x9F; the five bytes Windows leaves undefined keep their C1 code point.
constexpr char16_t Windows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const uint8_t c = uint8_t(s[i]);
        int more = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte and its `more` continuation bytes must all lie inside the string: a
        // two-byte lead at the last index gives i + 1 == size and fails.
        if (i + size_t(more) >= s.size()) return false; // cut short
        for (int k = 1; k <= more; ++k) {
            const uint8_t d = uint8_t(s[i + size_t(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and code points past the last plane are not UTF-8.
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += size_t(more) + 1;
    }
    return true;
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        // Only code points below 0x10000 arrive here, since the inputs are single bytes and table
        // entries, so three bytes are enough.
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}
} // namespace

std::string storedTextAsUtf8(const std::string& bytes) {
    if (isValidUtf8(bytes)) return bytes;
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const uint8_t c = uint8_t(ch);
        // A byte of 0xE4 becomes code point 0xE4 and the two bytes 0xC3 0xA4.
        appendUtf8(out, c >= 0x80 && c < 0xA0 ? uint32_t(Windows1252High[c - 0x80]) : uint32_t(c));
    }
    return out;
}
