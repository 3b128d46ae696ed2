#pragma once
// Filling a rectangle of an image from its border: how dust marks and single
// specks are removed. Each interior pixel becomes the mean of the two linear
// interpolations between opposite borders; the border pixels are kept.

#include "core/image/CZRimage.h"

// `rect` in frame coordinates of the image; clipped to it. Colour images are
// filled byte by byte. A rectangle narrower or lower than three pixels has no
// interior and changes nothing.
void fillFromBorder(CZRimage& image, ImageRect rect);
