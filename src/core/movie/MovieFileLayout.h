#pragma once
// The byte layout of movie files (".mve"); all integers 32-bit little-endian.
//
// Current layout (first word -23):
//   0        marker -23
//   4        image header of the first frame (36 bytes, as in ".zrg" files)
//   40+i*F   frame i: stored rows of width * bytes-per-pixel bytes, no padding
//   end-8    count of frames, then the slot of the oldest frame of the ring
// Older layouts, read but never written:
//   first word >= 0     the frame count; from offset 4 one whole image record
//                       (header and rows) per frame; no trailer
//   first word -22..-1  whole image records from offset 4, with the trailer
//
// When a recording wrapped round its ring the frames stay in slot order and
// logical frame 0 is the slot `oldest`.

#include "core/image/CZRimage.h"
#include "core/image/ZrgFile.h"

#include <cstdint>
#include <string>

class CZRimage;
class MovieFd;

inline constexpr int32_t MovieMarker = -23;
inline constexpr int64_t MovieTrailerBytes = 8;

struct MovieLayout {
    int32_t marker = 0;
    int count = 0;
    int oldest = 0;
    bool filled = false;
    bool perFrameRecords = false;
    int64_t dataOffset = 0;  // frame 0's pixels, or its whole record
    int64_t frameStride = 0; // bytes from one frame to the next
    ZrgHeader first;         // geometry of the frames
};

// Reads the layout and checks it against what the file holds: false with the
// reason in `why` when the counts, sizes or trailer do not fit the file.
bool readMovieLayout(const MovieFd& file, MovieLayout& layout, std::string& why);

// A header from its bytes (the ".zrg" header generations); false when cut
// short or implausible. `size` becomes the header's length in bytes.
bool decodeImageHeader(const uint8_t* bytes, size_t available, ZrgHeader& header);

// The marker and the first frame's header; the frames follow at offset 40.
bool writeMoviePrologue(MovieFd& file, const CZRimage& image);
inline constexpr int64_t MovieDataOffset = 4 + ZrgHeader::CurrentSize;
bool writeMovieTrailer(MovieFd& file, int64_t at, int count, int oldest);
// Bytes of one frame in the file.
inline int64_t movieFrameBytes(const CZRimage& image) {
    return int64_t(image.rowBytes) * image.height;
}
