#pragma once
// Pixel operations between two frames of a video. Frames of one movie share
// their size, colour set and field mode; offsets say where each lies.

#include "core/image/CZRimage.h"
#include "core/image/ImageRect.h"

// frame = clamp(frame - picture, 0, 255) inside `rect` (stored coordinates of
// the frame, clipped to both). The picture has the frame's size and kind.
void subtractPicture(CZRimage& frame, const CZRimage& picture, const ImageRect& rect);

// frame = clamp(frame - next + 128, 0, 255), pixel by pixel.
void subtractTrace(CZRimage& frame, const CZRimage& next);

// frame = min((frame - other)^2, 255) where the two overlap when each lies at
// its offsets; 0 where the other frame does not reach.
void squareDifference(CZRimage& frame, const CZRimage& other);
