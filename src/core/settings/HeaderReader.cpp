/*
 * Turns an XML-like header into indented text, where each element starts a new line with its tag
 * and then its flattened content. Lookups search that text for a key and read the number one
 * character past it. flattenHeader skips past the "?>" declaration and hands the rest to flatten.
 * flatten takes one element at a time off the front with parseElement and recurses into its
 * content until MaxDepth.
 */
#include "core/settings/HeaderReader.h"

#include "core/shell/Files.h"
#include "core/shell/NumberText.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Deeper nesting than this is kept as plain text, so a hostile header cannot
// exhaust the stack.
constexpr int MaxDepth = 200;

// Takes one element off the front of `rest`. Returns true with the element's
// content when one was found; false with the text to write when not.
bool parseElement(std::string& rest, std::string& content, int depth, std::string& out) {
    // With no tag left, the remaining text itself is the content to write.
    size_t open = rest.find('<');
    if (open == std::string::npos) {
        content = rest;
        rest.clear();
        return false;
    }
    size_t close = rest.find('>', open);
    if (close == std::string::npos) {
        content = BadXmlTagText;
        rest.clear();
        return false;
    }
    // A self-closing tag such as "<a/>" is consumed with empty content and writes no line.
    if (close > 0 && rest[close - 1] == '/') {
        content.clear();
        rest.erase(0, close + 1);
        return true;
    }
    // Each element starts a line indented two spaces per level. At depth 1, "<WIDTH>640</WIDTH>"
    // writes "\r\n  WIDTH=", then the recursion finds no tag in "640" and appends it, giving "\r\n
    // WIDTH=640".
    out += "\r\n";
    out.append(size_t(depth) * 2, ' ');
    std::string tag = rest.substr(open + 1, close - open - 1);
    // A tag with attributes, like "<size unit=px>", is written whole without '=', and only its
    // first word names the end tag "</size>".
    size_t blank = tag.find(' ');
    if (blank == std::string::npos) {
        out += tag + "=";
    } else {
        out += tag;
        tag.resize(blank);
    }
    const std::string endTag = "</" + tag + ">";
    size_t end = rest.find(endTag, close + 1);
    if (end == std::string::npos) {
        content = MissingEndTagText;
        rest.clear();
        return false;
    }
    // The content is everything between the start tag and the first matching end tag, and the
    // whole element is removed from the front of rest.
    content = rest.substr(close + 1, end - close - 1);
    rest.erase(0, end + endTag.size());
    return true;
}

void flatten(std::string rest, int depth, std::string& out) {
    std::string content;
    while (!rest.empty()) {
        if (!parseElement(rest, content, depth, out)) {
            out += content;
        } else if (depth + 1 >= MaxDepth) {
            out += content;
        } else {
            flatten(std::move(content), depth + 1, out);
        }
    }
}

} // namespace

bool readTextFile(const std::string& path, std::string& out) {
    std::string bytes;
    if (!readWholeFile(path, bytes)) return false;
    // Text mode: line ends become single line feeds.
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
    out += bytes;
    return true;
}

void replaceChar(std::string& text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
}

bool flattenHeader(const std::string& text, std::string& out) {
    size_t declarationEnd = text.find("?>");
    if (declarationEnd == std::string::npos) return false;
    flatten(text.substr(declarationEnd + 2), 0, out);
    out += "\r\n";
    return true;
}

bool findDouble(const std::string& flat, const std::string& key, double& out) {
    size_t at = flat.find(key);
    if (at == std::string::npos) return false;
    // The +1 steps over the '=' after the key, and min keeps the offset inside the text when the
    // key ends it.
    out = leadingNumber(std::string_view(flat).substr(std::min(flat.size(), at + key.size() + 1)));
    return true;
}

bool findInt(const std::string& flat, const std::string& key, int& out) {
    size_t at = flat.find(key);
    if (at == std::string::npos) return false;
    // Text that does not start with a number gives 0 from atoi, and the key still counts as found.
    out = std::atoi(flat.c_str() + std::min(flat.size(), at + key.size() + 1));
    return true;
}
