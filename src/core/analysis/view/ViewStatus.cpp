/*
 * Builds the fixed-width status texts of a view through one printf-style helper. The helper writes
 * into a 256-byte buffer, so a longer text is cut short. The dimension pane takes the first
 * reading that applies: a drag box under way, the ROI while the ROI tool is active, the list's
 * current dimension, the list's name, and otherwise the whole image size. Every size is scaled by
 * sx and sy.
 */
#include "core/analysis/view/ViewStatus.h"

#include <cstdarg>
#include <cstdio>

namespace {
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    char text[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

std::string sizeText(double w, double h) {
    return format("size=%5.1fx%5.1f", w, h);
}
} // namespace

std::string positionText(DimPoint mouse, DimPoint origin, bool calibrated, double sx, double sy) {
    int dx = mouse.x - origin.x, dy = mouse.y - origin.y;
    if (calibrated) return format("pos=%5.1f,%5.1f", dx * sx, dy * sy);
    return format("pos=%5i,%5i", dx, dy);
}

std::string pixelText(int value) {
    return format("pixel=%3li", long(value));
}

std::string focusText(double focus) {
    return format("focus=%5.1f", focus);
}

std::string magnificationText(double sx, double sy) {
    return format("mag=%5.3f, %5.3f", sx, sy);
}

std::string zoomText(int numerator, int denominator) {
    // A zero denominator shows 0% instead of dividing; 5/4 gives "zoom= 125%".
    return format("zoom=%4.0f%%", denominator ? numerator * 100.0 / denominator : 0.0);
}

std::string dimensionText(const DimensionReading& r) {
    if (r.dragBox) {
        DimRect b = normalised(*r.dragBox);
        return sizeText((b.right - b.left) * r.sx, (b.bottom - b.top) * r.sy);
    }
    if (r.roiTool) {
        DimRect b = normalised(r.roi);
        return sizeText((b.right - b.left) * r.sx, (b.bottom - b.top) * r.sy);
    }
    if (r.list) {
        if (const CDim* dim = r.list->currentDim()) {
            double value = dim->Area(r.sx, r.sy);
            // Dimensions with no area, such as lines, report their length instead. The number
            // shown is one-based, so current 2 reads "line3".
            if (value == 0.0) value = dim->Length(r.sx, r.sy);
            int number = r.list->current + 1;
            if (r.listIndex == 0) return format("line%i=%5.1f", number, value);
            return format("%s line%i=%5.1f", r.listName.c_str(), number, value);
        }
    }
    if (r.listIndex > 0) return format("dimlist%i %s", r.listIndex, r.listName.c_str());
    return sizeText(r.imageWidth * r.sx, r.imageHeight * r.sy);
}
