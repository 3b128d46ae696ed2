#include "core/cytoscan/CytoscanImport.h"

#include "core/movie/CZRMovie.h"
#include "core/shell/Log.h"

#include <filesystem>

std::string cytoscanFilter(const std::string& headerExtension) {
    return "cytoscan files (*." + headerExtension + ")|*." + headerExtension + "||";
}

bool importCytoscan(const std::string& headerPath, CZRMovie& movie, CytoscanImport& out) {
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
    // Refused here, before the frame size is divided into the file length.
    if (h.width < 1 || h.height < 1) {
        out.error = "The header \"" + headerPath + "\" gives an impossible frame size of " +
                    std::to_string(h.width) + " x " + std::to_string(h.height) + ".";
        return false;
    }
    const bool read = movie.importRaw(h.rawPath, h.width, h.height, h.frames);
    out.frames = movie.count;
    if (out.frames > 0) {
        out.width = movie.currentImage().width;
        out.height = movie.currentImage().height;
    }
    if (h.magnification > 0) {
        out.calibrated = true;
        out.xScale = out.yScale = h.magnification;
    }
    if (!read) {
        out.error = movie.errorText().empty() ? "The raw frames \"" + h.rawPath + "\" could not be read."
                                              : movie.errorText();
        return false;
    }
    // The movie never takes more frames than the file holds; a header that
    // promises more means a file cut short (an interrupted copy or fetch).
    if (h.frames >= 1 && out.frames < h.frames) {
        out.error = "\"" + h.rawPath + "\" holds only " + std::to_string(out.frames) + " of the " +
                    std::to_string(h.frames) + " frames its header gives.";
        logPrintf("%s\n", out.error.c_str());
        return false;
    }
    return true;
}
