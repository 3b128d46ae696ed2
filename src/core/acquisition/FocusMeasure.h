#pragma once
// The focus measure of the auto-focus control: how sharp a picture is inside a
// measuring rectangle. Used by the focus check and the in-focus average of
// videos and by the focus pane of image windows.
//
// Methods (bits of `methods`; with several set, the highest one's value is kept):
//   1  mean modified Laplacian |2p - l - r| + |2p - u - d| over the rectangle,
//   2  mean gradient energy (p(x+1) - p)^2 + (p(y+1) - p)^2,
//   4  normalised grey-level variance, variance / mean.
// The two method parameters: `threshold`, a noise level (a Laplacian or a
// gradient step at or below it counts as 0), and `box`, the half-size of the
// centred rectangle taken when `rect` is empty, as a fraction of the picture's
// half-width and half-height. Colour pictures are measured on their grey
// levels (the colour-to-grey weights); field pictures on the rows they hold.

#include "core/image/ImageRect.h"

class CZRimage;

namespace FocusMethod {
inline constexpr int Laplacian = 1;
inline constexpr int Gradient = 2;
inline constexpr int Variance = 4;
inline constexpr int All = Laplacian | Gradient | Variance;
} // namespace FocusMethod

struct FocusMeasure {
    ImageRect rect; // frame coordinates; empty: the centred box
    int methods = FocusMethod::Gradient;
    int threshold = 1;
    double box = 0.5;
    double value = 0.0; // the result of the last measurement

    // "autofocuscontrol": "fmethod", "focusthreshold", "ROI" (the focus controller's keys).
    void loadSettings();
    void saveSettings() const;
    // Measures `image` and keeps the value; 0 for an empty picture or rectangle.
    double measure(const CZRimage& image);
    // The rectangle measured in `image`, in stored coordinates (empty when none).
    ImageRect measuredRect(const CZRimage& image) const;
};

// One method on the stored rectangle `r` of `image` (grey levels as above).
double focusValue(const CZRimage& image, const ImageRect& r, int method, int threshold);
