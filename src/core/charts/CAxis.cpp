/*
 * Picks the tick spacing, minor divisions and label text for a chart axis whose scale is in value
 * units per pixel. The constructor's setFont turns font metrics into pixel limits. setScale then
 * chooses a tick between minTickPixels and maxTickPixels and moves an axis in seconds to minutes
 * or hours when that fits. ticks, label and caption read what setScale chose.
 */
#include "core/charts/CAxis.h"

#include "core/shell/Log.h"

#include <cmath>
#include <cstdio>

const MantissaTable& decimalMantissas() {
    // Each entry is a mantissa and its minor divisions, largest first; findfactor takes the first
    // mantissa that fits.
    static const MantissaTable table{{1, {10, 5, 2, 1}}, {2, {10, 4, 2, 1}}, {5, {10, 5, 1}}};
    return table;
}

const MantissaTable& timeMantissas() {
    static const MantissaTable table{{1, {10, 5, 2, 1}},  {2, {10, 4, 2, 1}}, {5, {10, 5, 1}},
                                     {10, {10, 5, 2, 1}}, {15, {15, 3, 1}},   {30, {6, 3, 1}}};
    return table;
}

CAxis::CAxis(bool isTimeAxis) : timeAxis(isTimeAxis) {
    setFont(AxisFont{});
}

void CAxis::setFont(const AxisFont& font) {
    const int w = font.averageCharWidth;
    charWidth = font.fixedPitch ? w : w * 3 / 2;
    lineHeight = font.charHeight + font.externalLeading;
    majorTickLength = w * 4 / 3;
    minorTickLength = w * 2 / 3;
    minMinorPixels = charWidth;
    if (timeAxis) {
        minTickPixels = 7 * charWidth;
        maxTickPixels = 18 * charWidth;
    } else {
        minTickPixels = int(2.1 * lineHeight);
        maxTickPixels = 8 * lineHeight;
    }
}

int CAxis::thickness() const {
    return timeAxis ? 2 * lineHeight : 8 * charWidth;
}

bool CAxis::findfactor(double s, const MantissaTable& table) {
    if (s == 0 || !std::isfinite(s)) {
        logPrintf("CAxis::findfactor s=0\n");
        return false;
    }
    // A flipped trace has a negative scale; its ticks are those of its size.
    s = std::fabs(s);
    // lo and hi are the values spanned by the narrowest and the widest tick spacing. With
    // lineHeight 16 and s = 0.01, lo = 0.33 and hi = 1.28, so mantissa 1 fits and tick = 1.
    const double lo = minTickPixels * s, hi = maxTickPixels * s;
    for (const AxisMantissa& m : table) {
        double f = 1;
        while (m.mantissa * f < lo) f *= 10;
        while (m.mantissa * f > hi) f *= 0.1;
        const double candidate = m.mantissa * f;
        if (lo < candidate && candidate < hi) {
            tick = candidate;
            minorDivisions = 1;
            for (int d : m.minorDivisions) {
                // Takes the largest division whose step still spans minMinorPixels. With charWidth
                // 12 and s = 0.01 that span is 0.12, so 10 fails and 5 is taken.
                if (tick / d >= minMinorPixels * s) {
                    minorDivisions = d;
                    break;
                }
            }
            return true;
        }
    }
    // When no mantissa fits, the tick becomes 1 and the call still reports success.
    tick = 1.0;
    minorDivisions = 1;
    return true;
}

bool CAxis::findTimeFactor(double s) {
    if (s == 0 || !std::isfinite(s)) {
        logPrintf("CAxis::findTimeFactor s=0\n");
        return false;
    }
    // r, the number of seconds spanned by the widest spacing, picks the unit. With charWidth 12
    // and s = 1, r = 216, so the axis uses minutes with lo = 1.4 and hi = 3.6, and the tick is 2
    // minutes.
    const double r = maxTickPixels * std::fabs(s);
    if (r > 3600) {
        timeUnit = "hours";
        unitDivisor = 3600;
        return findfactor(s / 3600, decimalMantissas());
    }
    if (r > 60) {
        timeUnit = "minutes";
        unitDivisor = 60;
        return findfactor(s / 60, timeMantissas());
    }
    timeUnit = "seconds";
    unitDivisor = 1;
    return findfactor(s, r > 1 ? timeMantissas() : decimalMantissas());
}

bool CAxis::setScale(double s) {
    // The scale is refused before anything changes, so the previous scale and tick stay in use.
    if (s == 0 || !std::isfinite(s)) {
        logPrintf("CAxis::setScale = 0\n");
        return false;
    }
    scale = s;
    if (timeAxis && inSeconds()) return findTimeFactor(s);
    // Axes not in seconds show their own units, so a time unit left from an earlier scale is
    // dropped.
    timeUnit.clear();
    unitDivisor = 1;
    return findfactor(s, decimalMantissas());
}

bool CAxis::inSeconds() const {
    return units == "s" || units == "sec" || units == "secs" || units == "seconds";
}

int CAxis::labelPrecision() const {
    int precision = 0;
    // Counts decimals until the tick reaches 1: a tick of 0.05 gives 2, a tick of 5 gives 0.
    for (double t = tick; t > 0 && t < 1 - 1e-9 && precision < 15; t *= 10) ++precision;
    return precision;
}

std::string CAxis::label(double labelValue) const {
    char text[64];
    // A value that rounds to zero prints as 0, not -0.
    if (std::fabs(labelValue) < tick * 1e-9) labelValue = 0;
    std::snprintf(text, sizeof text, timeAxis ? "%-6.*f" : "%6.*f", labelPrecision(), labelValue);
    return text;
}

std::string CAxis::caption() const {
    const std::string shownUnits = timeUnit.empty() ? units : timeUnit;
    if (title.empty()) return shownUnits;
    return shownUnits.empty() ? title : title + " (" + shownUnits + ")";
}

std::vector<AxisTick> CAxis::ticks(double startValue, int lengthPixels) const {
    std::vector<AxisTick> out;
    if (lengthPixels <= 0 || scale == 0 || !std::isfinite(scale) || !(tick > 0)) return out;
    const double perPixel = scale / unitDivisor; // label units per pixel
    const double first = startValue / unitDivisor;
    const double last = first + perPixel * lengthPixels;
    // A negative scale makes values fall along the axis, so the range is sorted first.
    const double lowest = std::min(first, last), highest = std::max(first, last);
    const double minorStep = tick / minorDivisions;
    // Far too many ticks means the scale and tick do not belong together: draw none.
    if ((highest - lowest) / minorStep > 100000) return out;
    // Visits every multiple of the minor step in the range; the 1e-9 margins keep ticks that land
    // on either end.
    for (double k = std::ceil(lowest / minorStep - 1e-9); k * minorStep <= highest + minorStep * 1e-9; ++k) {
        const double value = k * minorStep;
        const int pixel = int(std::lround((value - first) / perPixel));
        if (pixel < 0 || pixel > lengthPixels) continue;
        // Major ticks are every minorDivisions-th multiple counted from 0, so they sit on
        // multiples of tick.
        const bool major = std::llround(k) % minorDivisions == 0;
        out.push_back({pixel, major, value});
    }
    return out;
}
