/*
 * Converts between images and traces. Grey levels along a dimension line, or counted over a
 * region, become new traces. One sample of a two-dimensional trace becomes a one-dimensional
 * double trace. The samples of a two-dimensional trace become a grey picture through the trace's
 * display scaling. Each function returns a newly owned object, or null when the input does not
 * fit.
 */
#include "core/charts/ImageTraces.h"

#include "core/charts/TraceSamples.h"
#include "core/charts/TwoDDisplay.h"
#include "core/dimensions/CapillaryWidth.h"
#include "core/image/CZRimage.h"
#include "core/image/GreyConversion.h"

#include <algorithm>

std::unique_ptr<ZRTrace> greyLevelProfile(const CDim& line, const CZRimage& image, double sx, double sy,
                                          const std::string& units) {
    auto samples = std::make_unique<Cubyte1Vect>();
    if (!sampleProfile(line, imagePixels(image), *samples)) return nullptr;
    auto trace = std::make_unique<ZRTrace>();
    trace->vector = std::move(samples);
    // Length(1, 1) gives the line's length in pixels and Length(sx, sy) its calibrated length. For
    // example, 200 pixels spanning 50 units give an x step of 0.25 and a display x scale of 4. A
    // zero or negative length falls back to a step of 1.
    const double pixels = line.Length(1, 1), length = line.Length(sx, sy);
    trace->xStep = pixels > 0 && length > 0 ? length / pixels : 1.0;
    trace->dispXScale = 1.0 / trace->xStep;
    trace->name = line.label.empty() ? "Grey level" : line.label;
    trace->xUnits = units;
    return trace;
}

std::unique_ptr<ZRTrace> greyLevelHistogram(const CZRimage& image, const ImageRect& region) {
    // 256 samples of type code 6; a failed allocation or an image without data gives null.
    auto trace = std::make_unique<ZRTrace>(6, 256);
    if (!trace->vector || !image.data) return nullptr;
    ImageRect r = region;
    // The region is clipped to the image before the loops index its rows and pixels.
    image.clipRect(r);
    std::vector<uint32_t> counts(256, 0);
    const RgbWeights& weights = rgbWeights();
    const bool colour = image.isColour();
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* row = image.row(y);
        for (int x = r.left; x < r.right; ++x) {
            const uint8_t* p = row + ptrdiff_t(x) * image.bytesPerPixel;
            // A colour pixel's first three bytes are passed to weightedGrey last to first; a grey
            // pixel counts its first byte directly.
            ++counts[colour ? weightedGrey(weights, p[2], p[1], p[0]) : p[0]];
        }
    }
    trace->vector->setBlock(0, 256, 1, counts.data());
    trace->name = "Histogram";
    trace->xUnits = "grey level";
    trace->yUnits = "pixels";
    return trace;
}

std::unique_ptr<ZRTrace> rowProfile(const ZRTrace& trace, uint32_t index) {
    // The trace must have samples of width 2 or more, and the index must lie within its length.
    if (!trace.vector || trace.vector->width() < 2 || index >= trace.size()) return nullptr;
    const uint16_t width = trace.vector->width();
    std::vector<double> values(width);
    // storedIndex maps the time-order index to where the sample is stored.
    for (uint16_t v = 0; v < width; ++v) values[v] = trace.vector->getDouble(storedIndex(trace, index), v);
    auto profile = std::make_unique<ZRTrace>();
    profile->vector = std::make_unique<CdoubleVect>(std::move(values));
    profile->name = "profile of " + trace.name;
    profile->yUnits = trace.yUnits;
    profile->yFactor = trace.yFactor;
    profile->yZero = trace.yZero;
    if (const auto* twoD = dynamic_cast<const C2DTrace*>(&trace)) profile->dispYScale = twoD->p1 / 256;
    return profile;
}

std::unique_ptr<CZRimage> imageOfTrace(const ZRTrace& trace) {
    return imageOfTrace(trace, wholeRange(trace));
}

std::unique_ptr<CZRimage> imageOfTrace(const ZRTrace& trace, SampleRange range) {
    // The range is clipped to the trace first, so a range past its end is cut down rather than
    // read beyond it.
    range.last = std::min(range.last, trace.size());
    if (!trace.vector || trace.vector->width() < 2 || range.empty()) return nullptr;
    const uint32_t columns = range.count();
    const uint16_t rows = trace.vector->width();
    // More than 2^20 (1,048,576) columns are refused before the picture is sized.
    if (columns > 1u << 20) return nullptr;
    auto image = std::make_unique<CZRimage>();
    if (!image->resize(int(columns), int(rows))) return nullptr;
    const TwoDScaling scaling = twoDScaling(trace);
    for (uint32_t c = 0; c < columns; ++c) {
        const uint32_t i = storedIndex(trace, range.first + c);
        // Value 0 of a sample is the bottom row, as the chart shows it.
        for (uint16_t v = 0; v < rows; ++v)
            image->row(rows - 1 - v)[c] = scaling.level(trace.vector->getDouble(i, v));
    }
    image->setPalette(-1);
    return image;
}
