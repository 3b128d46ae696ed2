/*
 * loadBmp checks that the path is a regular file of plausible size, reads everything after the
 * 14-byte file header and lets fromDIB parse it; the file header's own bytes are not checked.
 * saveBmp writes a file header derived from toDIB's bitmap header, then those DIB bytes, then each
 * pixel row copied into a zero-padded line.
 */
#include "core/image/BmpFile.h"

#include "core/image/CZRimage.h"
#include "core/image/Demosaic.h"
#include "core/image/Dib.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {
// Closes the file on every early return.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

constexpr size_t FileHeaderBytes = 14;
// Larger than any image the model can hold, with room for header and table.
constexpr int64_t MaxBitmapBytes = int64_t(1) << 32;
} // namespace

bool loadBmp(CZRimage& image, const std::string& path) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    int64_t length = int64_t(info.st_size);
    // At least one byte must follow the file header; the upper bound caps the allocation below.
    if (length < int64_t(FileHeaderBytes) + 1 || length > MaxBitmapBytes) return false;
    std::vector<uint8_t> packed(size_t(length) - FileHeaderBytes);
    if (std::fseek(file.get(), long(FileHeaderBytes), SEEK_SET) != 0 ||
        std::fread(packed.data(), 1, packed.size(), file.get()) != packed.size())
        return false;
    return image.fromDIB(packed.data(), packed.size(), true);
}

bool saveBmp(const CZRimage& image, const std::string& path) {
    std::vector<uint8_t> dib = image.toDIB();
    BitmapInfoHeader header;
    header.decode(dib.data(), dib.size());
    int64_t rowSize = dibRowBytes(header.bitCount, image.width);
    int64_t pixelBytes = rowSize * image.height;
    uint8_t fileHeader[FileHeaderBytes] = {'B', 'M'};
    // Offset 2 holds the whole file size; offset 10 holds where the rows start, after the file
    // header and the DIB bytes.
    putLe32(fileHeader + 2, uint32_t(FileHeaderBytes + dib.size() + pixelBytes));
    putLe32(fileHeader + 10, uint32_t(FileHeaderBytes + dib.size()));

    // Pixel rows: the image's own, or the demosaiced mosaic.
    std::unique_ptr<uint8_t[]> colour;
    const uint8_t* rows = image.data;
    int64_t rowStep = image.stride;
    if (image.colourSet == ColourSet::Bayer && image.data) {
        colour = demosaic(image.data, image.stride, image.width, image.height);
        rows = colour.get();
        rowStep = int64_t(image.width) * 3;
    }
    // Only this many bytes of each row are copied; the rest of the padded line stays zero.
    size_t pixelRowBytes = size_t(image.width) * (header.bitCount / 8);

    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    if (std::fwrite(fileHeader, 1, sizeof fileHeader, file.get()) != sizeof fileHeader ||
        std::fwrite(dib.data(), 1, dib.size(), file.get()) != dib.size())
        return false;
    std::vector<uint8_t> line(size_t(rowSize), 0);
    // Without pixel data, only the headers are written.
    for (int y = 0; y < image.height && rows; ++y) {
        std::memcpy(line.data(), rows + rowStep * y, pixelRowBytes);
        if (std::fwrite(line.data(), 1, line.size(), file.get()) != line.size()) return false;
    }
    // The file is released before fclose so that a failing close, which may flush buffered rows,
    // is reported and the closer does not run again.
    return std::fclose(file.release()) == 0;
}
