#pragma once
// Automatic capillary detection and the density report.
//
// Detection, on the region of an image (the image is changed: it ends as the
// label image of the blob finder): Stretch, Flatten, Stretch, ApexFilter,
// Stretch, FindBlobs with the automatic threshold; each blob becomes a circle
// whose diameter runs horizontally through its centroid, or vertically when a
// horizontal one would cross the left edge of the picture.

#include "core/analysis/capillaries/FindBlobs.h"
#include "core/analysis/capillaries/ProcessingArgs.h"
#include "core/image/CZRimage.h"
#include "core/image/ImageRect.h"

#include <string>
#include <vector>

// The two ends of a circle's diameter, in image pixels.
struct CircleSpan {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const CircleSpan&) const = default;
};

CircleSpan circleForBlob(const Blob& blob);

struct DetectionResult {
    std::vector<Blob> blobs;
    std::vector<CircleSpan> circles;
    double seconds = 0;
};

// Preprocessing only: Stretch, Flatten, Stretch, ApexFilter, Stretch on `region`.
void preprocessForBlobs(CZRimage& region, const ProcessingArgs& args);

// `roi` and the results in the document's pixels: counted from the picture's
// own top-left corner, y in frame lines (twice the stored rows of a single
// field), whatever the picture's place in its camera frame. An empty `roi`
// means the whole picture. Logs "findcaps=%fsecs\n".
DetectionResult detectCapillaries(CZRimage& image, const ImageRect& roi, const ProcessingArgs& args);

struct DensityReport {
    double area = 0;        // width * height * sx * sy * 1e-6 (square millimetres for micrometre scales)
    double density = 0;     // count / area
    std::string resultText; // empty when the count is 0
};

// sx, sy: the document's scales when calibrated, else 1.0.
DensityReport densityReport(int count, int width, int height, double sx, double sy);
