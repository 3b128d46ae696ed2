#pragma once
// One axis of a chart view: its scale in units per pixel, the major tick step
// chosen from a table of mantissas so that ticks lie a readable distance apart,
// the minor divisions, and the labels. The x axis is the time axis: given
// seconds it switches to minutes or hours when the ticks would be far apart.

#include <string>
#include <vector>

// A mantissa and the minor divisions to try with it, largest first.
struct AxisMantissa {
    double mantissa;
    std::vector<int> minorDivisions;
};
using MantissaTable = std::vector<AxisMantissa>;
const MantissaTable& decimalMantissas();
const MantissaTable& timeMantissas();

// Text metrics of the axis font.
struct AxisFont {
    int averageCharWidth = 8;
    bool fixedPitch = false;
    int charHeight = 16;
    int externalLeading = 0;
};

struct AxisTick {
    int pixel = 0; // from the axis start (left of the x axis, bottom of the y axis)
    bool major = false;
    double value = 0.0; // in the axis's label units
};

class CAxis {
public:
    // The x axis is the time axis; the y axis is not.
    explicit CAxis(bool timeAxis);

    // Spacing limits and tick lengths from the font.
    void setFont(const AxisFont& font);
    // Height of the x axis window, width of the y axis window.
    int thickness() const;

    // Chooses tick and minor divisions for s units per pixel; false (logged) for a
    // scale of 0. A negative scale (a flipped trace) picks the ticks of its size.
    bool findfactor(double s, const MantissaTable& table);
    // Seconds, minutes or hours by the span of the widest tick spacing.
    bool findTimeFactor(double s);
    // Keeps the scale and chooses the ticks: the time rule on a time axis in
    // seconds, the decimal rule otherwise. False (logged) for 0.
    bool setScale(double s);

    // Digits after the point: how often the tick must be multiplied by 10 to reach 1.
    int labelPrecision() const;
    // "%-6.*f" on the x axis, "%6.*f" on the y axis, of a value in label units.
    std::string label(double labelValue) const;
    // A value in axis units (seconds on a time axis) in label units (hours, minutes).
    double toLabelUnits(double value) const { return value / unitDivisor; }
    // The caption: title and units (the unit the labels are in on a time axis).
    std::string caption() const;

    // Major and minor ticks along `lengthPixels` pixels whose first pixel shows `startValue`.
    std::vector<AxisTick> ticks(double startValue, int lengthPixels) const;

    double scale = 1.0;       // units per pixel
    double tick = 1.0;        // major step in label units
    int minorDivisions = 1;   // minor intervals per major step
    bool timeAxis;            // chooses hours, minutes or seconds
    std::string timeUnit;     // "hours", "minutes" or "seconds" on a time axis in seconds
    double unitDivisor = 1.0; // 3600, 60 or 1
    int maxTickPixels = 0, minTickPixels = 0, minMinorPixels = 0;
    int charWidth = 0, lineHeight = 0, majorTickLength = 0, minorTickLength = 0;
    std::string title, units;

private:
    // Whether the axis units are seconds, so the time rule applies.
    bool inSeconds() const;
};
