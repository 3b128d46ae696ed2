#pragma once
// Typed access to the program's settings file: sections of "key=value" lines.
//
// The store keeps no state but the file path: every call reads or rewrites the
// file, so a value written anywhere is seen by the next read everywhere.
// Section and key names match without regard to case; lines the store does not
// understand are kept as they are. Writes replace the file atomically; a file
// that exists but cannot be read is left alone and the write fails.

#include <cstdint>
#include <string>

class SettingsStore {
public:
    SettingsStore() = default;
    explicit SettingsStore(std::string path) : path_(std::move(path)) {}

    void setFile(const std::string& path) { path_ = path; }
    const std::string& file() const { return path_; }

    int32_t getInt(const char* section, const char* key, int32_t defaultValue) const;
    double getDouble(const char* section, const char* key, double defaultValue) const;
    // At most 249 characters of the stored value.
    std::string getString(const char* section, const char* key, const std::string& defaultValue) const;

    bool setInt(const char* section, const char* key, int32_t value) const;
    bool setUInt(const char* section, const char* key, uint32_t value) const;
    bool setDouble(const char* section, const char* key, double value) const;
    bool setString(const char* section, const char* key, const std::string& value) const;

    static constexpr size_t MaxStringLength = 249;
    static constexpr size_t MaxNumberTextLength = 250;

private:
    // The raw value text, or false when the section or key is missing.
    bool lookup(const char* section, const char* key, std::string& value) const;

    std::string path_;
};

// The one store of the program, bound to the settings file at start-up.
SettingsStore& settings();

// The "%f" text of a double, with a decimal point whatever the locale.
std::string formatDouble(double value);
