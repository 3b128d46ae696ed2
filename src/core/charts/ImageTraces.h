#pragma once
// Traces made from pictures and pictures made from traces: the grey-level
// profile along a dimension line, the grey-level histogram, the row profile of
// a two-dimensional trace, and the picture of a two-dimensional trace.

#include "core/charts/C2DTrace.h"
#include "core/charts/TraceSamples.h"
#include "core/dimensions/CDim.h"
#include "core/image/ImageRect.h"

#include <memory>
#include <string>

class CZRimage;

// The grey levels along the line, sampled as the capillary width tool samples
// them: one unsigned 8-bit sample per pixel of path length. The x step is the
// line's units per point (its calibrated length over its length in pixels),
// the display x scale 1 / x step; name and x units are the line's label and
// the unit name. Null for a line of fewer than two points.
std::unique_ptr<ZRTrace> greyLevelProfile(const CDim& line, const CZRimage& image, double sx, double sy,
                                          const std::string& units);

// Counts of the 256 grey levels over the region (the whole image when it is
// empty); colour pixels count as their weighted grey. Unsigned 32-bit samples.
std::unique_ptr<ZRTrace> greyLevelHistogram(const CZRimage& image, const ImageRect& region = {});

// Sample `index` of a two-dimensional trace as a trace of its values ("2D trace
// profile"): double samples, display y scale p1 / 256 for a C2DTrace.
std::unique_ptr<ZRTrace> rowProfile(const ZRTrace& trace, uint32_t index);

// The picture of a two-dimensional trace as it shows: one column per sample in
// time order, one row per value, each value a grey level. Null for a
// one-dimensional or empty trace, or when the picture cannot be allocated.
std::unique_ptr<CZRimage> imageOfTrace(const ZRTrace& trace);
// The same for the samples of a range.
std::unique_ptr<CZRimage> imageOfTrace(const ZRTrace& trace, SampleRange range);
