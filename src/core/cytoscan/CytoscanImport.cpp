/*
 * Imports a Cytoscan recording in two steps: the header is read and its frame size checked, then
 * the raw frames it names are loaded, either into a bare movie or through a document's own raw
 * import. Both paths copy the frame count and size from the movie into the outcome, take
 * calibration from the header's magnification, and finish by checking that as many frames arrived
 * as the header promised. The document path shows its header and frame-count errors through the
 * document's prompts, while the movie path only fills the outcome's error text.
 */
#include "core/cytoscan/CytoscanImport.h"

#include "core/dynamic/CDidoRedDoc.h"
#include "core/movie/CZRMovie.h"
#include "core/shell/Log.h"

#include <filesystem>

std::string cytoscanFilter(const std::string& headerExtension) {
    return "cytoscan files (*." + headerExtension + ")|*." + headerExtension + "||";
}

namespace {
// Reads the header and refuses a frame size that cannot be, before the frame
// size is divided into the file length or anything is allocated.
bool readCheckedHeader(const std::string& headerPath, CytoscanImport& out) {
    // The outcome is reset first, so nothing from an earlier import survives a failure.
    out = {};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(headerPath, ec)) {
        out.error = "Cannot open the header \"" + headerPath + "\".";
        return false;
    }
    out.header = readRawImportHeader(headerPath);
    const RawImportHeader& h = out.header;
    logPrintf("cytoscan import %s: %i x %i, %i frames, magnification %f\n", headerPath.c_str(), h.width,
              h.height, h.frames, h.magnification);
    // A width or height below 1 is refused here, before any division or allocation uses it.
    if (h.width < 1 || h.height < 1) {
        out.error = "The header \"" + headerPath + "\" gives an impossible frame size of " +
                    std::to_string(h.width) + " x " + std::to_string(h.height) + ".";
        return false;
    }
    return true;
}

void takeFrames(const CZRMovie& movie, CytoscanImport& out) {
    out.frames = movie.count;
    if (out.frames > 0) {
        out.width = movie.currentImage().width;
        out.height = movie.currentImage().height;
    }
}

// The movie never takes more frames than the file holds; a header that
// promises more means a file cut short (an interrupted copy or fetch).
bool allFramesRead(CytoscanImport& out) {
    // A header frame count below 1 sets no expectation. With 100 frames promised and 80 read, the
    // error says it "holds only 80 of the 100 frames".
    if (out.header.frames < 1 || out.frames >= out.header.frames) return true;
    out.error = "\"" + out.header.rawPath + "\" holds only " + std::to_string(out.frames) + " of the " +
                std::to_string(out.header.frames) + " frames its header gives.";
    logPrintf("%s\n", out.error.c_str());
    return false;
}

std::string readError(const CZRMovie* movie, const std::string& rawPath) {
    // The movie's own error text is preferred whenever there is one.
    return movie && !movie->errorText().empty() ? movie->errorText()
                                                : "The raw frames \"" + rawPath + "\" could not be read.";
}
} // namespace

bool importCytoscan(const std::string& headerPath, CZRMovie& movie, CytoscanImport& out) {
    if (!readCheckedHeader(headerPath, out)) return false;
    const RawImportHeader& h = out.header;
    const bool read = movie.importRaw(h.rawPath, h.width, h.height, h.frames);
    // Frames are counted even when the read failed, so the outcome still reports any partial read.
    takeFrames(movie, out);
    // Only a positive magnification calibrates, and it serves as both the x and the y scale.
    if (h.magnification > 0) {
        out.calibrated = true;
        out.xScale = out.yScale = h.magnification;
    }
    if (!read) {
        out.error = readError(&movie, h.rawPath);
        return false;
    }
    return allFramesRead(out);
}

bool importCytoscan(const std::string& headerPath, CDidoRedDoc& doc, CytoscanImport& out) {
    if (!readCheckedHeader(headerPath, out)) {
        doc.prompts().message(out.error);
        return false;
    }
    // The document's raw import tells its own failures.
    const bool read = doc.importRaw(headerPath);
    // The document may have no movie after a failed import, in which case the frame fields stay
    // zeroed.
    if (doc.movie) takeFrames(*doc.movie, out);
    // Calibration needs both a positive magnification in the header and the document's own
    // calibration switch. The scales are copied from the document either way.
    out.calibrated = out.header.magnification > 0 && doc.calibrated != 0;
    out.xScale = doc.xScale;
    out.yScale = doc.yScale;
    if (!read) {
        out.error = readError(doc.movie.get(), out.header.rawPath);
        return false;
    }
    if (allFramesRead(out)) return true;
    doc.prompts().message(out.error);
    return false;
}
