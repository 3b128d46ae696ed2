// Stored texts of older files shown as UTF-8.

#include "core/shell/StoredText.h"

#include <gtest/gtest.h>

TEST(StoredText, Utf8StaysAndWindows1252IsDecoded) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"um", "um"},
        {"\xC2\xB5m", "\xC2\xB5m"},               // "µm" written by this program
        {"\xE2\x82\xAC 5", "\xE2\x82\xAC 5"},     // "€ 5" likewise
        {"\xB5m", "\xC2\xB5m"},                   // "µm" of an older file
        {"M\xFCller", "M\xC3\xBCller"},           // "Müller"
        {"\x80\x99", "\xE2\x82\xAC\xE2\x84\xA2"}, // "€™" from the range Latin-1 leaves to controls
        {"\x81", "\xC2\x81"},                     // undefined in Windows-1252: its C1 code point
        {"\xC2", "\xC3\x82"},                     // a lead byte cut short is not UTF-8
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},         // nor is an overlong form
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, // nor a surrogate
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(storedTextAsUtf8(c.stored), c.shown) << c.stored;
}
