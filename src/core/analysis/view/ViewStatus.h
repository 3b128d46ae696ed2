#pragma once
// The live readings of an image view (status panes 0 to 7) as texts.

#include "core/dimensions/CDimList.h"

#include <optional>
#include <string>

namespace ViewPane {
enum : int { Position = 0, Pixel = 1, Dimension = 2, Focus = 3, Magnification = 6, Zoom = 7, Count = 8 };
}

// Mouse position minus the origin: pixels, or scaled when calibrated.
std::string positionText(DimPoint mouse, DimPoint origin, bool calibrated, double sx, double sy);
std::string pixelText(int value);
std::string focusText(double focus);
std::string magnificationText(double sx, double sy);
std::string zoomText(int numerator, int denominator);

// Pane 2. `sx`, `sy` are the scales in use (1.0 when not calibrated).
struct DimensionReading {
    const CDimList* list = nullptr;
    int listIndex = 0;
    std::string listName;
    double sx = 1.0, sy = 1.0;
    int imageWidth = 0, imageHeight = 0;
    bool roiTool = false;
    DimRect roi;
    std::optional<DimRect> dragBox; // in image pixels, while a drag is under way
};
std::string dimensionText(const DimensionReading& r);
