// `orvalis-cli cytoscan HEADER.hdr|ftp://[user@]host[:port]/path/NAME.hdr [--save OUT.dcs] [--into FOLDER]`:
// imports a Cytoscan recording into a new video document, from disc or over
// FTP (the password from ORVALIS_FTP_PASSWORD, never from the command line),
// and saves it as a video document with its movie beside it.

#include "Command.h"

#include "core/cytoscan/CytoscanImport.h"
#include "core/cytoscan/FtpClient.h"
#include "core/cytoscan/FtpFetchRun.h"
#include "core/dynamic/CDidoRedDoc.h"

#include <cstdlib>
#include <filesystem>

namespace {
struct FtpSource {
    FtpSettings settings;
    std::string remotePath;
};

// Value of one hex digit in either case, or -1 for any other character.
int hexValue(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Decodes only a '%' followed by two hex digits, and i + 2 < size keeps both digits in
        // range: "a%41b" gives "aAb", while "a%4" or "%zz" are copied as they are.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

FtpSource parseFtpSource(const std::string& url) {
    FtpSource source{loadFtpSettings(), {}};
    std::string rest = url.substr(6);
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) throw UsageError("the FTP address names no file: " + url);
    std::string authority = rest.substr(0, slash);
    // The path keeps its leading '/' and is decoded after the split, so an encoded %2F cannot move
    // the host boundary.
    source.remotePath = percentDecoded(rest.substr(slash));
    // The last '@' ends the user part, so any earlier '@' stays in the user name.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        source.settings.username = percentDecoded(authority.substr(0, at));
        // The check runs after decoding, so an encoded colon (%3A) is refused as well.
        if (source.settings.username.find(':') != std::string::npos)
            throw UsageError("no password in the address: it is read from ORVALIS_FTP_PASSWORD");
        authority = authority.substr(at + 1);
    }
    // The stored port is always replaced: 21 unless the address gives one.
    source.settings.port = 21;
    const size_t colon = authority.rfind(':');
    // A colon followed by a ']' lies inside a bracketed IPv6 literal: "[::1]:2121" gives port 2121
    // and host "[::1]", while "[::1]" keeps its colons.
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        char* end = nullptr;
        const long value = std::strtol(port.c_str(), &end, 10);
        // Rejects an empty port, trailing characters ("21x" leaves *end at 'x') and values outside
        // 1..65535.
        if (port.empty() || *end || value < 1 || value > 65535) throw UsageError("not a port: " + port);
        source.settings.port = int(value);
        authority = authority.substr(0, colon);
    }
    // Brackets are stripped only when something lies between them, so "[::1]" becomes "::1".
    if (authority.size() > 2 && authority.front() == '[' && authority.back() == ']')
        authority = authority.substr(1, authority.size() - 2);
    source.settings.server = authority;
    if (ftpHost(authority).empty()) throw UsageError(BadFtpUrlText + std::string(": ") + url);
    return source;
}

// Fetches the header and its raw frames; the local header's path.
std::string fetch(const FtpSource& source, const std::string& folder) {
    FtpClient client;
    if (!client.sessionOpen()) throw InputError(NoInternetSessionText);
    const char* password = std::getenv("ORVALIS_FTP_PASSWORD");
    // Without the environment variable the password sent is an empty string.
    if (client.connect(source.settings, password ? password : "") != FtpClient::Connect::Connected)
        throw InputError(std::string(NoFtpConnectionText) + " " + client.lastError());
    FtpFetchRun run(client.login(), source.remotePath, folder);
    // Falls back to the general fetch message when the run leaves no error text.
    if (!run.runAll()) throw InputError(run.error().empty() ? ErrorGettingFileText : run.error());
    return run.localPath();
}

nlohmann::json runCytoscan(const CliArgs& args) {
    CliOptions options(args, 1, {"save", "into"});
    const std::string& source = options.positional()[0];
    const std::string save = options.text("save");
    if (!save.empty() && std::filesystem::path(save).extension() != ".dcs")
        throw UsageError("--save takes a video document (.dcs)");
    std::string headerPath = source;
    bool fetched = false;
    if (source.rfind("ftp://", 0) == 0) {
        // --into is read only for FTP; its default is cytoscanLocalFolder(), and the folder must
        // already exist.
        const std::string folder = options.text("into", cytoscanLocalFolder());
        if (!std::filesystem::is_directory(folder)) throw InputError("no folder \"" + folder + "\"");
        headerPath = fetch(parseFtpSource(source), folder);
        fetched = true;
    }
    CDidoRedDoc doc;
    // quiet is set before OnNewDocument and the import, which fill this empty document.
    doc.quiet = true;
    doc.OnNewDocument();
    CytoscanImport result;
    if (!importCytoscan(headerPath, doc, result)) throw InputError(result.error);
    const std::string title = doc.GetTitle(); // saving names the document after its file
    if (!save.empty() && !doc.OnSaveDocument(save)) {
        // The last message of the document's prompts is appended only when they are DefaultPrompts
        // that hold one.
        auto* said = dynamic_cast<DefaultPrompts*>(&doc.prompts());
        throw InputError("cannot save \"" + save + "\"" +
                         (said && !said->messages.empty() ? ": " + said->messages.back() : std::string()));
    }
    // "saved" is null without --save, and otherwise the path the document holds after saving.
    return {{"kind", "cytoscan"},
            {"header", headerPath},
            {"raw", result.header.rawPath},
            {"fetched", fetched},
            {"frames", result.frames},
            {"width", result.width},
            {"height", result.height},
            {"fps", doc.fps},
            {"title", title},
            {"calibrated", result.calibrated},
            {"xScale", result.xScale},
            {"yScale", result.yScale},
            {"saved", save.empty() ? nlohmann::json(nullptr) : nlohmann::json(doc.GetPathName())},
            {"moviePath", doc.moviePath}};
}

const CliCommand cytoscanCommand{
    "cytoscan", "cytoscan HEADER.hdr|ftp://[user@]host[:port]/path/NAME.hdr [--save OUT.dcs] [--into FOLDER]",
    runCytoscan};
} // namespace
