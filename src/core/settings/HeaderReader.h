#pragma once
// Reads the XML-like header files that come with imported raw image sequences:
// the header is flattened into indented "key=value" lines and searched by key.

#include <string>

// Appends the whole file to `out`; false when it cannot be opened.
bool readTextFile(const std::string& path, std::string& out);
// Replaces every `from` character of `text` with `to`.
void replaceChar(std::string& text, char from, char to);
// Flattens everything after the XML declaration into `out`, then appends "\r\n".
// False, with `out` unchanged, when there is no declaration end "?>".
bool flattenHeader(const std::string& text, std::string& out);
// Converts the text one character after the first occurrence of `key`
// (the character after the key is the '='); false, `out` unchanged, when absent.
bool findDouble(const std::string& flat, const std::string& key, double& out);
bool findInt(const std::string& flat, const std::string& key, int& out);

inline constexpr const char* BadXmlTagText = "bad xml tag (missing >)";
inline constexpr const char* MissingEndTagText = "missing end tag";
