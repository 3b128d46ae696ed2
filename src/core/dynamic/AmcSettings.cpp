/*
 * Reads and writes the movement-correction settings in the "movement" section, each with its
 * field's starting value as the default. It also copies them from an edited object, derives the
 * centred reference window, and resets the run state between runs. load and save pair up key by
 * key, except that factor is only read. limit is held as a double but stored as a rounded integer.
 */
#include "core/dynamic/AmcSettings.h"

#include "core/settings/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* Section = "movement";
}

void AmcSettings::load(const SettingsStore& store) {
    window = store.getDouble(Section, "window", 50);
    range = store.getDouble(Section, "range", 10);
    limit = store.getInt(Section, "limit", 50);
    amclimit2 = store.getDouble(Section, "amclimit2", 50);
    resolution = store.getInt(Section, "resolution", 1);
    step = store.getInt(Section, "step", 8);
    method = store.getInt(Section, "method", AmcSampling::GridOfPoints);
    lowpass = store.getInt(Section, "lowpass", 5);
    newRgnOld = store.getInt(Section, "newRgnOld", AmcEngine::Whole);
    threshold = store.getDouble(Section, "threshold", 15);
    factor = store.getDouble(Section, "factor", 0.5);
    basemethod = store.getInt(Section, "basemethod", AmcReference::Auto);
    ref = store.getDouble(Section, "ref", 50);
    restart = store.getInt(Section, "restart", 1);
    // Stored as 0 or 1; any nonzero stored value reads as true.
    autothreshold = store.getInt(Section, "autothreshold", 1) != 0;
    showProgress = store.getInt(Section, "showProgress", 1) != 0;
}

bool AmcSettings::save(const SettingsStore& store) const {
    // Each write is evaluated before `&& ok`, so a failing key does not stop the later ones from
    // being written. The result is false if any write failed.
    bool ok = store.setDouble(Section, "window", window);
    ok = store.setDouble(Section, "range", range) && ok;
    // Rounded to the nearest integer, so 37.6 is stored and read back as 38.
    ok = store.setInt(Section, "limit", int32_t(std::lround(limit))) && ok;
    ok = store.setDouble(Section, "amclimit2", amclimit2) && ok;
    ok = store.setInt(Section, "resolution", resolution) && ok;
    ok = store.setInt(Section, "step", step) && ok;
    ok = store.setInt(Section, "method", method) && ok;
    ok = store.setInt(Section, "lowpass", lowpass) && ok;
    ok = store.setInt(Section, "newRgnOld", newRgnOld) && ok;
    ok = store.setDouble(Section, "threshold", threshold) && ok;
    ok = store.setInt(Section, "basemethod", basemethod) && ok;
    ok = store.setDouble(Section, "ref", ref) && ok;
    ok = store.setInt(Section, "restart", restart) && ok;
    ok = store.setInt(Section, "autothreshold", autothreshold ? 1 : 0) && ok;
    ok = store.setInt(Section, "showProgress", showProgress ? 1 : 0) && ok;
    return ok;
}

// Copies only the stored settings, factor included. The start, images, regions and offsets of a
// run in progress stay untouched.
void AmcSettings::takeParameters(const AmcSettings& e) {
    window = e.window;
    range = e.range;
    limit = e.limit;
    amclimit2 = e.amclimit2;
    resolution = e.resolution;
    step = e.step;
    method = e.method;
    lowpass = e.lowpass;
    newRgnOld = e.newRgnOld;
    threshold = e.threshold;
    factor = e.factor;
    basemethod = e.basemethod;
    ref = e.ref;
    restart = e.restart;
    autothreshold = e.autothreshold;
    showProgress = e.showProgress;
}

ImageRect AmcSettings::referenceRect(int width, int height) const {
    // A percentage outside 0..100 would put the window outside the frame.
    const double percent = std::clamp(std::isfinite(ref) ? ref : 50.0, 0.0, 100.0);
    // At least one pixel unless the frame is empty. Width 640 at 50 % gives w = 320, left 160 and
    // right 480. Width 3 at 10 % gives int(0.3) = 0, raised to 1, so left 1 and right 2.
    const int w = std::max(int(width * percent / 100), std::min(width, 1)),
              h = std::max(int(height * percent / 100), std::min(height, 1));
    ImageRect r;
    r.left = (width - w) / 2;
    r.top = (height - h) / 2;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

// start = -1 makes running() false, and the images are resized to 0 x 0. dx, dy, thresholdsq,
// failFlags and the report vectors keep their values.
void AmcSettings::clearRun() {
    start = -1;
    lastFit = 0;
    for (CZRimage* image : {&base, &work, &basePyramid[0], &basePyramid[1], &basePyramid[2], &framePyramid[0],
                            &framePyramid[1], &framePyramid[2]})
        image->resizedata(0, 0, 1);
    regions.clear();
}
