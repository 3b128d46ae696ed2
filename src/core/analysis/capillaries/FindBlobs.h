#pragma once
// Dark blobs of plausible size in a flattened, sharpened picture.
//
// The image is flattened again, binarised at the threshold (automatic, by
// intermeans, when it is 0: p >= t gives 255, else 0) and every 4-connected
// region of dark pixels is flood-filled. A region whose size (doubled for a
// single video field) lies outside "umin".."umax" becomes background (255);
// otherwise its holes are filled, it is recorded with its area and centroid and
// it ends black (0). The image is left showing the accepted blobs black on white.
//
// All blobs are collected, however many there are.

#include "core/analysis/capillaries/ProcessingArgs.h"
#include "core/image/CZRimage.h"

#include <cstdint>
#include <vector>

struct Blob {
    int32_t area = 0;    // pixels, holes included
    double x = 0, y = 0; // centroid in the given image's own stored pixels
};

// Returns the number of blobs found; `blobs` receives them in scan order.
int FindBlobs(CZRimage& image, std::vector<Blob>& blobs, uint8_t threshold, const ProcessingArgs& args);
