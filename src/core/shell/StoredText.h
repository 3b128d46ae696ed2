#pragma once
// Texts kept in document files hold bytes as they were written: UTF-8 from
// this program, Windows-1252 from files written by older Windows versions
// (names, units, labels with "µ" or "ä"). Shown, they are UTF-8.

#include <string>

// `bytes` as they are when they are valid UTF-8, else read as Windows-1252.
std::string storedTextAsUtf8(const std::string& bytes);
