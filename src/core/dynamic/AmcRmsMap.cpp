/*
 * Builds the rms map that shows how well a central block of one image fits another at every shift,
 * and the "Correlate" command that bins two movie frames and maps the second against the first.
 * amcRmsMap compares raw bytes, so every colour channel counts. amcCorrelate only fetches the
 * frames, reduces both with amcBin2x2 and hands them on.
 */
#include "core/dynamic/AmcRmsMap.h"

#include "core/dynamic/AmcFast.h"
#include "core/image/CZRimage.h"
#include "core/movie/CZRMovie.h"

#include <algorithm>
#include <cmath>

bool amcRmsMap(const CZRimage& a, const CZRimage& b, CZRimage& map, AmcRmsFigures& figures) {
    figures = {};
    if (!a.data || !b.data || b.width < a.width || b.height < a.height || a.bytesPerPixel != b.bytesPerPixel)
        return false;
    // Example: an A of 100 x 80 gives mw = 50 and mh = 40, with B's block at (25, 20), so map
    // pixel (25, 20) compares equal positions. The last column read in A is 2 x mw - 2 and the
    // last row is 2 x mh - 2, both inside A.
    const int mw = a.width / 2 / 2 * 2, mh = 2 * (a.height / 4);
    const int bpp = a.bytesPerPixel;
    if (!map.setColourSet(ColourSet::Grey) || !map.resizedata(mw, mh, 1)) return false;
    map.xOrigin = map.yOrigin = 0;
    if (mw == 0 || mh == 0) return true;
    const int bx = a.width / 4, by = a.height / 4;
    const double pixels = double(mw) * mh * bpp;
    double total = 0;
    int lowest = 255, highest = 0;
    for (int y = 0; y < mh; ++y) {
        uint8_t* out = map.row(y);
        for (int x = 0; x < mw; ++x) {
            uint64_t sum = 0;
            for (int r = 0; r < mh; ++r) {
                const uint8_t* pa = a.row(y + r) + size_t(x) * bpp;
                const uint8_t* pb = b.row(by + r) + size_t(bx) * bpp;
                uint32_t rowSum = 0;
                for (int i = 0; i < mw * bpp; ++i) {
                    const int d = int(pa[i]) - int(pb[i]);
                    rowSum += uint32_t(d * d);
                }
                sum += rowSum;
            }
            // The mean is taken per byte. A mean of 100 gives rms 10 and pixel 40; any rms from
            // 63.75 up saturates at 255.
            const int value = int(std::min(std::trunc(4 * std::sqrt(double(sum) / pixels)), 255.0));
            out[x] = uint8_t(value);
            total += value;
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
    }
    figures.average = total / (double(mw) * mh);
    figures.minimum = lowest;
    figures.maximum = highest;
    return true;
}

bool amcCorrelate(CZRMovie& movie, int first, int second, int bins, CZRimage& map) {
    if (movie.count < 1 || bins < 0) return false;
    CZRimage a, b;
    if (movie.getImage(first, a) < 0 || movie.getImage(second, b) < 0) return false;
    CZRimage binned;
    for (int i = 0; i < bins; ++i) {
        // Each pass halves both frames. The result goes through `binned`, and copyFrom then puts
        // it back.
        if (!amcBin2x2(binned, a) || !a.copyFrom(binned) || !amcBin2x2(binned, b) || !b.copyFrom(binned))
            return false;
    }
    AmcRmsFigures figures;
    return amcRmsMap(a, b, map, figures);
}
