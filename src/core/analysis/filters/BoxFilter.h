#pragma once
// Box filters over a square window: the low pass (window mean) and the high
// pass (the pixel minus the mean of the other pixels of its window, about 128).
//
// The window side is made odd, k = 2 * (window / 2) + 1; near the edges of the
// region the window is clipped to it and the mean is taken over the pixels that
// remain. Low pass: S / n; high pass: clamp(p - (S - p) / (n - 1) + 128), all in
// integers truncating toward zero. A window of 0, or one not smaller than the
// region's smaller side, leaves the pixels as they are. A 1 x 1 high pass has no
// neighbours and gives 128 (the pixel minus itself).
//
// `region` is the image or child view to change; its edges are the filter's
// edges. The in-place form reads from a copy of the region taken first; the
// other form reads `source` (same size) and writes `region`. A negative window
// is a low pass of its absolute size whatever `highPass` says.
//
// Each pixel costs a constant number of additions whatever the window size.
// Colour images are filtered channel by channel (see core/image/RowDriver.h).

#include "core/image/CZRimage.h"
#include "core/image/RowDriver.h"

void BoxFilter(CZRimage& region, bool highPass, int window);
void BoxFilter(CZRimage& region, bool highPass, const CZRimage& source, int window);

// The grey kernel: reads `source`, writes `target` (same size); the two may be
// the same plane, but must not otherwise overlap.
void boxFilterPlane(const PlaneView& target, const PlaneView& source, bool highPass, int window);
