#pragma once
// Focus measures: the modified Laplacian |2p - l - r| + |2p - u - d| (clamped
// to 255; a missing neighbour at the edge counts as p itself) and its sum over
// a window (the low-pass box filter of the modified Laplacian).
//
// `region` is an image or child view, changed in place from a copy of its
// pixels; colour images per channel.

#include "core/image/CZRimage.h"
#include "core/image/RowDriver.h"

void ModifiedLaplacian(CZRimage& region);
// A window not smaller than the region's smaller side leaves the region as it was.
void SumModifiedLaplacian(CZRimage& region, int window);

void modifiedLaplacianPlane(const PlaneView& target, const PlaneView& source);
