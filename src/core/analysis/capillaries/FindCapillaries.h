#pragma once
// "&Find Capillaries" on an image document: counts the marks of the current
// list inside the region (the ROI or the whole image), or, when there are none,
// detects the capillaries on a scratch copy of the picture and adds them to the
// current list as circles. The density becomes the document's result text and
// a history line (with the ROI note) when the count is above 0.

#include "core/analysis/capillaries/CapillaryDetection.h"

class ZBasicDoc;

struct FindCapillariesOutcome {
    int count = 0;
    bool detected = false; // false: existing marks were counted
    DensityReport report;
    std::vector<CircleSpan> circles;
};

// False (nothing done) without an image. Does not show the closing message.
bool findCapillaries(ZBasicDoc& doc, FindCapillariesOutcome& outcome);
// The menu command: the above, then the document's result text in a message.
bool OnFindCapillaries(ZBasicDoc& doc);
