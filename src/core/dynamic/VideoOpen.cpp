/*
 * Opens a video file with no user interaction. It checks that the path names a regular file with a
 * video extension, then opens a quiet document by the route the extension needs. On failure it
 * turns the best reason it finds into the error sentence: the first message the document would
 * have shown, else the movie's error text, else a general sentence.
 */
#include "core/dynamic/VideoOpen.h"

#include <cctype>
#include <filesystem>

namespace {
std::string lowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // The char goes through unsigned char because tolower must not get a negative value; the match
    // ignores case, so "CLIP.AVI" counts.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

} // namespace

bool isVideoFileName(const std::string& path) {
    const std::string ext = lowerExtension(path);
    return ext == ".dcs" || ext == ".mve" || ext == ".avi";
}

std::unique_ptr<CDidoRedDoc> openVideoDocument(const std::string& path, std::string& error) {
    error.clear();
    std::error_code ec;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "cannot open \"" + path + "\"";
        return nullptr;
    }
    const std::string ext = lowerExtension(path);
    if (!isVideoFileName(path)) {
        error = "\"" + path + "\" is not a video (.dcs, .mve or .avi)";
        return nullptr;
    }
    auto doc = std::make_unique<CDidoRedDoc>();
    doc->quiet = true;
    doc->OnNewDocument();
    // A quiet document keeps what it would have shown: the reason for the error.
    auto* said = dynamic_cast<DefaultPrompts*>(&doc->prompts());
    // Drops whatever the new, empty document said, so only messages from the open are left.
    if (said) said->messages.clear();
    bool ok = false;
    if (ext == ".dcs") {
        ok = doc->OnOpenDocument(path);
        // A record that reads but links no readable movie still fails, with a sentence naming the
        // record and the movie.
        if (ok && !doc->hasFrames()) {
            error = doc->moviePath.empty()
                        ? "\"" + path + "\" links no movie"
                        : "the movie \"" + doc->moviePath + "\" of \"" + path + "\" cannot be found or read";
            if (doc->movie && !doc->movie->errorText().empty()) error += ": " + doc->movie->errorText();
            return nullptr;
        }
    } else if (ext == ".avi") {
        ok = doc->OnOpenDocument(path);
    } else {
        ok = doc->importMovie(path) && doc->hasFrames();
        // An imported movie starts unmodified.
        if (ok) doc->SetModifiedFlag(false);
    }
    if (!ok) {
        if (error.empty() && said && !said->messages.empty()) error = said->messages.front();
        if (error.empty())
            error = doc->movie && !doc->movie->errorText().empty() ? doc->movie->errorText()
                                                                   : "cannot read the video \"" + path + "\"";
        return nullptr;
    }
    return doc;
}
