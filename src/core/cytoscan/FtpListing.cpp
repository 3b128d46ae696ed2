/*
 * Turns the text of a folder listing into entries by trying the Unix, DOS and MLSD forms on each
 * line, in that order, and then drops any name that safeRemoteName refuses. The other helpers
 * treat remote paths as plain strings split at "/" and never call the server.
 */
#include "core/cytoscan/FtpListing.h"

#include <cctype>
#include <sstream>

namespace {
// The text after the first `n` blank-separated fields, blanks inside the rest kept.
bool skipFields(const std::string& line, int n, std::vector<std::string>& fields, std::string& rest) {
    size_t pos = 0;
    fields.clear();
    for (int i = 0; i < n; ++i) {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        size_t end = line.find(' ', pos);
        // Only spaces separate fields, and a line with fewer than n fields, or with nothing after
        // them, is refused. "drwxr-xr-x 2 u g 4096 m d t my scans" gives 8 fields and the name "my
        // scans".
        if (pos >= line.size() || end == std::string::npos) return false;
        fields.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    while (pos < line.size() && line[pos] == ' ') ++pos;
    // Leading spaces of the name are lost, while trailing ones are kept.
    rest = line.substr(pos);
    return !rest.empty();
}

bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!std::isdigit(c)) return false;
    return true;
}

bool parseUnix(const std::string& line, FtpEntry& e) {
    std::vector<std::string> f;
    std::string rest;
    // The permission field must have at least 10 characters, and its first character gives the
    // type.
    if (!skipFields(line, 8, f, rest) || f[0].size() < 10) return false;
    const char type = f[0][0];
    if (type != 'd' && type != '-' && type != 'l') return false;
    e.folder = type == 'd';
    // A size field that is not all digits gives -1.
    e.size = allDigits(f[4]) ? std::stoll(f[4]) : -1;
    e.name = rest;
    // A link keeps the part before " -> " as its name and is never treated as a folder.
    if (type == 'l') {
        const size_t arrow = rest.find(" -> ");
        if (arrow != std::string::npos) e.name = rest.substr(0, arrow);
    }
    return true;
}

bool parseDos(const std::string& line, FtpEntry& e) {
    // "01-31-24  10:15AM       <DIR>          name" or "... 12345 name"
    std::vector<std::string> f;
    std::string rest;
    if (!skipFields(line, 3, f, rest) || f[0].size() < 8 || !std::isdigit((unsigned char)f[0][0]))
        return false;
    // The date field needs a separator at index 2 (month first) or at index 4 (year first).
    if (f[0][2] != '-' && f[0][2] != '/' && f[0][4] != '-') return false;
    e.folder = f[2] == "<DIR>";
    // A third field that is neither "<DIR>" nor a size in digits means the line is not in DOS
    // form.
    if (!e.folder && !allDigits(f[2])) return false;
    e.size = e.folder ? -1 : std::stoll(f[2]);
    e.name = rest;
    return true;
}

bool parseMlsd(const std::string& line, FtpEntry& e) {
    const size_t gap = line.find("; ");
    // The first "=" must come before the "; " gap, so a plain name that contains "; " is not taken
    // as MLSD.
    if (gap == std::string::npos || line.find('=') > gap) return false;
    e.name = line.substr(gap + 2);
    std::istringstream facts(line.substr(0, gap + 1));
    std::string fact;
    bool typed = false;
    while (std::getline(facts, fact, ';')) {
        const size_t eq = fact.find('=');
        if (eq == std::string::npos) continue;
        std::string key = fact.substr(0, eq), value = fact.substr(eq + 1);
        for (char& c : key) c = char(std::tolower((unsigned char)c));
        for (char& c : value) c = char(std::tolower((unsigned char)c));
        if (key == "type") {
            typed = true;
            // cdir and pdir describe the listed folder and its parent, and are left out like "."
            // and "..".
            if (value == "cdir" || value == "pdir") return false;
            e.folder = value == "dir";
        } else if (key == "size" && allDigits(value)) {
            e.size = std::stoll(value);
        }
    }
    // A line with no type fact is refused. "type=file;size=12; a.hdr" gives a 12-byte file named
    // "a.hdr".
    return typed;
}
} // namespace

std::vector<FtpEntry> parseFtpListing(const std::string& listing) {
    std::vector<FtpEntry> entries;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        // Listings end lines with CR LF; without this step the CR would stay in the name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        FtpEntry e;
        // Lines that match no form, such as a Unix "total" line, are skipped.
        if (!parseUnix(line, e) && !parseDos(line, e) && !parseMlsd(line, e)) continue;
        if (!safeRemoteName(e.name)) continue;
        entries.push_back(e);
    }
    return entries;
}

bool safeRemoteName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}

std::string joinRemotePath(const std::string& folder, const std::string& name) {
    // An empty folder counts as the root, so ("", "c") gives "/c"; "/a/" with "c" gives "/a/c"
    // without a doubled slash.
    if (folder.empty() || folder == "/") return "/" + name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string remoteBaseName(const std::string& remotePath) {
    const size_t slash = remotePath.rfind('/');
    // A path ending in "/" gives "", which safeRemoteName refuses.
    return slash == std::string::npos ? remotePath : remotePath.substr(slash + 1);
}

std::string replaceRemoteExtension(const std::string& remotePath, const std::string& extension) {
    const size_t slash = remotePath.rfind('/');
    const size_t dot = remotePath.rfind('.');
    // A dot right after the last slash starts a hidden name, not an extension, so "/d/.x" with
    // "raw" gives "/d/.x.raw".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? remotePath.substr(0, dot) : remotePath) + "." + extension;
}
