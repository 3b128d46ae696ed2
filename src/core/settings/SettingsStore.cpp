/*
 * Reads and rewrites an INI-style settings file on every call. lookup scans the text line by line
 * for the first section of the wanted name and the key inside it. writeValue reads the file into
 * lines and replaces the key in place, inserts it after the section's last non-blank line, or
 * appends a new section. It then writes the whole file back through replaceFileAtomically. Section
 * and key names compare without regard to ASCII case. The typed getters convert the found text or
 * fall back to the default, and every setter formats its value and goes through writeValue.
 */
#include "core/settings/SettingsStore.h"

#include "core/shell/Files.h"
#include "core/shell/NumberText.h"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only the ASCII letters A to Z are folded; every other byte must match exactly.
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Strips spaces, tabs and carriage returns, so lines from files with "\r\n" line ends compare the
// same.
std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// The section name of a "[name]" line.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trim(line);
    // "[ Camera ]" gives "Camera". Text after the ']' is ignored, and "[x" without a ']' is not a
    // section.
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trim(line.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> keyLine(std::string_view line) {
    // The value is everything after the first '=', so "a=b=c" gives key "a" and value "b=c".
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view key = trim(line.substr(0, eq));
    // A key starting with ';' is a comment line and one starting with '[' belongs to a header, so
    // neither is a key.
    if (key.empty() || key.front() == ';' || key.front() == '[') return std::nullopt;
    return KeyLine{key, trim(line.substr(eq + 1))};
}

// The file as lines without their line ends, and the line end it uses.
struct Lines {
    std::vector<std::string> lines;
    // A single line ending with '\r' switches the whole file to "\r\n" when it is written back.
    std::string eol = "\n";
};

// False when the file is there but cannot be read: writing it then would
// replace everything it holds with the one key.
bool readLines(const std::string& path, Lines& result) {
    std::string text;
    // A missing file counts as empty, so the first write creates it with just the new section and
    // key.
    switch (readFileIfPresent(path, text)) {
    case FileRead::Failed:
        return false;
    case FileRead::Missing:
        return true;
    case FileRead::Read:
        break;
    }
    size_t start = 0;
    // A final line feed adds no empty line: "a\nb\n" gives the two lines "a" and "b".
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            result.eol = "\r\n";
        }
        result.lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

bool writeValue(const std::string& path, const char* section, const char* key, const std::string& value) {
    if (path.empty()) return false;
    Lines file;
    if (!readLines(path, file)) return false;
    auto& lines = file.lines;
    // A line break inside a value would split it into lines of its own.
    std::string flat = value;
    // For example, "a\r\nb" is stored as "a  b".
    for (char& c : flat)
        if (c == '\n' || c == '\r') c = ' ';
    const std::string newLine = std::string(key) + "=" + flat;

    // Find the section, then the key inside it.
    size_t i = 0;
    // Only the first section of the name is searched, matching what lookup reads.
    for (; i < lines.size(); ++i) {
        auto name = sectionName(lines[i]);
        if (name && equalsNoCase(*name, section)) break;
    }
    if (i == lines.size()) {
        lines.push_back(std::string("[") + section + "]");
        lines.push_back(newLine);
    } else {
        // The insertion point starts at the header itself, so a key added to an empty section goes
        // directly under it. Blank lines after the last key stay between sections:
        // "[s]","a=1","","[t]" becomes "[s]","a=1","b=2","","[t]".
        size_t lastContent = i;
        bool replaced = false;
        // The search ends at the next section header.
        for (size_t j = i + 1; j < lines.size() && !sectionName(lines[j]); ++j) {
            auto kv = keyLine(lines[j]);
            if (kv && equalsNoCase(kv->key, key)) {
                // The key keeps the spelling the file already has.
                lines[j] = std::string(kv->key) + "=" + flat;
                replaced = true;
                break;
            }
            if (!trim(lines[j]).empty()) lastContent = j;
        }
        // The cast to ptrdiff_t is for iterator arithmetic; lastContent + 1 is at most
        // lines.size(), so the insert position is always valid.
        if (!replaced) lines.insert(lines.begin() + std::ptrdiff_t(lastContent + 1), newLine);
    }

    std::string text;
    // Every line gets the line end, including the last, so a rewritten file always ends with one.
    for (const auto& line : lines) text += line + file.eol;
    return replaceFileAtomically(path, text);
}

} // namespace

// The file is read afresh on each call. A missing path or an unreadable file both give false, so
// the getters use their defaults.
bool SettingsStore::lookup(const char* section, const char* key, std::string& value) const {
    if (path_.empty()) return false;
    std::string text;
    if (!readWholeFile(path_, text)) return false;
    bool inSection = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        // Once the wanted section has been entered, the next header of any name ends the search
        // with false.
        if (auto name = sectionName(line)) {
            // The first section of a name is the one that counts.
            if (inSection) return false;
            inSection = equalsNoCase(*name, section);
            continue;
        }
        if (!inSection) continue;
        auto kv = keyLine(line);
        if (kv && equalsNoCase(kv->key, key)) {
            value = std::string(kv->value);
            return true;
        }
    }
    return false;
}

int32_t SettingsStore::getInt(const char* section, const char* key, int32_t defaultValue) const {
    std::string text;
    if (!lookup(section, key, text)) return defaultValue;
    // Base 10 only. Text that does not start with a number gives 0, not the default.
    return int32_t(std::strtol(text.c_str(), nullptr, 10));
}

double SettingsStore::getDouble(const char* section, const char* key, double defaultValue) const {
    std::string text;
    // The default goes through the same text and leadingNumber conversion as a stored value would.
    if (!lookup(section, key, text)) text = formatDouble(defaultValue);
    // Stored text longer than 250 characters is cut before conversion.
    if (text.size() > MaxNumberTextLength) text.resize(MaxNumberTextLength);
    return leadingNumber(text);
}

std::string SettingsStore::getString(const char* section, const char* key,
                                     const std::string& defaultValue) const {
    std::string text;
    if (!lookup(section, key, text)) text = defaultValue;
    // Both stored values and defaults are cut to 249 characters.
    if (text.size() > MaxStringLength) text.resize(MaxStringLength);
    return text;
}

bool SettingsStore::setInt(const char* section, const char* key, int32_t value) const {
    // Writes plain decimal text, with a leading '-' for negative values.
    return writeValue(path_, section, key, std::to_string(value));
}

bool SettingsStore::setUInt(const char* section, const char* key, uint32_t value) const {
    return writeValue(path_, section, key, std::to_string(value));
}

bool SettingsStore::setDouble(const char* section, const char* key, double value) const {
    return writeValue(path_, section, key, formatDouble(value));
}

bool SettingsStore::setString(const char* section, const char* key, const std::string& value) const {
    return writeValue(path_, section, key, value);
}

SettingsStore& settings() {
    // Built on first use with an empty path. Until setFile binds it, every get returns its default
    // and every set fails.
    static SettingsStore store;
    return store;
}

std::string formatDouble(double value) {
    // Goes through fixedText so that stored doubles do not depend on the locale.
    return fixedText(value);
}
