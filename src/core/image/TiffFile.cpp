/*
 * Reads and writes 8-bit TIFF files through libtiff, with its messages silenced and closing tied
 * to a smart pointer. Loading checks the tags and the file size, then reads every row into a
 * separate image, turning colour into grey with a converter built from the process-wide weights,
 * and only then passes that image on. Saving writes one uncompressed strip of grey samples or red,
 * green and blue triples.
 */
#include "core/image/TiffFile.h"

#include "core/image/CZRimage.h"
#include "core/image/GreyConversion.h"
#include "core/shell/UserPrompts.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {
// libtiff's complaints about damaged files are not the user's business here.
int quietHandler(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Closes the file on every return of load and save, including the early ones after a failed check
// or read.
struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

TiffPtr openTiff(const std::string& path, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
    // No single allocation beyond what the largest image could need.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(1) << 31);
    TiffPtr tif(TIFFOpenExt(path.c_str(), mode, options));
    TIFFOpenOptionsFree(options);
    return tif;
}

// Pixels a file of this size can plausibly hold: raw data is at most the file,
// compressed data at most a generous multiple of it.
bool fitsFile(const std::string& path, uint64_t pixelBytes, uint16_t compression) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return false;
    // A 1000 by 1000 colour image needs 3,000,000 bytes, so an uncompressed file must be at least
    // that long and a compressed one at least 733 bytes. A file whose size can't be read fails.
    uint64_t limit = uint64_t(info.st_size) * (compression == COMPRESSION_NONE ? 1 : 4096);
    return pixelBytes <= limit;
}
} // namespace

bool loadTiff(CZRimage& image, const std::string& path) {
    TiffPtr tif = openTiff(path, "r");
    if (!tif) return false;
    uint16_t samples = 1, bits = 1, planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE;
    uint32_t width = 0, height = 0;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    // Any depth other than 8 bits per sample is refused with a message to the user.
    if (bits != 8) {
        userPrompts().message(NotEightBitMessage);
        return false;
    }
    // Width and height have no default, so a file without either is refused.
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height) ||
        !TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width))
        return false;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    // Tiled files, zero- and two-sample files and sizes beyond the int32 range are refused. Three
    // or more samples count as colour, and any samples past the third are skipped.
    if (TIFFIsTiled(tif.get()) || (samples != 1 && samples < 3) || width > INT32_MAX || height > INT32_MAX)
        return false;
    if (!fitsFile(path, uint64_t(width) * height * (samples == 1 ? 1 : 3), compression)) return false;

    // Read aside, so a damaged file leaves the image as it was.
    CZRimage loaded;
    // A single-sample file stays a Bayer mosaic only when the target image already was one;
    // everything else becomes grey.
    loaded.colourSet =
        image.colourSet == ColourSet::Bayer && samples == 1 ? ColourSet::Bayer : ColourSet::Grey;
    if (!loaded.resizedata(int(width), int(height), 1)) return false;
    loaded.frameNumber = 0;

    tmsize_t lineSize = TIFFScanlineSize(tif.get());
    if (lineSize <= 0) return false;
    std::vector<uint8_t> line(static_cast<size_t>(lineSize));
    if (samples == 1 || planar == PLANARCONFIG_CONTIG) {
        GreyConverter converter(rgbWeights());
        int step = samples;
        // A scanline shorter than width pixels of `samples` bytes is refused before any row is
        // read.
        if (lineSize < tmsize_t(width) * step) return false;
        for (uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(tif.get(), line.data(), y, 0) < 0) return false;
            // Red, green and blue are the first three bytes of each pixel, with pixels `samples`
            // bytes apart.
            if (samples == 1)
                std::copy_n(line.data(), width, loaded.row(int(y)));
            else
                converter.convert(line.data(), line.data() + 1, line.data() + 2, step, loaded.row(int(y)),
                                  int(width));
        }
    } else {
        // Separate planes: each read whole, in file order, then combined.
        if (lineSize < tmsize_t(width)) return false;
        // Plane s, row y starts at (s * height + y) * width; with width 4 and height 2, green's
        // row 1 starts at 12.
        std::vector<uint8_t> planes(size_t(width) * height * 3);
        for (uint16_t s = 0; s < 3; ++s)
            for (uint32_t y = 0; y < height; ++y) {
                if (TIFFReadScanline(tif.get(), line.data(), y, s) < 0) return false;
                std::copy_n(line.data(), width, planes.data() + (size_t(s) * height + y) * width);
            }
        GreyConverter converter(rgbWeights());
        size_t plane = size_t(width) * height;
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* red = planes.data() + size_t(y) * width;
            // Green and blue of the same row lie one and two planes further on; the step is 1
            // because the planes are packed.
            converter.convert(red, red + plane, red + 2 * plane, 1, loaded.row(int(y)), int(width));
        }
    }
    return image.adopt(loaded);
}

bool saveTiff(const CZRimage& image, const std::string& path) {
    TiffPtr tif = openTiff(path, "w");
    if (!tif) return false;
    // Only a colour image writes three samples; grey and Bayer images both write one sample, with
    // black at zero.
    bool colour = image.colourSet == ColourSet::Colour;
    uint16_t samples = colour ? 3 : 1;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char dateTime[96];
    // The TIFF date form is year:month:day hour:minute:second in local time; tm_year counts from
    // 1900 and tm_mon from 0.
    std::snprintf(dateTime, sizeof dateTime, "%04i:%02i:%02i %02i:%02i:%02i", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    TIFF* t = tif.get();
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(image.height));
    // The whole image is one strip; an empty image still states 1 row per strip.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(image.height > 0 ? image.height : 1));
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_MAKE, "Quorvane");
    TIFFSetField(t, TIFFTAG_SOFTWARE, "Lumivex");
    TIFFSetField(t, TIFFTAG_MODEL, "May 24 2022");
    TIFFSetField(t, TIFFTAG_DATETIME, dateTime);
    std::vector<uint8_t> line(size_t(image.width) * samples);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.row(y);
        if (colour) {
            // Stored blue, green, red; TIFF wants red, green, blue.
            for (int x = 0; x < image.width; ++x) {
                line[3 * x] = row[3 * x + 2];
                line[3 * x + 1] = row[3 * x + 1];
                line[3 * x + 2] = row[3 * x];
            }
        } else {
            std::copy_n(row, image.width, line.data());
        }
        if (TIFFWriteScanline(t, line.data(), uint32_t(y), 0) < 0) return false;
    }
    return TIFFFlush(t) == 1;
}
