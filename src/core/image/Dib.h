#pragma once
// Device-independent bitmaps: the 40-byte info header, its colour table and
// the row layout, shared by the image's display cache, bitmap files and AVI
// frames. All fields are little-endian.

#include <cstddef>
#include <cstdint>

struct BitmapInfoHeader {
    uint32_t size = 40;
    int32_t width = 0;
    int32_t height = 0; // negative: rows top-down
    uint16_t planes = 1;
    uint16_t bitCount = 8;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;

    static constexpr size_t Bytes = 40;
    static constexpr uint32_t Rgb = 0;       // uncompressed
    static constexpr uint32_t BitFields = 3; // uncompressed with colour masks

    void encode(uint8_t* out) const;
    // False when fewer than 40 bytes are there or the declared size is not met.
    bool decode(const uint8_t* in, size_t available);
};

// Bytes per bitmap row, padded to a multiple of 4.
inline int64_t dibRowBytes(int bitCount, int width) {
    return (int64_t(bitCount) * width + 31) / 32 * 4;
}

inline void putLe16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint32_t getLe16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
inline uint32_t getLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
