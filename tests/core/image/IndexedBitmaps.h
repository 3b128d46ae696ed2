#pragma once
// Small indexed bitmap files written byte by byte, as other programs write them:
// 1, 4 and 8 bits per pixel with a colour table, uncompressed or run-length
// encoded (RLE8 and RLE4), bottom-up.

#include "core/image/Dib.h"

#include <cstdint>
#include <vector>

struct IndexedBitmap {
    int width = 0, height = 0, bits = 8;
    uint32_t compression = BitmapInfoHeader::Rgb;
    std::vector<uint32_t> table; // 0x00RRGGBB per entry
    std::vector<uint8_t> pixels; // the stored pixel data, bottom row first
};

// The whole file: file header, 40-byte info header, colour table, pixel data.
inline std::vector<uint8_t> bitmapFile(const IndexedBitmap& b) {
    std::vector<uint8_t> out(14 + 40 + 4 * b.table.size());
    BitmapInfoHeader h;
    h.width = b.width;
    h.height = b.height;
    h.bitCount = uint16_t(b.bits);
    h.compression = b.compression;
    h.sizeImage = uint32_t(b.pixels.size());
    h.clrUsed = uint32_t(b.table.size());
    out[0] = 'B';
    out[1] = 'M';
    putLe32(out.data() + 10, uint32_t(out.size()));
    h.encode(out.data() + 14);
    for (size_t i = 0; i < b.table.size(); ++i) putLe32(out.data() + 54 + 4 * i, b.table[i]);
    out.insert(out.end(), b.pixels.begin(), b.pixels.end());
    // Run-length data padded to the size of 8-bit rows, as ImageMagick expects;
    // bytes after the end mark mean nothing.
    const size_t plain = size_t(dibRowBytes(8, b.width) * b.height);
    if (b.compression != BitmapInfoHeader::Rgb && b.pixels.size() < plain)
        out.resize(out.size() + plain - b.pixels.size(), 0);
    putLe32(out.data() + 2, uint32_t(out.size()));
    return out;
}

// Uncompressed rows of indices packed at `bits` per pixel, each padded to 4 bytes.
// `indices` holds the picture top row first.
inline std::vector<uint8_t> packRows(const std::vector<uint8_t>& indices, int width, int height, int bits) {
    const int64_t rowBytes = dibRowBytes(bits, width);
    std::vector<uint8_t> out(size_t(rowBytes * height), 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out.data() + rowBytes * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const uint8_t v = indices[size_t(y * width + x)];
            const int bit = x * bits;
            row[bit / 8] |= uint8_t(v << (8 - bits - bit % 8));
        }
    }
    return out;
}

// A grey table of the given levels, in the given order.
inline std::vector<uint32_t> greyTable(const std::vector<int>& levels) {
    std::vector<uint32_t> t;
    for (int v : levels) t.push_back(uint32_t(v) * 0x010101u);
    return t;
}
