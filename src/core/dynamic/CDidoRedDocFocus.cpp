// The video document's focus, averaging, width and velocity commands.

#include "core/charts/ZchartDoc.h"
#include "core/dynamic/CDidoRedDoc.h"
#include "core/dynamic/focus/AverageRuns.h"
#include "core/dynamic/focus/FocusCheckRun.h"
#include "core/dynamic/widths/WidthRuns.h"
#include "core/settings/SettingsStore.h"

#include <charconv>
#include <cmath>
#include <filesystem>

std::unique_ptr<AverageRun> CDidoRedDoc::averageRun() {
    if (!hasFrames()) return nullptr;
    return std::make_unique<AverageRun>(*this);
}

std::unique_ptr<InFocusAverageRun> CDidoRedDoc::inFocusAverageRun(std::optional<int> divs) {
    if (!hasFrames()) return nullptr;
    // A given count skips both the prompt and the settings; otherwise the stored text is offered.
    if (!divs) {
        const std::string stored = settings().getString("focus", "divs", "5");
        std::optional<std::string> answer = prompts().askText("Input", AverageText::DivsPrompt, stored);
        if (!answer) return nullptr;
        int value = 0;
        const char* end = answer->data() + answer->size();
        const char* begin = answer->data();
        while (begin < end && *begin == ' ') ++begin;
        auto [ptr, ec] = std::from_chars(begin, end, value);
        if (ec != std::errc() || value < 2) {
            prompts().message("The number of areas must be a whole number of 2 or more.");
            return nullptr;
        }
        // The answer is stored as typed, not as the parsed number.
        settings().setString("focus", "divs", *answer);
        divs = value;
    }
    return std::make_unique<InFocusAverageRun>(*this, *divs);
}

std::unique_ptr<FocusCheckRun> CDidoRedDoc::focusCheckRun() {
    if (!hasFrames()) return nullptr;
    return std::make_unique<FocusCheckRun>(*this);
}

std::unique_ptr<WidthsRun> CDidoRedDoc::widthsRun() {
    if (!hasFrames()) return nullptr;
    return std::make_unique<WidthsRun>(*this);
}

std::unique_ptr<CbvRun> CDidoRedDoc::cbvRun() {
    if (!hasFrames()) return nullptr;
    return std::make_unique<CbvRun>(*this);
}

void CDidoRedDoc::ensureFlyingSpot() {
    const size_t count = size_t(frameCount());
    // Any change in frame count zeroes every stored value, not only the new ones.
    if (flyingSpot.size() != count) flyingSpot.assign(count, 0.0);
}

double CDidoRedDoc::flyingSpotValue(int frame) {
    ensureFlyingSpot();
    // Frames outside the list read as 0.
    return frame >= 0 && size_t(frame) < flyingSpot.size() ? flyingSpot[size_t(frame)] : 0.0;
}

bool CDidoRedDoc::setFlyingSpot(int frame, double value) {
    ensureFlyingSpot();
    // Out-of-range frames and non-finite values are refused without marking the document changed.
    if (frame < 0 || size_t(frame) >= flyingSpot.size() || !std::isfinite(value)) return false;
    flyingSpot[size_t(frame)] = value;
    SetModifiedFlag();
    return true;
}

std::unique_ptr<ZchartDoc> CDidoRedDoc::flyingSpotChart() {
    if (!hasFrames()) return nullptr;
    ensureFlyingSpot();
    auto chart = newVideoChart(*this, GetTitle() + " Flying spot velocity");
    // One point per frame, spaced by the frame rate.
    auto trace = frameTrace("velocity", "", uint32_t(flyingSpot.size()), fps);
    for (size_t i = 0; i < flyingSpot.size(); ++i) trace->vector->set(uint32_t(i), flyingSpot[i]);
    chart->addTrace(std::move(trace));
    return chart;
}

double CDidoRedDoc::flyingSpotVelocity(const CDim& dim) const {
    const Scales scales = scalesInUse();
    // Half the scaled length times fps, truncated: a length of 10 at 30 fps gives 150.
    return std::trunc(dim.Length(scales.x, scales.y) * fps * 0.5);
}

std::string CDidoRedDoc::besideVideo(const std::string& suffix) const {
    const std::string name = !GetPathName().empty() ? GetPathName() : moviePath;
    // A video with no file of its own has no "beside": the caller asks instead.
    if (name.empty()) return {};
    std::filesystem::path path(name);
    const std::string base = (path.parent_path() / path.stem()).string();
    // The suffix's extension stays at the end of any numbered name: "-widths.csv" tries
    // base-widths.csv, then base-widths-1.csv, base-widths-2.csv and so on.
    std::filesystem::path ext = std::filesystem::path(suffix).extension();
    const std::string stemSuffix = suffix.substr(0, suffix.size() - ext.string().size());
    std::string candidate = base + suffix;
    std::error_code ec;
    // If existence cannot be checked, exists reports false through the error code and the current
    // candidate is used.
    for (int k = 1; std::filesystem::exists(candidate, ec); ++k)
        candidate = base + stemSuffix + "-" + std::to_string(k) + ext.string();
    return candidate;
}
