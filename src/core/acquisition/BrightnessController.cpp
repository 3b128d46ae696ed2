/*
 * Implements the automatic exposure loop. Settings are loaded and saved under "autoflashcontrol";
 * setFrameRate turns the frame rate and time constant into the smoothing factor alpha;
 * processFrame, given each frame, measures the mean grey level and moves flash toward target by
 * alpha*gain*error, falling back to lastGood when the picture is too dark or the new value leaves
 * flashMin..flashMax. setFlash sets flash and lastGood together, and brightnessController() gives
 * the one shared instance.
 */
#include "core/acquisition/BrightnessController.h"

#include "core/image/CZRimage.h"
#include "core/settings/SettingsStore.h"

#include <cmath>

namespace {
constexpr const char* Section = "autoflashcontrol";
} // namespace

BrightnessController& brightnessController() {
    // A function-local static: one controller, created on first use.
    static BrightnessController controller;
    return controller;
}

void BrightnessController::loadSettings() {
    const SettingsStore& s = settings();
    on = s.getInt(Section, "flashon", 1) != 0;
    target = s.getInt(Section, "brighttarget3", 170);
    goodErr = s.getInt(Section, "gooderr", 15);
    noTissue = s.getInt(Section, "notissue", 30);
    flashMin = s.getInt(Section, "flashmin", 40);
    flashMax = s.getInt(Section, "flashmax", 5000);
    rc = s.getDouble(Section, "flashrc3", 4.0);
    gain = s.getDouble(Section, "flashgain3", 10.0);
    lines = s.getDouble(Section, "ROI3", 8.0);
}

void BrightnessController::saveSettings() const {
    const SettingsStore& s = settings();
    s.setInt(Section, "flashon", on ? 1 : 0);
    s.setInt(Section, "brighttarget3", target);
    s.setInt(Section, "gooderr", goodErr);
    s.setInt(Section, "notissue", noTissue);
    s.setInt(Section, "flashmin", flashMin);
    s.setInt(Section, "flashmax", flashMax);
    s.setDouble(Section, "flashrc3", rc);
    s.setDouble(Section, "flashgain3", gain);
    s.setDouble(Section, "ROI3", lines);
}

void BrightnessController::setFrameRate(double fps) {
    if (lastGood == 0) lastGood = 500;
    flash = 500;
    // A rate or time constant that is not positive would make alpha meaningless: no control.
    alpha = fps > 0 && rc > 0 ? 1.0 - std::exp(-1.0 / (fps * rc)) : 0.0;
}

void BrightnessController::setFlash(int us) {
    flash = us;
    lastGood = us;
}

int BrightnessController::measure(const CZRimage& image) {
    if (!image.data || image.width < 1 || image.height < 1) return -1;
    uint64_t sum = 0;
    if (image.colourSet == ColourSet::Grey) {
        for (int y = 0; y < image.height; ++y) {
            const uint8_t* row = image.row(y);
            // A 32-bit row sum holds up to about 16.8 million pixels of 255 each before it could
            // wrap.
            uint32_t rowSum = 0;
            for (int x = 0; x < image.width; ++x) rowSum += row[x];
            sum += rowSum;
        }
    } else if (image.colourSet == ColourSet::Colour) {
        // 1000 x grey summed: the exact decimal weights 0.299, 0.587, 0.114.
        for (int y = 0; y < image.height; ++y) {
            const uint8_t* row = image.row(y);
            uint64_t rowSum = 0;
            for (int x = 0; x < image.width; ++x)
                rowSum += 114u * row[3 * x] + 587u * row[3 * x + 1] + 299u * row[3 * x + 2];
            sum += rowSum;
        }
        sum /= 1000;
    } else {
        return -1;
    }
    // The mean per pixel, truncated toward zero.
    return int(sum / (uint64_t(image.width) * uint64_t(image.height)));
}

void BrightnessController::processFrame(const CZRimage& image) {
    if (!on) return;
    const int measured = measure(image);
    // A failed measurement keeps the previous brightness.
    if (measured >= 0) brightness = measured;
    // lastGood above flashMax is pulled back to half of it: with flashMax 5000, to 2500.
    if (lastGood > flashMax) lastGood = flashMax / 2;
    // Too dark to judge: the last good flash is used and the loop does not move.
    if (brightness < noTissue) {
        flash = lastGood;
        return;
    }
    const int err = target - brightness;
    // Within goodErr of target, the present flash is remembered as good.
    if (std::abs(err) < goodErr) lastGood = flash;
    const double proposed = flash + alpha * gain * err;
    // With flash 500, target 170, brightness 150, alpha 0.0083 and gain 10: 500 + 0.0083*10*20 =
    // 501.66, truncated to 501; non-finite or huge values fall back to lastGood before the int
    // conversion.
    const int next = std::isfinite(proposed) && std::fabs(proposed) < 2e9 ? int(proposed) : lastGood;
    // A result outside flashMin..flashMax is not clamped; lastGood replaces it.
    flash = next >= flashMin && next <= flashMax ? next : lastGood;
}
