/*
 * Reads and writes the framing of movie files. readMovieLayout takes the first word as marker and
 * decodes the first frame's header. When the marker is negative, it also reads the count and
 * oldest slot from the trailer. It then derives where frame 0 starts and the stride between
 * frames, and rejects counts the file cannot hold. The writers lay down the current prologue and
 * trailer around frames that the caller writes.
 */
#include "core/movie/MovieFileLayout.h"

#include "core/image/CZRimage.h"
#include "core/image/Dib.h"
#include "core/movie/MovieFd.h"

#include <algorithm>

namespace {
std::string sizeText(int64_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}
} // namespace

// Decodes into a copy so that a rejected header leaves the caller's header untouched; a header
// with no pixels is refused.
bool decodeImageHeader(const uint8_t* bytes, size_t available, ZrgHeader& header) {
    // A movie frame has pixels, unlike a picture file's header of an empty image.
    ZrgHeader h;
    if (!decodeZrgHeader(bytes, available, h) || h.width < 1 || h.height < 1) return false;
    header = h;
    return true;
}

bool readMovieLayout(const MovieFd& file, MovieLayout& layout, std::string& why) {
    const int64_t size = file.size();
    uint8_t bytes[36];
    if (size < 4 + 16 || !file.readAt(0, bytes, 4)) {
        why = "the file is too short to be a movie file (" + sizeText(size < 0 ? 0 : size) + ")";
        return false;
    }
    MovieLayout l;
    l.marker = int32_t(getLe32(bytes));
    // Reads only as many header bytes as the file holds.
    size_t headerBytes = size_t(std::min<int64_t>(36, size - 4));
    if (!file.readAt(4, bytes, headerBytes) || !decodeImageHeader(bytes, headerBytes, l.first)) {
        why = "the first frame's image header is damaged";
        return false;
    }
    const int64_t frameBytes = l.first.rowBytes() * l.first.height;
    const int64_t recordBytes = l.first.recordBytes();
    // Any negative marker, -23 included, means a trailer; filled is set when the count and the
    // oldest slot differ.
    const bool trailer = l.marker < 0;
    if (trailer) {
        if (size < 4 + recordBytes + MovieTrailerBytes) {
            why = "the file ends before its first frame and trailer";
            return false;
        }
        uint8_t tail[8];
        if (!file.readAt(size - MovieTrailerBytes, tail, 8)) {
            why = "the trailer cannot be read";
            return false;
        }
        l.count = int32_t(getLe32(tail));
        l.oldest = int32_t(getLe32(tail + 4));
        l.filled = l.count != l.oldest;
    } else {
        l.count = l.marker;
    }
    // -23 and below use packed rows after one header; higher markers use whole records from offset
    // 4.
    if (l.marker <= MovieMarker) {
        l.dataOffset = 4 + l.first.headerSize;
        l.frameStride = frameBytes;
        l.perFrameRecords = false;
    } else {
        l.dataOffset = 4;
        l.frameStride = recordBytes;
        l.perFrameRecords = true;
    }
    // E.g. a current file of 40 + 3 * 1000 + 8 bytes, with a 36-byte header and 1000-byte frames,
    // leaves room 3000 and fits 3; a zero stride fits none.
    const int64_t room = size - l.dataOffset - (trailer ? MovieTrailerBytes : 0);
    const int64_t fits = room >= 0 && l.frameStride > 0 ? room / l.frameStride : 0;
    if (l.count < 1) {
        why = "it holds no frames (count " + std::to_string(l.count) + ")";
        return false;
    }
    if (l.count > fits) {
        why = "it claims " + std::to_string(l.count) + " frames of " + sizeText(l.frameStride) +
              " but holds room for " + std::to_string(fits);
        return false;
    }
    if (l.oldest < 0 || l.oldest > l.count) {
        why = "the trailer's oldest frame " + std::to_string(l.oldest) + " lies outside its " +
              std::to_string(l.count) + " frames";
        return false;
    }
    layout = l;
    return true;
}

bool writeMoviePrologue(MovieFd& file, const CZRimage& image) {
    uint8_t bytes[4 + 36];
    putLe32(bytes, uint32_t(MovieMarker));
    ZrgHeader h = zrgHeaderOf(image);
    int32_t words[9] = {-2,       36,        h.frameNumber, h.fieldMode, h.width,
                        h.height, h.xOrigin, h.yOrigin,     h.colourSet};
    for (int i = 0; i < 9; ++i) putLe32(bytes + 4 + 4 * i, uint32_t(words[i]));
    return file.writeAt(0, bytes, sizeof bytes);
}

// Count, then oldest slot; readMovieLayout looks for them in the file's last 8 bytes.
bool writeMovieTrailer(MovieFd& file, int64_t at, int count, int oldest) {
    uint8_t bytes[8];
    putLe32(bytes, uint32_t(count));
    putLe32(bytes + 4, uint32_t(oldest));
    return file.writeAt(at, bytes, sizeof bytes);
}
