#pragma once
// CZRchildimage: a view onto a rectangle of another image's pixels. It never
// frees the buffer it looks at and must not outlive the image it views.

#include "core/image/CZRimage.h"

class CZRchildimage : public CZRimage {
public:
    CZRchildimage();
    ~CZRchildimage() override;

    // Only re-labels the geometry: the new rows must fit into the viewed buffer.
    bool resizedata(int width, int height, int bytesPerPixel) override;

    // Looks at the source's pixels (all of them, or the rectangle given in
    // stored coordinates of the source, clipped to it).
    void usedataof(const CZRimage* source);
    void usedataof(const CZRimage* source, const ImageRect& rect);
};
