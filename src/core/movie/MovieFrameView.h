#pragma once
// The movie's current frame as everybody sees it: a child image that looks at
// one slot of the movie's memory block, or at the movie's template image.

#include "core/image/CZRchildimage.h"

class MovieFrameView : public CZRchildimage {
public:
    // Looks at `rows` rows of `width` pixels starting at `first`, `stride`
    // bytes apart; `limit` is one past the last byte the view may touch.
    void viewBuffer(uint8_t* first, int width, int rows, int stride, int colourSet, const uint8_t* limit) {
        data = first;
        this->width = width;
        height = rows;
        this->stride = stride;
        this->colourSet = colourSet;
        bytesPerPixel = colourSet == ColourSet::Colour ? 3 : 1;
        rowBytes = width * bytesPerPixel;
        dataLimit_ = limit;
        dropDib();
    }
};
