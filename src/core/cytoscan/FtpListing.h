#pragma once
// Folder listings of FTP servers and the names taken from them. Servers answer
// LIST in the Unix "ls -l" form or the DOS form ("<DIR>" for folders); MLSD
// lines ("type=dir;size=0; name") are read too.

#include <cstdint>
#include <string>
#include <vector>

struct FtpEntry {
    std::string name;
    bool folder = false;
    int64_t size = -1; // -1 when the listing gives none
};

// The entries of a listing, "." and ".." and unreadable lines left out, and so
// is any name a local path could not safely be made of (see safeRemoteName).
std::vector<FtpEntry> parseFtpListing(const std::string& listing);

// A name that can become a file in a local folder: not empty, not "." or "..",
// without "/", "\" or control characters.
bool safeRemoteName(const std::string& name);

// "/a/b" + "c" -> "/a/b/c"; the root is "/".
std::string joinRemotePath(const std::string& folder, const std::string& name);
// The text after the last "/".
std::string remoteBaseName(const std::string& remotePath);
// The remote path with the extension of its last part replaced by `extension`
// ("/d.x/rec.hdr", "raw" -> "/d.x/rec.raw"; "/d/rec" -> "/d/rec.raw").
std::string replaceRemoteExtension(const std::string& remotePath, const std::string& extension);
