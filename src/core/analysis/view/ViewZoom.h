#pragma once
// The zoom of an image view as a ratio of two integers, stepped along the zoom
// ladder (in: x5/4 above 1:1; out: x3/4 below it), and the exact mapping
// between image pixels and window pixels at that ratio.
//
// Image pixel x covers the window pixels [toView(x), toView(x + 1)) with
// toView(x) = ceil(x * n / d); window pixel v shows image pixel
// toImage(v) = floor(v * d / n). The two are exact inverses wherever a pixel
// covers at least one window pixel, at every step of the ladder.

#include <cstdint>

struct ViewZoom {
    int32_t numerator = 1;
    int32_t denominator = 1;

    // The ladder stops where the ratio would pass these bounds, long before
    // the integers could overflow.
    static constexpr double MaxRatio = 16.0;
    static constexpr double MinRatio = 1.0 / 16.0;

    double ratio() const { return double(numerator) / denominator; }
    // False (and no change) at the end of the ladder.
    bool zoomIn();
    bool zoomOut();
    bool canZoomIn() const;
    bool canZoomOut() const;

    // Image coordinate -> window coordinate (before scrolling) and back.
    int64_t toView(int64_t imageCoord) const;
    int64_t toImage(int64_t viewCoord) const;
    // The window pixel at the middle of image pixel x (where overlays put a point).
    int64_t toViewCentre(int64_t imageCoord) const;
    // Window size of an image extent.
    int64_t viewExtent(int64_t imageExtent) const { return toView(imageExtent); }
    // A length in window pixels as image pixels (x denominator / numerator), as a double.
    double imageLength(double viewLength) const { return viewLength * denominator / numerator; }

    bool operator==(const ViewZoom&) const = default;
};

// The zoom ladder's neighbours, whether or not the bounds allow them.
ViewZoom nextZoomIn(ViewZoom z);
ViewZoom nextZoomOut(ViewZoom z);
