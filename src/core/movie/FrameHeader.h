#pragma once
// The 16-byte header every movie frame carries: where the frame came from and
// where movement correction places it. The same bytes are stored in video
// documents, so the layout is fixed: four little-endian 32-bit words.

#include <cstdint>

struct FrameHeader {
    static constexpr uint32_t Unknown = 0xFFFFFFFFu;

    uint32_t frameNumber = Unknown; // in video fields, two per frame
    int32_t fieldMode = -1;         // 0 full frame, 1 first field, 2 second field
    int32_t x = -1;                 // x offset in pixels
    int32_t y = -1;                 // y offset in full-frame lines

    // A header filled with 0xFF bytes has not been read or recorded yet.
    bool known() const { return frameNumber != Unknown; }
    bool operator==(const FrameHeader&) const = default;
};
static_assert(sizeof(FrameHeader) == 16, "frame headers are stored as 16 bytes");
