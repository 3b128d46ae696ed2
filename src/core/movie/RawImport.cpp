/*
 * Reads the text header of a raw frame sequence into a size, a frame count and a magnification. It
 * then loads the raw file into a memory movie of grey frames, one frame per slot. Reading stops at
 * the frame count, at the end of the file, or at the first frame that cannot be read.
 */
#include "core/movie/RawImport.h"

#include "core/image/CZRimage.h"
#include "core/movie/CZRMovie.h"
#include "core/settings/HeaderReader.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

RawImportHeader readRawImportHeader(const std::string& headerPath) {
    RawImportHeader header;
    // The raw path is set before the header is read, so a caller whose header cannot be read still
    // gets it along with the default sizes.
    header.rawPath = std::filesystem::path(headerPath).replace_extension(".raw").string();
    std::string text, flat;
    // When the file cannot be read or has no "?>" declaration end, every field keeps its default.
    if (!readTextFile(headerPath, text) || !flattenHeader(text, flat)) return header;
    findInt(flat, "WIDTH", header.width);
    findInt(flat, "HEIGHT", header.height);
    findInt(flat, "NUMBER_OF_FRAMES", header.frames);
    findDouble(flat, "MAGNIFICATION", header.magnification);
    return header;
}

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
} // namespace

bool CZRMovie::importRaw(const std::string& name, int width, int height, int frames) {
    release();
    fileName = name;
    error.clear();
    std::unique_ptr<std::FILE, FileCloser> raw(std::fopen(name.c_str(), "rb"));
    struct stat info {};
    // Only regular files pass, so the file size below really bounds the frame count.
    if (!raw || fstat(fileno(raw.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "Cannot open the raw frames \"" + name + "\".";
        return false;
    }
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        error = "The raw frames \"" + name + "\" have an impossible size.";
        return false;
    }
    // Never more frames than the file holds, whatever the header says.
    const int64_t frameBytes = int64_t(width) * height * 2;
    // Two bytes per sample: 640 x 480 gives 614400 bytes per frame, and a 2,000,000-byte file fits
    // 3 whole frames; the remaining bytes are ignored.
    const int64_t fits = int64_t(info.st_size) / frameBytes;
    // A header count below 1 means every frame that fits, capped at INT_MAX. A count of 5 with 3
    // fitting gives 3.
    const int n = int(frames >= 1 ? std::min<int64_t>(frames, fits) : std::min<int64_t>(fits, INT_MAX));
    if (n < 1) {
        error = "\"" + name + "\" holds no whole frame of " + std::to_string(width) + " x " +
                std::to_string(height) + " samples.";
        return false;
    }
    mode = MovieMode::Memory;
    int change = 0;
    // The movie mode is set to memory before sizing and put back to closed when sizing fails, so a
    // failed import leaves no open movie.
    if (!sizeMovie(n, width, height, ColourSet::Grey, change)) {
        mode = MovieMode::Closed;
        error = "Not enough memory for " + std::to_string(n) + " frames of " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels.";
        return false;
    }
    count = 0;
    bool ok = true;
    for (int slot = 0; slot < n; ++slot) {
        viewSlot(slot); // each frame into its own slot
        // A short read stops the loop and returns false. The frames already read stay counted and
        // the movie stays open on them.
        if (!view.readTenBit(raw.get())) {
            ok = false;
            break;
        }
        headers[size_t(slot)] = {uint32_t(slot), FieldMode::Frame, 0, 0};
        ++count;
    }
    // The import counts as unsaved, and the first frame is shown with its header applied.
    modified = 1;
    current = 0;
    viewSlot(0);
    applyHeader(0, view);
    return ok;
}
