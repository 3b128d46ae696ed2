// CZRimage::load and save: the picture format follows the file name's extension.

#include "core/image/BmpFile.h"
#include "core/image/CZRimage.h"
#include "core/image/TiffFile.h"
#include "core/image/ZrgFile.h"

namespace {
std::string extensionOf(const std::string& path) {
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}
} // namespace

bool CZRimage::load(const std::string& path, int left, int top, int w, int h) {
    std::string ext = extensionOf(path);
    bool rectangle = w >= 1 && h >= 1;
    if (ext == "zrg" || ext == "ZRG") return loadZrg(*this, path, left, top, w, h);
    // Only the own format can be read in part.
    if (rectangle) return false;
    if (ext == "bmp" || ext == "BMP") return loadBmp(*this, path);
    if (ext == "tif" || ext == "TIF") return loadTiff(*this, path);
    return false;
}

bool CZRimage::save(const std::string& path, int left, int top, int w, int h) const {
    std::string ext = extensionOf(path);
    bool rectangle = w >= 1 && h >= 1;
    if (ext == "zrg" || ext == "ZRG") return saveZrg(*this, path, left, top, w, h);
    const bool bmp = ext == "bmp" || ext == "BMP";
    const bool tiff = ext == "tif" || ext == "TIF" || ext == "tiff" || ext == "TIFF";
    if (!bmp && !tiff) return false;
    if (rectangle) {
        // Formats without a rectangle of their own write a copy of it.
        CZRimage part;
        return part.copyRectFrom(*this, left, top, left + w, top + h) && part.save(path);
    }
    return bmp ? saveBmp(*this, path) : saveTiff(*this, path);
}
