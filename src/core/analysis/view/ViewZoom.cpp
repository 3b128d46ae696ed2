/*
 * Steps the zoom ratio along its ladder and maps coordinates between image and window with integer
 * arithmetic only. Zooming builds the neighbouring ratio first and applies it only when it stays
 * within the bounds, so a refused step leaves the zoom unchanged.
 */
#include "core/analysis/view/ViewZoom.h"

namespace {
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    // Rounds toward minus infinity: floorDiv(-7, 2) gives -4, where plain division gives -3.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool usable(ViewZoom z) {
    return z.numerator > 0 && z.denominator > 0 && z.ratio() <= ViewZoom::MaxRatio + 1e-9 &&
           z.ratio() >= ViewZoom::MinRatio - 1e-9;
}
} // namespace

ViewZoom nextZoomIn(ViewZoom z) {
    // The steps undo each other: 1/1 in gives 5/4 and 5/4 out gives 1/1; 1/1 out gives 3/4 and 3/4
    // in gives 1/1.
    if (z.numerator >= z.denominator) return {z.numerator * 5, z.denominator * 4};
    return {z.numerator / 3, z.denominator / 4};
}

ViewZoom nextZoomOut(ViewZoom z) {
    if (z.numerator > z.denominator) return {z.numerator / 5, z.denominator / 4};
    return {z.numerator * 3, z.denominator * 4};
}

bool ViewZoom::canZoomIn() const {
    return usable(nextZoomIn(*this));
}

bool ViewZoom::canZoomOut() const {
    return usable(nextZoomOut(*this));
}

bool ViewZoom::zoomIn() {
    if (!canZoomIn()) return false;
    *this = nextZoomIn(*this);
    return true;
}

bool ViewZoom::zoomOut() {
    if (!canZoomOut()) return false;
    *this = nextZoomOut(*this);
    return true;
}

int64_t ViewZoom::toView(int64_t imageCoord) const {
    return -floorDiv(-imageCoord * numerator, denominator); // rounded up
}

int64_t ViewZoom::toImage(int64_t viewCoord) const {
    return floorDiv(viewCoord * denominator, numerator);
}

int64_t ViewZoom::toViewCentre(int64_t imageCoord) const {
    int64_t start = toView(imageCoord), span = toView(imageCoord + 1) - start;
    // At 16/1, image pixel 1 spans window pixels 16 to 31, so its centre is 16 + 7 = 23. A span of
    // one returns its start.
    return start + (span > 1 ? (span - 1) / 2 : 0);
}
