#pragma once
// Rank filters over small neighbourhoods:
//   LowerL3  the largest of the minima of the four 2 x 2 blocks holding the pixel
//   UpperU3  the smallest of the maxima of those blocks
//   Min3x3   the minimum of the 3 x 3 neighbourhood
// Pixels outside the region are left out of a block or window.
//
// MLULU is the modified Laplacian followed by the LULU smoother (L3, U3, L3,
// U3), which removes the isolated peaks and pits that noise leaves in the
// focus measure while keeping its edges.
//
// `region` is an image or child view, changed in place from a copy of its
// pixels; colour images per channel.

#include "core/image/CZRimage.h"
#include "core/image/RowDriver.h"

void LowerL3(CZRimage& region);
void UpperU3(CZRimage& region);
void Min3x3(CZRimage& region);
void MLULU(CZRimage& region);
