#pragma once
// CZRimage: the one pixel container. Still images, camera and movie frames and
// every intermediate result are CZRimage objects.
//
// Pixels are 8-bit: grey (1 byte), colour (3 bytes: blue, green, red) or a raw
// Bayer mosaic (1 byte; red at even x and even y, blue at odd x and odd y). An
// image holds a whole frame or one video field (every second frame line).
// Rows are padded to a multiple of 4 pixels, so every row starts on a 4-byte
// boundary like a top-down device-independent bitmap.
//
// Ownership: an image owns its buffer; a CZRchildimage only looks into another
// image's buffer and must not outlive it. The geometry members are public for
// reading; change them only through the operations below.
//
// Coordinates given to pixelAt, setPixel, clipRect and the rectangle copies are
// frame coordinates: the origin is subtracted and, for field images, y is halved
// before it indexes a stored row. getPixel takes stored coordinates.

#include "core/image/ImageRect.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CZRchildimage;

namespace ColourSet {
inline constexpr int Grey = 0;
inline constexpr int Colour = 1; // blue, green, red
inline constexpr int Bayer = 2;
} // namespace ColourSet

namespace FieldMode {
inline constexpr int Frame = 0;
inline constexpr int FirstField = 1;  // frame lines 0, 2, 4 ...
inline constexpr int SecondField = 2; // frame lines 1, 3, 5 ...
} // namespace FieldMode

class CZRimage {
public:
    CZRimage();
    CZRimage(int width, int height, int frameNumber, int fieldMode, int colourSet);
    virtual ~CZRimage();
    CZRimage(const CZRimage&) = delete;
    CZRimage& operator=(const CZRimage&) = delete;

    // Geometry. resizedata keeps the buffer (and its bytes) when the padded size
    // is unchanged, else allocates a zero-filled one; false keeps the old image.
    virtual bool resizedata(int width, int height, int bytesPerPixel);
    // `frameHeight` counts frame lines: a field image stores half of them.
    bool resize(int width, int frameHeight);
    bool setColourSet(int colourSet);
    static int strideFor(int width, int bytesPerPixel) { return (width + 3) / 4 * 4 * bytesPerPixel; }

    int frameHeight() const { return isField() ? height * 2 : height; }
    int frameYOrigin() const { return isField() ? yOrigin * 2 : yOrigin; }
    void setYOrigin(int y);
    bool isField() const { return fieldMode == FieldMode::FirstField || fieldMode == FieldMode::SecondField; }
    bool isColour() const { return colourSet == ColourSet::Colour; }

    // Copies.
    bool copyFrom(const CZRimage& source);
    bool copyPixels(const CZRimage& source);
    bool copyROI(const CZRimage& source, const ImageRect& rect);
    bool copyRectFrom(const CZRimage& source, int left, int top, int right, int bottom);
    // field 0 copies the frame as it is; 1 or 2 takes that field of a full frame.
    // `copyRow`, when given, copies the rows (a streaming copy for a frame
    // another thread reads next).
    using RowCopy = void* (*)(void*, const void*, size_t);
    bool extractfrom(const CZRimage* source, int field, RowCopy copyRow = nullptr);
    // A view of the clipped rectangle; the caller owns the child.
    std::unique_ptr<CZRchildimage> childOf(int left, int top, int right, int bottom) const;

    // Pixels. getPixel: stored coordinates, 0 outside. pixelAt: frame
    // coordinates, -1 outside or without a buffer. setPixel writes the first byte.
    uint8_t getPixel(int x, int y) const;
    int pixelAt(int x, int y) const;
    void setPixel(int x, int y, uint8_t value);
    uint8_t* row(int storedRow) { return data + ptrdiff_t(storedRow) * stride; }
    const uint8_t* row(int storedRow) const { return data + ptrdiff_t(storedRow) * stride; }

    // Turns a frame-coordinate rectangle into stored coordinates inside the
    // image; an empty rectangle becomes the whole image.
    void clipRect(ImageRect& rect) const;

    // Display: the cached bitmap header with its colour table, rebuilt on demand.
    // The automatic stretch follows the pixels: after changing them, setPalette(-1).
    std::vector<uint8_t> toDIB() const;
    bool fromDIB(const uint8_t* packed, size_t size, bool keepColour);
    const std::vector<uint8_t>& dibHeader();
    // -1 rebuilds the colour table of the current palette; other numbers wrap to 0..9.
    int setPalette(int number);
    void setBlackZero(bool on);

    // Picture files chosen by extension (.zrg, .bmp, .tif); see the file readers.
    bool load(const std::string& path, int left = 0, int top = 0, int width = 0, int height = 0);
    bool save(const std::string& path, int left = 0, int top = 0, int width = 0, int height = 0) const;
    // The image header of picture and movie files. writeHeader: false on a write
    // error. readHeader: takes the header's fields and sizes the image; returns
    // the byte size of the whole record (header and rows), or -1 on failure.
    bool writeHeader(std::FILE* file) const;
    int64_t readHeader(std::FILE* file);
    // Rows of 16-bit little-endian 10-bit samples into the already-sized image.
    bool readTenBit(std::FILE* file);

    // Takes over another owner's buffer and geometry: readers build the picture
    // aside and only then replace this image, so a failed read changes nothing.
    // A child copies the pixels into its view instead.
    bool adopt(CZRimage& loaded);

    // Whether the two images' pixels may lie in the same buffer (a view of the
    // other, or two views of one picture).
    bool sharesPixelsWith(const CZRimage& other) const;

    // Whether this image frees its buffer (false for children).
    bool ownsData() const { return ownsData_; }
    // One past the last byte this image may touch through `data`.
    const uint8_t* dataLimit() const { return dataLimit_; }

    uint32_t reservedFlag = 0;
    char name[4] = {'0', '0', '\0', '\0'};
    int frameNumber = -1;
    int fieldMode = FieldMode::Frame;
    int width = 0;
    int height = 0;
    int xOrigin = 0;
    int yOrigin = 0; // in stored rows
    uint8_t* data = nullptr;
    int stride = 0;
    int rowBytes = 0;
    int palette = 0;
    int blackZero = 1;
    int colourSet = ColourSet::Grey;
    int bytesPerPixel = 1;
    int paletteAdjusted = 0;

protected:
    struct FreeDeleter {
        void operator()(uint8_t* p) const;
    };
    void dropDib() { dib_.clear(); }
    void setGeometry(int width, int height, int bytesPerPixel, int stride);

    std::unique_ptr<uint8_t, FreeDeleter> buffer_;
    size_t bufferSize_ = 0;
    bool ownsData_ = true;
    const uint8_t* dataLimit_ = nullptr;
    std::vector<uint8_t> dib_;

    friend class CZRchildimage;
};

// Floor division by 2: frame line -> field row, also for negative lines.
inline int halveFloor(int y) {
    return y >= 0 ? y / 2 : -((-y + 1) / 2);
}
