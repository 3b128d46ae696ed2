/*
 * Measures a capillary's width from a line drawn across it. imagePixels turns an image into a
 * grey-level reader. sampleProfile walks the line one pixel of path length at a time (through
 * pointAlong) and averages the pixels across the path at each step. measureCapillaryWidth hands
 * the profile to findCapillaryWidth and converts the width it finds from samples to units. The
 * finder method and the fraction are kept in the settings section "capwidth".
 */
#include "core/dimensions/CapillaryWidth.h"

#include "core/charts/ProfileWidth.h"
#include "core/image/CZRimage.h"
#include "core/image/GreyConversion.h"
#include "core/settings/SettingsStore.h"

#include <algorithm>
#include <cmath>

PixelSource imagePixels(const CZRimage& image) {
    // The returned readers hold a reference to the image, so the image must outlive them.
    if (!image.isColour()) return [&image](int x, int y) { return image.pixelAt(x, y); };
    return [&image](int x, int y) {
        // pixelAt is still used as the test for pixels outside the picture; the colour bytes are
        // read only inside it. Field images halve y before the origin is taken away.
        if (image.pixelAt(x, y) < 0) return -1;
        int c = x - image.xOrigin;
        int r = (image.isField() ? halveFloor(y) : y) - image.yOrigin;
        const uint8_t* bgr = image.row(r) + ptrdiff_t(c) * image.bytesPerPixel;
        // The pixel's bytes are passed in reverse order as red, green and blue.
        return int(weightedGrey(rgbWeights(), bgr[2], bgr[1], bgr[0]));
    };
}

namespace {
constexpr int MaxProfileWidth = 1024;

// The point at path length s along the polyline, and the unit direction of its segment.
void pointAlong(const CDim& line, double s, DimPointD& at, DimPointD& dir) {
    const std::vector<DimPoint>& p = line.points;
    for (size_t i = 1; i < p.size(); ++i) {
        double dx = double(p[i].x) - p[i - 1].x, dy = double(p[i].y) - p[i - 1].y;
        double len = std::hypot(dx, dy);
        if (len == 0) continue;
        dir = {dx / len, dy / len};
        // Zero-length segments are skipped. On the last segment, t is capped at its length, so a
        // distance past the end stays on the end point. Example: (0,0),(3,4),(3,10) with s = 7
        // uses 2 of the second segment, giving (3,6) with dir (0,1).
        if (s <= len || i + 1 == p.size()) {
            double t = std::min(s, len);
            at = {p[i - 1].x + dir.x * t, p[i - 1].y + dir.y * t};
            return;
        }
        s -= len;
    }
    // This is reached only when no segment has any length. `dir` then keeps the value the caller
    // passed in.
    at = {double(p.back().x), double(p.back().y)};
}
} // namespace

bool sampleProfile(const CDim& line, const PixelSource& pixel, Cubyte1Vect& profile) {
    if (line.count() < 2) return false;
    double length = line.Length(1, 1);
    // Beyond any picture: a line that long is not a profile.
    if (!(length < 1e6)) return false;
    // Samples sit at distances 0, 1, 2, and so on. Example: a length of 5.0 gives 6 samples.
    uint32_t samples = uint32_t(length) + 1;
    if (!profile.resize(samples)) return false;
    // A width read from a damaged file must not turn one sample into billions of reads.
    int across = std::clamp(line.width, 1, MaxProfileWidth);
    DimPointD dir{1, 0};
    for (uint32_t k = 0; k < samples; ++k) {
        DimPointD at;
        pointAlong(line, double(k), at, dir);
        int sum = 0, used = 0;
        for (int j = 0; j < across; ++j) {
            // The offsets are centred on the path and run along the perpendicular (-dir.y, dir.x).
            // Example: across = 3 gives offsets -1, 0 and 1; across = 2 gives -0.5 and 0.5.
            double off = j - (across - 1) * 0.5;
            int x = int(std::lround(at.x - dir.y * off)), y = int(std::lround(at.y + dir.x * off));
            int value = pixel(x, y);
            if (value >= 0) sum += value, ++used;
        }
        // sum / used is integer division, so the mean is truncated before it is stored.
        profile.set(k, used ? double(sum / used) : 0.0);
    }
    return true;
}

CapillaryWidthSettings readCapillaryWidthSettings() {
    CapillaryWidthSettings s;
    s.method = settings().getInt("capwidth", "method", s.method);
    s.fraction = settings().getDouble("capwidth", "pointonrise", s.fraction);
    return s;
}

void storeCapillaryWidthSettings(const CapillaryWidthSettings& stored) {
    settings().setInt("capwidth", "method", stored.method);
    settings().setDouble("capwidth", "pointonrise", stored.fraction);
}

CapillaryWidth measureCapillaryWidth(const CDim& line, const PixelSource& pixel, double sx, double sy,
                                     const CapillaryWidthSettings& settings) {
    CapillaryWidth result;
    if (!sampleProfile(line, pixel, result.profile)) return result;
    result.samples =
        findCapillaryWidth(settings.method, result.profile, settings.fraction, result.start, result.end);
    double pixels = line.Length(1, 1);
    if (result.samples > 0 && pixels > 0) result.width = result.samples / pixels * line.Length(sx, sy);
    return result;
}

void noteAcceptedWidth(CDim& line, const std::string& widthText) {
    if (line.label.empty()) line.label = "w=" + widthText;
}
