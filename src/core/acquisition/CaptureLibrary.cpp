/*
 * Builds the capture library for a device name. An installed factory always wins; without one, the
 * synthetic name gives a SyntheticCapture at the stored "fps" rate, and any other name gives a
 * V4l2Capture.
 */
#include "core/acquisition/CaptureLibrary.h"

#include "core/acquisition/SyntheticCapture.h"
#include "core/acquisition/V4l2Capture.h"
#include "core/settings/SettingsStore.h"

namespace {
CaptureLibraryFactory& factory() {
    // Created on first use; while it holds an empty function, no override is installed.
    static CaptureLibraryFactory f;
    return f;
}
} // namespace

std::unique_ptr<CaptureLibrary> makeCaptureLibrary(const std::string& deviceName) {
    if (factory()) return factory()(deviceName);
    if (deviceName == SyntheticDeviceName)
        return std::make_unique<SyntheticCapture>(settings().getDouble("miravel", "fps", 30.0));
    return std::make_unique<V4l2Capture>();
}

void setCaptureLibraryFactory(CaptureLibraryFactory f) {
    factory() = std::move(f);
}
