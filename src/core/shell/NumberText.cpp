#include "core/shell/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <locale.h>

std::string numberText(double value, char conversion, int precision) {
    if (precision < 0) precision = 6;
    const char lower = char(conversion | 0x20);
    const std::chars_format form = lower == 'e'   ? std::chars_format::scientific
                                   : lower == 'g' ? std::chars_format::general
                                                  : std::chars_format::fixed;
    // Room for the largest double in full (309 digits) and the decimals.
    char buffer[400 + 32];
    const int digits = std::min(precision, 400);
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, form, digits);
    std::string text = error == std::errc() ? std::string(buffer, end) : std::string();
    if (form == std::chars_format::fixed && digits < precision) text.append(size_t(precision - digits), '0');
    if (conversion == 'E' || conversion == 'G')
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = char(c - 32); // "1.5E+01", "INF", "NAN"
    return text;
}

std::string fixedText(double value, int precision, int width) {
    std::string text = numberText(value, 'f', precision);
    const size_t fieldWidth = size_t(width < 0 ? -static_cast<long long>(width) : width);
    if (text.size() < fieldWidth) {
        if (width > 0)
            text.insert(0, fieldWidth - text.size(), ' ');
        else
            text.append(fieldWidth - text.size(), ' ');
    }
    return text;
}

namespace {
bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Parses a number at the start of `text` (no leading blanks); `used` is how many
// characters it took, 0 when there is none.
double parseAt(std::string_view text, size_t& used) {
    used = 0;
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // from_chars takes a minus sign but no plus; the sign is applied here.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) return 0.0;
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    double value = 0.0;
    auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (end == first) return 0.0;
    used = size_t(end - text.data());
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: infinity or zero, as strtod gives.
        std::string_view digits(first, size_t(end - first));
        size_t e = digits.find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}
} // namespace

double leadingNumber(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && isCSpace(text[at])) ++at;
    size_t used = 0;
    return parseAt(text.substr(at), used);
}

std::optional<double> wholeNumber(std::string_view text) {
    size_t used = 0;
    double value = parseAt(text, used);
    if (used == 0 || used != text.size()) return std::nullopt;
    return value;
}

CNumericScope::CNumericScope() {
    // The thread keeps its other categories; only the numbers change.
    locale_t base = duplocale(uselocale(locale_t(nullptr)));
    if (!base) return;
    locale_ = newlocale(LC_NUMERIC_MASK, "C", base);
    if (!locale_) {
        freelocale(base);
        return;
    }
    previous_ = uselocale(locale_);
}

CNumericScope::~CNumericScope() {
    if (!locale_) return;
    uselocale(previous_);
    freelocale(locale_);
}
