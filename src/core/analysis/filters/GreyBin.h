#pragma once
// Whole-image operations that change the image's shape or kind.
//
// ConvertToGrey: a raw colour mosaic becomes 8-bit grey in place. The pixels
// with x + y even are kept and the others interpolated from their kept
// neighbours (integer means); the first and last rows and the left column use
// the neighbours they have. Other kinds of image are left alone (false).
//
// Bin2: `image` becomes `source` at half its width and height (integer
// division), output (x, y) = ((s(2x, 2y) + s(2x, 2y + 1)) * 2) / 4, byte by
// byte (colour per channel). Binning mixes the sites of a mosaic, so a binned
// mosaic is labelled grey. `image` may be `source`.

#include "core/image/CZRimage.h"

bool ConvertToGrey(CZRimage& image);
bool Bin2(CZRimage& image, const CZRimage& source);
