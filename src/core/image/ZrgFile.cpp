/*
 * Reads and writes .zrg records: a header of one of three generations, then unpadded rows.
 * readZrgHeader reads the marker first, then only that generation's fixed part, decodes it and
 * seeks past any longer extension; writeZrgHeader always emits the 36-byte generation.
 * CZRimage::readHeader checks that the file still holds every row before it resizes the image.
 * loadZrg either reads the whole record that way or copies a clipped rectangle of rows, mapping
 * field and frame storage.
 */
#include "core/image/ZrgFile.h"

#include "core/image/CZRimage.h"
#include "core/image/Dib.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <sys/stat.h>

namespace {
// saveZrg releases the stream before calling fclose itself, so the close can be checked and is not
// done twice.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Bytes from the file's position to its end, or -1 when it cannot be told.
int64_t bytesLeft(std::FILE* file) {
    // For a pipe or device, or when ftell fails, -1 tells the caller to skip its length check; a
    // position past the end gives 0.
    struct stat info {};
    long at = std::ftell(file);
    if (at < 0 || fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return at < info.st_size ? int64_t(info.st_size) - at : 0;
}

// The stride rounds the width up to a multiple of 4 pixels: width 5 in colour set 1 gives 8 x 3 =
// 24 bytes, so the height may be at most INT_MAX / 24.
bool plausible(const ZrgHeader& h) {
    if (h.width < 0 || h.height < 0 || h.fieldMode < 0 || h.fieldMode > 2 || h.colourSet < 0 ||
        h.colourSet > 2)
        return false;
    // The image's padded buffer must stay within the signed 32-bit sizes.
    int64_t stride = (int64_t(h.width) + 3) / 4 * 4 * h.bytesPerPixel();
    return stride * h.height <= INT_MAX;
}
} // namespace

// Any non-negative first word is taken as the width of the oldest generation; markers below -2
// give 0.
size_t zrgHeaderBytes(int32_t marker) {
    return marker == -2 ? 36 : marker == -1 ? 32 : marker >= 0 ? 16 : 0;
}

bool decodeZrgHeader(const uint8_t* bytes, size_t available, ZrgHeader& header) {
    if (available < 4) return false;
    auto word = [&](int i) { return int32_t(getLe32(bytes + 4 * i)); };
    const int32_t marker = word(0);
    const size_t size = zrgHeaderBytes(marker);
    if (size == 0 || available < size) return false;
    ZrgHeader h;
    if (marker < 0) {
        h.headerSize = word(1);
        // The stored size must cover the fixed part, and the 64 KiB cap bounds the extension that
        // readZrgHeader skips.
        if (h.headerSize < int(size) || h.headerSize > 65536) return false;
        h.frameNumber = word(2);
        h.fieldMode = word(3);
        h.width = word(4);
        h.height = word(5);
        h.xOrigin = word(6);
        h.yOrigin = word(7);
        h.colourSet = marker == -2 ? word(8) : 0;
    } else {
        // The oldest generation has no origins or colour set, so those keep their zero defaults.
        h.headerSize = 16;
        h.width = word(0);
        h.height = word(1);
        h.frameNumber = word(2);
        h.fieldMode = word(3);
    }
    if (!plausible(h)) return false;
    // The caller's header changes only once every check has passed.
    header = h;
    return true;
}

bool readZrgHeader(std::FILE* file, ZrgHeader& header) {
    uint8_t bytes[ZrgHeader::CurrentSize];
    if (std::fread(bytes, 1, 4, file) != 4) return false;
    const size_t size = zrgHeaderBytes(int32_t(getLe32(bytes)));
    if (size == 0 || std::fread(bytes + 4, 1, size - 4, file) != size - 4) return false;
    ZrgHeader h;
    if (!decodeZrgHeader(bytes, size, h)) return false;
    // A longer header of a later version is skipped over.
    if (h.headerSize > int(size) && std::fseek(file, h.headerSize - int(size), SEEK_CUR) != 0) return false;
    header = h;
    return true;
}

// Always writes the newest generation with header size 36, whatever headerSize holds, so an
// extension read earlier is not written back.
bool writeZrgHeader(std::FILE* file, const ZrgHeader& h) {
    uint8_t bytes[ZrgHeader::CurrentSize];
    int32_t words[9] = {-2,
                        ZrgHeader::CurrentSize,
                        h.frameNumber,
                        h.fieldMode,
                        h.width,
                        h.height,
                        h.xOrigin,
                        h.yOrigin,
                        h.colourSet};
    for (int i = 0; i < 9; ++i) putLe32(bytes + 4 * i, uint32_t(words[i]));
    return std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
}

ZrgHeader zrgHeaderOf(const CZRimage& image) {
    ZrgHeader h;
    h.frameNumber = image.frameNumber;
    h.fieldMode = image.fieldMode;
    h.width = image.width;
    h.height = image.height;
    h.xOrigin = image.xOrigin;
    h.yOrigin = image.yOrigin;
    h.colourSet = image.colourSet;
    return h;
}

bool CZRimage::writeHeader(std::FILE* file) const {
    return file && writeZrgHeader(file, zrgHeaderOf(*this));
}

// Returns the whole record's size as stored, extension included, or -1. Width 100 and height 10 in
// colour set 1 need 3000 bytes after the header; a shorter file fails before the image is touched.
int64_t CZRimage::readHeader(std::FILE* file) {
    ZrgHeader h;
    if (!file || !readZrgHeader(file, h)) return -1;
    int64_t left = bytesLeft(file);
    if (left >= 0 && left < h.rowBytes() * h.height) return -1;
    int oldSet = colourSet;
    // Restored when resizedata fails, so a failed read leaves the colour set as it was.
    colourSet = h.colourSet;
    if (!resizedata(h.width, h.height, h.bytesPerPixel())) {
        colourSet = oldSet;
        return -1;
    }
    frameNumber = h.frameNumber;
    fieldMode = h.fieldMode;
    xOrigin = h.xOrigin;
    yOrigin = h.yOrigin;
    return h.recordBytes();
}

namespace {
bool readWhole(CZRimage& image, std::FILE* file) {
    if (image.readHeader(file) < 0) return false;
    if (image.width == 0 || image.height == 0) return true;
    // Without row padding one fread fills the buffer; otherwise each row goes into its own padded
    // slot.
    if (image.stride == image.rowBytes)
        return std::fread(image.data, size_t(image.rowBytes), size_t(image.height), file) ==
               size_t(image.height);
    for (int y = 0; y < image.height; ++y)
        if (std::fread(image.row(y), 1, size_t(image.rowBytes), file) != size_t(image.rowBytes)) return false;
    return true;
}

// Copies into the image without resizing it, hence the colour-set match. Each file row is read
// from its first column and lands at column left.
bool readRectangle(CZRimage& image, std::FILE* file, int left, int top, int wantedWidth, int wantedHeight) {
    ZrgHeader h;
    if (!readZrgHeader(file, h) || h.colourSet != image.colourSet || left < 0 || top < 0) return false;
    bool fileField = h.fieldMode == 1 || h.fieldMode == 2;
    // Row mapping between field and frame storage.
    int available = h.height, firstRow = 0, step = 1, divide = 1;
    // Line doubling: fileRow(r) = r / 2, so image row 3 reads file row 1.
    if (fileField && !image.isField()) {
        available = h.height * 2; // line doubling
        divide = 2;
    } else if (!fileField && image.isField()) {
        // A frame file read into a field takes alternate rows, the odd ones for field mode 2. Of 5
        // stored rows, firstRow 1 gives rows 1 and 3, and firstRow 0 gives 0, 2 and 4.
        firstRow = image.fieldMode == 2 ? 1 : 0;
        step = 2;
        available = h.height > firstRow ? (h.height - firstRow + 1) / 2 : 0;
    }
    int w = std::min({image.width - left, wantedWidth, h.width});
    int rows = std::min({image.height - top, wantedHeight, available});
    if (w <= 0 || rows <= 0) return true;

    int64_t bpp = h.bytesPerPixel();
    auto fileRow = [&](int r) { return int64_t(firstRow) + int64_t(r) * step / divide; };
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) return false;
    // The last byte needed must lie inside the file; this is checked before any row is copied into
    // the image.
    int64_t end = h.headerSize + (fileRow(rows - 1) * h.width + w) * bpp;
    if (end > int64_t(info.st_size)) return false;
    for (int r = 0; r < rows; ++r) {
        if (std::fseek(file, long(h.headerSize + fileRow(r) * h.width * bpp), SEEK_SET) != 0) return false;
        uint8_t* out = image.row(top + r) + int64_t(left) * bpp;
        if (std::fread(out, size_t(bpp), size_t(w), file) != size_t(w)) return false;
    }
    return true;
}
} // namespace

