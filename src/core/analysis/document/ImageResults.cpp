/*
 * Measures the grey levels of the document's image over its ROI (only the circle when the ROI is
 * round) or over the whole frame. It then writes one row of the "Image-Results" table, setting the
 * table's title and columns first if the table has none. measureImageRegion does the counting and
 * returns nullopt when nothing is measured. appendImageResults adds the unit text after the
 * numeric cells and then notifies the views.
 */
#include "core/analysis/document/ImageResults.h"

#include "core/analysis/document/ZBasicDoc.h"
#include "core/dimensions/DimGeometry.h"
#include "core/image/CZRimage.h"
#include "core/image/GreyConversion.h"

#include <algorithm>
#include <cmath>

namespace {
// Column indices match the order of the definitions. Units is the last column and holds text.
enum Column { Image, Region, Area, Mean, Sd, Min, Max, Dims, Units, ColumnCount };
} // namespace

std::optional<ImageRegionStats> measureImageRegion(const ZBasicDoc& doc) {
    const CZRimage* image = doc.GetImage();
    if (!image || !image->data || image->width <= 0 || image->height <= 0) return std::nullopt;
    ImageRegionStats s;
    s.roi = doc.hasRoi();
    // Uses the frame height; field images store half as many rows and are read at y / 2 below.
    const DimRect whole{0, 0, image->width, image->frameHeight()};
    const DimRect region = s.roi ? doc.clippedRoi() : whole;
    const bool round = s.roi && doc.roiIsRound();
    // The ROI is clamped to the frame, so an ROI fully outside it measures no pixels.
    const int left = std::max(region.left, 0), right = std::min(region.right, whole.right);
    const int top = std::max(region.top, 0), bottom = std::min(region.bottom, whole.bottom);

    const RgbWeights& weights = rgbWeights();
    const bool colour = image->bytesPerPixel >= 3;
    double sum = 0, sumSquares = 0;
    s.minimum = 255;
    for (int y = top; y < bottom; ++y) {
        const uint8_t* row = image->row(image->isField() ? y / 2 : y);
        for (int x = left; x < right; ++x) {
            if (round && !pointInRegion({x, y}, region, true)) continue;
            const uint8_t* p = row + ptrdiff_t(x) * image->bytesPerPixel;
            // Colour bytes are in blue, green, red order, so p[2] is passed as red.
            const int v = colour ? weightedGrey(weights, p[2], p[1], p[0]) : p[0];
            sum += v;
            sumSquares += double(v) * v;
            s.minimum = std::min(s.minimum, v);
            s.maximum = std::max(s.maximum, v);
            ++s.pixels;
        }
    }
    if (s.pixels == 0) return std::nullopt;
    s.mean = sum / double(s.pixels);
    // Variance is the mean of squares minus the squared mean. It is clamped at 0 so rounding
    // cannot give the square root a negative value.
    s.sd = std::sqrt(std::max(0.0, sumSquares / double(s.pixels) - s.mean * s.mean));
    const ZBasicDoc::Scales scales = doc.scalesInUse();
    // Example: 1000 pixels at scales 0.5 and 0.5 give an area of 250.
    s.area = double(s.pixels) * scales.x * scales.y;
    s.dimensions = doc.lists[size_t(doc.currentList)].GetCount();
    return s;
}

void prepareImageResults(CResultDoc& table) {
    // A table that already has columns keeps them, so repeated runs append to the same layout.
    if (table.columnCount > 0) return;
    table.SetTitle(ImageResultsTitle);
    static const ColumnDefinition columns[ColumnCount] = {
        {Image, 0, "image", 20, 20, 0}, {Region, 0, "region", 6, 6, 0}, {Area, 0, "area", 10, 10, 1},
        {Mean, 0, "mean", 7, 7, 2},     {Sd, 0, "sd", 7, 7, 2},         {Min, 0, "min", 4, 4, 0},
        {Max, 0, "max", 4, 4, 0},       {Dims, 0, "#dims", 5, 5, 0},    {Units, 0, "area units", 10, 10, 0},
    };
    table.setColumns(ColumnCount, columns);
}

bool appendImageResults(const ZBasicDoc& doc, CResultDoc& table) {
    const std::optional<ImageRegionStats> s = measureImageRegion(doc);
    if (!s) return false;
    prepareImageResults(table);
    table.addRow({doc.GetTitle(),
                  s->roi ? "ROI" : "Whole",
                  {s->area, s->mean, s->sd, double(s->minimum), double(s->maximum), double(s->dimensions)}});
    // The unit is text, so it is set after the numbers.
    std::vector<std::string>& cells = table.rows.back()->texts;
    // Grows the text cells so the Units index exists before it is written.
    if (cells.size() <= Units) cells.resize(Units + 1);
    cells[Units] = doc.GetUnitName() + "^2";
    table.UpdateAllViews(nullptr, CResultDoc::HintRowAppended);
    return true;
}
