#pragma once
// "&Image Results": one row per run in the "Image-Results" table with the grey
// levels of the region measured (the ROI, the circle in it when the ROI is
// round, or the whole image), its area and the size of the current list.
// Colour pixels are measured as the weighted grey of the colour conversion.

#include "core/db/CResultDoc.h"

#include <optional>
#include <string>

class ZBasicDoc;

inline constexpr const char* ImageResultsTitle = "Image-Results";

struct ImageRegionStats {
    bool roi = false; // the ROI was measured, not the whole image
    long pixels = 0;  // pixels measured (frame lines for field images)
    double area = 0;  // pixels times both scales when calibrated
    double mean = 0;
    double sd = 0; // population standard deviation
    int minimum = 0;
    int maximum = 0;
    int dimensions = 0; // dimensions of the current list
};

// Nullopt without pixels or when the ROI lies outside the image.
std::optional<ImageRegionStats> measureImageRegion(const ZBasicDoc& doc);

// Gives a new, empty table its title and columns; a table that has them is left alone.
void prepareImageResults(CResultDoc& table);

// Measures the document and appends its row; false when there was nothing to measure.
bool appendImageResults(const ZBasicDoc& doc, CResultDoc& table);
