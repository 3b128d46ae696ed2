#pragma once
// Numbers as text in files, settings and results. They are always written and
// read with a decimal point, whatever locale the host program has set for the C
// library (a desktop session may ask for "0,5"): the conversions go through
// std::to_chars and std::from_chars, which know no locale.

#include <clocale>
#include <optional>
#include <string>
#include <string_view>

// The text of printf's "%*.*f" in the C locale: `precision` decimals, padded
// with blanks on the left to `width` characters (on the right for a negative width).
std::string fixedText(double value, int precision = 6, int width = 0);

// The text of printf's "%.<precision><conversion>" in the C locale, for the
// conversions 'f', 'e', 'E', 'g' and 'G' (any other is taken as 'f').
std::string numberText(double value, char conversion, int precision);

// The C `atof` rule: leading white space, an optional sign and the longest
// decimal number that follows; 0.0 when there is none.
double leadingNumber(std::string_view text);

// The whole text as one decimal number, or nothing.
std::optional<double> wholeNumber(std::string_view text);

// For third-party code that prints numbers with the C library (Qhull): the
// calling thread uses the "C" numeric rules while the object lives.
class CNumericScope {
public:
    CNumericScope();
    ~CNumericScope();
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

private:
    locale_t locale_ = nullptr;
    locale_t previous_ = nullptr;
};
