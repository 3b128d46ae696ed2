// Folder listings in the forms servers send, and the names taken from them.

#include "core/cytoscan/FtpListing.h"
#include "core/cytoscan/FtpClient.h"
#include "core/cytoscan/FtpCurl.h"

#include <gtest/gtest.h>

TEST(FtpListing, UnixDosAndMlsdLinesTellFoldersFromFiles) {
    const std::string listing =
        "drwxr-xr-x   2 cyto     cyto         4096 Jan 31 10:15 recordings\r\n"
        "-rw-r--r--   1 cyto     cyto       123456 Jan 31  2024 rec 01.hdr\r\n"
        "lrwxrwxrwx   1 cyto     cyto            9 Jan 31 10:15 last -> rec 01.hdr\r\n"
        "drwxr-xr-x   2 cyto     cyto         4096 Jan 31 10:15 .\r\n"
        "drwxr-xr-x   2 cyto     cyto         4096 Jan 31 10:15 ..\r\n"
        "total 12\r\n"
        "01-31-24  10:15AM       <DIR>          Patient A\r\n"
        "01-31-24  10:16AM              2048000 seq.raw\r\n"
        "type=dir;modify=20240131101500; exports\r\n"
        "type=file;size=77;modify=20240131101500; notes.txt\r\n"
        "type=cdir; /here\r\n"
        "-rw-r--r--   1 cyto     cyto            1 Jan 31 10:15 a\\b\r\n"
        "garbage\r\n";
    // Unix, DOS and MLSD lines are mixed in one listing, and exactly seven entries must come out.
    const std::vector<FtpEntry> entries = parseFtpListing(listing);
    struct Expect {
        const char* name;
        bool folder;
        int64_t size;
    };
    // The dot entries, the total line, the cdir fact, the name with a backslash and the garbage
    // line are dropped; a symlink keeps the name before the arrow, and DOS and MLSD folders get
    // size -1.
    const Expect expected[] = {{"recordings", true, 4096},  {"rec 01.hdr", false, 123456},
                               {"last", false, 9},          {"Patient A", true, -1},
                               {"seq.raw", false, 2048000}, {"exports", true, -1},
                               {"notes.txt", false, 77}};
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].folder, expected[i].folder);
        EXPECT_EQ(entries[i].size, expected[i].size);
    }
}

TEST(FtpListing, RemoteNamesAndPaths) {
    // Names that are empty, dots alone, or hold a slash, backslash or newline are refused; a
    // leading double dot in a longer name is allowed.
    for (const char* bad : {"", ".", "..", "a/b", "..\\x", "a\nb"}) EXPECT_FALSE(safeRemoteName(bad)) << bad;
    for (const char* good : {"rec.hdr", "..hdr", "a b", "Ünïcode.hdr"})
        EXPECT_TRUE(safeRemoteName(good)) << good;

    struct Case {
        const char* path;
        const char* second;
    };
    // Only a dot in the final segment, and not at its start, begins an extension: a dot in a
    // folder, no dot, or a name like ".hdr" gets the new one appended.
    const Case cases[] = {{"/rec/a.hdr", "/rec/a.raw"},
                          {"/rec/a", "/rec/a.raw"},
                          {"/d.x/a", "/d.x/a.raw"},
                          {"/a.b.hdr", "/a.b.raw"},
                          {"/rec/.hdr", "/rec/.hdr.raw"}};
    for (const Case& c : cases) EXPECT_EQ(replaceRemoteExtension(c.path, "raw"), c.second) << c.path;
    // Joining inserts exactly one slash.
    EXPECT_EQ(joinRemotePath("/", "a"), "/a");
    EXPECT_EQ(joinRemotePath("/x", "a"), "/x/a");
    EXPECT_EQ(joinRemotePath("/x/", "a"), "/x/a");
    EXPECT_EQ(remoteBaseName("/x/a.hdr"), "a.hdr");
}

TEST(FtpListing, UrlsEncodeEverySegmentAndNeverCarryCredentials) {
    FtpSettings s;
    s.server = "ftp://cytoscan.local/";
    s.port = 2121;
    s.username = "doctor";
    // The scheme and trailing slash are stripped from the server, the port added, and the leading
    // slash sent as %2F so the path starts at the server root; folders end with a slash.
    EXPECT_EQ(ftpUrl(s, "/", true), "ftp://cytoscan.local:2121/%2F/");
    // Each segment is percent-encoded, so space, # and ? cannot end the path early.
    EXPECT_EQ(ftpUrl(s, "/Patient A/rec#1?.hdr", false),
              "ftp://cytoscan.local:2121/%2FPatient%20A/rec%231%3F.hdr");
    EXPECT_EQ(ftpUrl(s, "/Patient A", true), "ftp://cytoscan.local:2121/%2FPatient%20A/");
    EXPECT_EQ(ftpUrl(s, "/x", false).find("doctor"), std::string::npos);
    // A server name that would smuggle a user, a path or a second host in is no host.
    for (const char* bad : {"", "user:pw@host", "host/evil", "two words", "ftp://"})
        EXPECT_EQ(ftpHost(bad), "") << bad;
    // Of the bare forms, an IPv4 address passes unchanged and an IPv6 address is bracketed so its
    // colons are not read as a port separator.
    EXPECT_EQ(ftpHost("192.168.0.9"), "192.168.0.9");
    EXPECT_EQ(ftpHost("fe80::1"), "[fe80::1]");
}

TEST(FtpListing, PreviewShowsBytesThatAreNotTextSafely) {
    struct Case {
        std::string bytes, shown;
    };
    // r is U+FFFD, the replacement character, in UTF-8.
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"WIDTH=640\r\n\tok", "WIDTH=640\r\n\tok"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {std::string("a\0b", 3), "a" + r + "b"},
        {"\x1b[2J", r + "[2J"},
        {"\xFF\xFE", r + r},
        {"\xC3", r},                 // cut in the middle of a character
        {"\xC0\xAF", r + r},         // overlong "/"
        {"\xED\xA0\x80", r + r + r}, // a surrogate
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    // Text, CR, LF and tab pass; control bytes and each byte of an invalid, cut, overlong or
    // surrogate sequence become r, while valid multibyte characters pass unchanged.
    for (const Case& c : cases) EXPECT_EQ(previewText(c.bytes), c.shown);
}