bool loadZrg(CZRimage& image, const std::string& path, int left, int top, int width, int height) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    if (width >= 1 && height >= 1) return readRectangle(image, file.get(), left, top, width, height);
    return readWhole(image, file.get());
}

bool saveZrg(const CZRimage& image, const std::string& path, int left, int top, int width, int height) {
    ImageRect rect{0, 0, image.width, image.height};
    if (width >= 1 && height >= 1) {
        rect = {left, top, left + width, top + height};
        image.clipRect(rect);
    }
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    ZrgHeader h = zrgHeaderOf(image);
    h.width = rect.width();
    h.height = rect.height();
    if (!writeZrgHeader(file.get(), h)) return false;
    size_t n = size_t(h.rowBytes());
    if (n > 0 && h.height > 0) {
        // A single fwrite is used only when the rectangle starts at column 0, spans whole rows and
        // the buffer has no padding.
        if (rect.left == 0 && image.stride == image.rowBytes && int(n) == image.rowBytes) {
            if (std::fwrite(image.row(rect.top), n, size_t(h.height), file.get()) != size_t(h.height))
                return false;
        } else {
            for (int y = rect.top; y < rect.bottom; ++y)
                if (std::fwrite(image.row(y) + rect.left * image.bytesPerPixel, 1, n, file.get()) != n)
                    return false;
        }
    }
    // A failed close can mean buffered rows never reached the file, so it fails the save.
    return std::fclose(file.release()) == 0;
}
