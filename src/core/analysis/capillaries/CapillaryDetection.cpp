/*
 * Runs automatic capillary detection on one region of an image. The pixels are preprocessed in
 * place and the blobs are found. Each blob's centroid is then moved from region pixels to document
 * pixels and turned into a circle diameter. It also computes the density report from a blob count.
 */
#include "core/analysis/capillaries/CapillaryDetection.h"

#include "core/analysis/capillaries/ApexFilter.h"
#include "core/analysis/capillaries/Flatten.h"
#include "core/analysis/filters/ContrastOps.h"
#include "core/image/CZRchildimage.h"
#include "core/shell/Log.h"
#include "core/shell/NumberText.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {
int truncInt(double v) {
    return int(std::clamp(v, -2147483648.0, 2147483647.0));
}
} // namespace

CircleSpan circleForBlob(const Blob& blob) {
    // An area of 314 gives r of about 9.997. A blob at x = 50, y = 40 then gets x0 = 40 and x1 =
    // trunc(40 + 19.99) = 59, both on row 40.
    const double r = std::sqrt(double(blob.area) / std::numbers::pi);
    if (r <= blob.x) {
        const int x0 = truncInt(blob.x - r), y = truncInt(blob.y);
        return {x0, y, truncInt(x0 + 2 * r), y};
    }
    // When the horizontal span would start left of column 0, the diameter runs down through x
    // instead, with its top clamped to row 0.
    const int x = truncInt(blob.x), y0 = truncInt(std::max(0.0, blob.y - r));
    return {x, y0, x, truncInt(y0 + 2 * r)};
}

void preprocessForBlobs(CZRimage& region, const ProcessingArgs& args) {
    Stretch(region);
    Flatten(region, args);
    Stretch(region);
    ApexFilter(region, args);
    Stretch(region);
}

DetectionResult detectCapillaries(CZRimage& image, const ImageRect& roi, const ProcessingArgs& args) {
    DetectionResult result;
    if (!image.data) return result;
    const auto start = std::chrono::steady_clock::now();
    const ImageRect r = roi.isEmpty() ? ImageRect{0, 0, image.width, image.frameHeight()} : roi.normalized();
    // Rectangle operations take frame coordinates.
    const int frameX = image.xOrigin, frameY = image.frameYOrigin();
    auto child = image.childOf(r.left + frameX, r.top + frameY, r.right + frameX, r.bottom + frameY);
    if (child && child->width > 0 && child->height > 0) {
        preprocessForBlobs(*child, args);
        FindBlobs(*child, result.blobs, 0, args);
        // From the region's stored pixels to the document's.
        const int left = child->xOrigin - image.xOrigin, top = child->yOrigin - image.yOrigin;
        // A single-field picture stores every other frame line, so the row is doubled after adding
        // the region's top offset.
        const double linesPerRow = image.isField() ? 2.0 : 1.0;
        for (Blob& blob : result.blobs) {
            blob.x += left;
            blob.y = (blob.y + top) * linesPerRow;
            result.circles.push_back(circleForBlob(blob));
        }
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    result.seconds = ms * 0.001;
    logPrintf("findcaps=%ssecs\n", fixedText(result.seconds).c_str());
    return result;
}

DensityReport densityReport(int count, int width, int height, double sx, double sy) {
    DensityReport report;
    // For example, 100 blobs in 1000 x 1000 pixels at scales of 1.0 give an area of 1 and a
    // density of 100.
    report.area = double(width) * double(height) * sx * sy * 1e-6;
    report.density = double(count) / report.area;
    if (count > 0)
        report.resultText = fixedText(report.density, 3, 7) + ", capillary density, " +
                            fixedText(report.area, 3, 7) + ", area";
    return report;
}
