/*
 * Scores how sharp a picture is inside a rectangle. measure finds the rectangle with measuredRect.
 * focusValue then copies those pixels into a packed grey buffer, one byte per pixel and row after
 * row, and runs one score on it: mean modified Laplacian, mean gradient energy, or variance
 * divided by mean. When several bits of methods are set, only one score is run: the first found in
 * the order Variance, Gradient, Laplacian. loadSettings and saveSettings use the focus
 * controller's section and keys, so both objects read the same stored values.
 */
#include "core/acquisition/FocusMeasure.h"

#include "core/image/CZRimage.h"
#include "core/image/GreyConversion.h"
#include "core/settings/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
constexpr const char* Section = "autofocuscontrol";

// The grey rows of the rectangle, one byte per pixel.
std::vector<uint8_t> greyRows(const CZRimage& image, const ImageRect& r) {
    const int w = r.width(), h = r.height();
    std::vector<uint8_t> grey(size_t(w) * size_t(h));
    // Colour rows hold three bytes per pixel; each row of the rectangle becomes w grey bytes at
    // row y of the packed buffer.
    if (image.isColour()) {
        const GreyConverter convert(rgbWeights());
        for (int y = 0; y < h; ++y)
            convert.convertBgr(image.row(r.top + y) + ptrdiff_t(r.left) * 3, 3, grey.data() + size_t(y) * w,
                               w);
    } else {
        // Other pictures are copied w bytes per row, starting at the rectangle's left edge.
        for (int y = 0; y < h; ++y)
            std::copy_n(image.row(r.top + y) + ptrdiff_t(r.left) * image.bytesPerPixel, w,
                        grey.begin() + ptrdiff_t(y) * w);
    }
    return grey;
}

// Mean modified Laplacian; a missing neighbour at the edge counts as the pixel itself.
double laplacian(const std::vector<uint8_t>& g, int w, int h, int threshold) {
    int64_t sum = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = g.data() + size_t(y) * w;
        const uint8_t* up = y > 0 ? row - w : row;
        const uint8_t* down = y + 1 < h ? row + w : row;
        for (int x = 0; x < w; ++x) {
            const int p2 = 2 * row[x];
            const int l = x > 0 ? row[x - 1] : row[x], r = x + 1 < w ? row[x + 1] : row[x];
            // Example: a lone 110 among 100s gives |220 - 200| + |220 - 200| = 40. A flat area
            // gives 0.
            const int v = std::abs(p2 - l - r) + std::abs(p2 - up[x] - down[x]);
            // With threshold 1, noise of one grey level adds nothing.
            if (v > threshold) sum += v;
        }
    }
    // Divided by every pixel, including those under the threshold, so the score is a mean over the
    // whole area.
    return double(sum) / (double(w) * h);
}

// Mean gradient energy of the forward differences; a step at or below the threshold counts 0.
double gradient(const std::vector<uint8_t>& g, int w, int h, int threshold) {
    int64_t sum = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = g.data() + size_t(y) * w;
        const uint8_t* down = y + 1 < h ? row + w : row;
        for (int x = 0; x < w; ++x) {
            // At the right and bottom edges the neighbour is the pixel itself, so the difference
            // there is 0.
            const int dx = (x + 1 < w ? row[x + 1] : row[x]) - row[x];
            const int dy = down[x] - row[x];
            // Example: a step from 100 to 103 adds 9; a step of 1 adds nothing at threshold 1.
            if (std::abs(dx) > threshold) sum += dx * dx;
            if (std::abs(dy) > threshold) sum += dy * dy;
        }
    }
    return double(sum) / (double(w) * h);
}

double variance(const std::vector<uint8_t>& g) {
    int64_t sum = 0, squares = 0;
    for (uint8_t v : g) sum += v, squares += int64_t(v) * v;
    const double n = double(g.size()), mean = double(sum) / n;
    // A rectangle that is black everywhere scores 0 instead of dividing by a zero mean.
    if (mean <= 0) return 0.0;
    // Example: pixels 0 and 200 give mean 100 and mean square 20000, so the variance is 10000 and
    // the score is 100.
    return (double(squares) / n - mean * mean) / mean;
}
} // namespace

void FocusMeasure::loadSettings() {
    const SettingsStore& s = settings();
    methods = s.getInt(Section, "fmethod", 2);
    threshold = s.getInt(Section, "focusthreshold", 1);
    box = s.getDouble(Section, "ROI", 0.5);
}

void FocusMeasure::saveSettings() const {
    const SettingsStore& s = settings();
    s.setInt(Section, "fmethod", methods);
    s.setInt(Section, "focusthreshold", threshold);
    s.setDouble(Section, "ROI", box);
}

ImageRect FocusMeasure::measuredRect(const CZRimage& image) const {
    if (!image.data || image.width <= 0 || image.height <= 0) return {};
    ImageRect r = rect.normalized();
    if (r.isEmpty()) {
        // Half-sizes a fraction of the half-width and half-height, at least one pixel.
        const double f = std::clamp(std::isfinite(box) ? box : 0.5, 0.0, 1.0);
        // The halving is done in integers before scaling. Example: for a 768x512 picture with box
        // 0.5, hw = 192 and hh = 128, giving the rectangle 192..576 by 128..384. A box of 0 still
        // gives a 2x2 rectangle.
        const int hw = std::max(1, int(image.width / 2 * f)), hh = std::max(1, int(image.height / 2 * f));
        const int cx = image.width / 2, cy = image.height / 2;
        return ImageRect{cx - hw, cy - hh, cx + hw, cy + hh}.intersected({0, 0, image.width, image.height});
    }
    // An explicit rectangle is normalised first and then passed to the image's clipRect.
    image.clipRect(r);
    return r;
}

double FocusMeasure::measure(const CZRimage& image) {
    const ImageRect r = measuredRect(image);
    // Cleared first, so an empty rectangle or a methods value with none of the three bits set
    // leaves 0 stored.
    value = 0.0;
    if (r.isEmpty()) return value;
    for (int method : {FocusMethod::Variance, FocusMethod::Gradient, FocusMethod::Laplacian})
        if (methods & method) return value = focusValue(image, r, method, threshold);
    return value;
}

double focusValue(const CZRimage& image, const ImageRect& r, int method, int threshold) {
    if (r.isEmpty() || !image.data) return 0.0;
    const std::vector<uint8_t> grey = greyRows(image, r);
    switch (method) {
    case FocusMethod::Laplacian:
        return laplacian(grey, r.width(), r.height(), threshold);
    case FocusMethod::Gradient:
        return gradient(grey, r.width(), r.height(), threshold);
    case FocusMethod::Variance:
        return variance(grey);
    default:
        // An unknown method number scores 0.
        return 0.0;
    }
}
