#pragma once
// Whole-file helpers shared by the settings store, the header reader and the log.

#include <string>

// Appends the file's bytes to `out`; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& out);

// As readWholeFile, telling a file that is not there from one that cannot be read.
enum class FileRead { Read, Missing, Failed };
FileRead readFileIfPresent(const std::string& path, std::string& out);

// Writes `contents` to a temporary file beside `path` and renames it over
// `path`, so a killed program leaves either the old or the new file.
bool replaceFileAtomically(const std::string& path, const std::string& contents);

// Byte-for-byte copy; false when either file cannot be opened or written.
bool copyFileBytes(const std::string& from, const std::string& to);
