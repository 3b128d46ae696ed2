#pragma once
// The capillary tools of the image document besides "&Find Capillaries":
// detection and preprocessing shown on a copy, the apex filter, local minima
// as count marks, the region count image, the descent walk and the trace from
// a clicked point.
//
// Commands that show their result in a new window return the new document
// (nullptr when nothing was done); the desktop program opens it.

#include "core/analysis/capillaries/ProcessingArgs.h"
#include "core/archive/Archive.h"

#include <memory>
#include <string>

class ZBasicDoc;

// The shared processing set with the apex keys read afresh from the settings.
ProcessingArgs processingArgsWithStoredApex();

// Detection on a copy whose picture ends as the label image; the circles go to
// the copy's current list and the density to its history.
std::unique_ptr<ZBasicDoc> thresholdCapillaries(ZBasicDoc& doc);
// Stretch, Flatten, Stretch, apex filter, Stretch on the ROI of a copy.
std::unique_ptr<ZBasicDoc> thresholdPreprocessCheck(ZBasicDoc& doc);
// The apex filter on the ROI as an undoable command. False without an image.
bool applyApexFilter(ZBasicDoc& doc);

// Empties the current list and marks the minima of the ROI, labelled with
// their grey values. The count, or -1 without an image.
long findMinimaWithinTolerance(ZBasicDoc& doc, int threshold, int tolerance);
long findMinimaWithinWindow(ZBasicDoc& doc, int width, int height, int threshold);
// The menu commands: the parameters asked in the "Input" dialog, prefilled
// from the "minima" section and stored back (Cancel keeps the shown value).
bool OnFindMinimaWithinTolerance(ZBasicDoc& doc);
bool OnFindMinimaWithinWindow(ZBasicDoc& doc);

// A copy titled "<title>-8region" showing the regions of equal grey value.
std::unique_ptr<ZBasicDoc> findEightRegions(ZBasicDoc& doc);
// A copy titled "<title>-walk2min" showing the descent walk from (x, y).
std::unique_ptr<ZBasicDoc> walkToMinima(ZBasicDoc& doc, int x, int y);
// Asks "start at x=" and "start at y="; nullptr when either is cancelled.
std::unique_ptr<ZBasicDoc> OnWalkToMinima(ZBasicDoc& doc);

// The trace tool at a pixel of the image, on the ROI, undoable, without a
// history line. The number of pixels visited; -1 without an image.
int traceFromPoint(ZBasicDoc& doc, ArchivePoint point);

// The capillary commands that open a new window, by menu identifier; nullptr
// for other identifiers or when nothing was done.
std::unique_ptr<ZBasicDoc> OnCapillaryWindowCommand(ZBasicDoc& doc, int commandId);
