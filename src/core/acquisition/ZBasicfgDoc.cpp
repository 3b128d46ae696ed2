/*
 * Keeps the frame grabber's live image as a document: run starts grabbing, freeze stops it, and
 * saveLive writes the image along with its information text. captureTime set to 0 marks a live
 * image with no capture yet; the first informationText call fetches the frame and stamps its time.
 * doTimedSave and seriesTick name and save the files of a timed series through timedBase,
 * seriesNext_ and timerN. The region of interest is read from the "fgdoc" settings section on a
 * new document and written back on close.
 */
#include "core/acquisition/ZBasicfgDoc.h"

#include "core/acquisition/BrightnessController.h"
#include "core/acquisition/FrameGrabber.h"
#include "core/acquisition/Recording.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <locale>
#include <sstream>

namespace {
constexpr const char* Section = "fgdoc";

// Output longer than 255 characters is truncated.
std::string format(const char* pattern, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// The fixed capture time format in the C locale.
std::string captureTimeText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::put_time(&local, LiveText::TimeFormat);
    return out.str();
}
} // namespace

// With no record folder set, the base name is used alone.
std::string ZBasicfgDoc::baseName() {
    const std::string folder = settings().getString("directories", "recorddir", "");
    const std::string base = settings().getString("directories", "basename", "");
    return folder.empty() ? base : (std::filesystem::path(folder) / base).string();
}

bool ZBasicfgDoc::OnNewDocument() {
    if (!ZBasicDoc::OnNewDocument()) return false;
    recreateImage();
    SetTitle(LiveText::NewTitle);
    const SettingsStore& s = settings();
    // Missing keys keep the current values; the timerN default of 0 means no series.
    roi.left = s.getInt(Section, "srcleft", roi.left);
    roi.top = s.getInt(Section, "srctop", roi.top);
    roi.right = s.getInt(Section, "srcright", roi.right);
    roi.bottom = s.getInt(Section, "srcbottom", roi.bottom);
    timerN = s.getInt(Section, "timerN", 0);
    timerint = s.getInt(Section, "timerint", 2);
    return true;
}

void ZBasicfgDoc::OnCloseDocument() {
    const SettingsStore& s = settings();
    s.setInt(Section, "srcleft", roi.left);
    s.setInt(Section, "srctop", roi.top);
    s.setInt(Section, "srcright", roi.right);
    s.setInt(Section, "srcbottom", roi.bottom);
}

void ZBasicfgDoc::recreateImage() {
    const FgSettings& fs = fgSettings();
    const int colourSet = fs.grabColour ? ColourSet::Colour : ColourSet::Grey;
    image = std::make_unique<CZRimage>(FgFrameWidth, FgFrameHeight, 0, FieldMode::Frame, colourSet);
    // Copies "F" together with its terminating NUL, hence 2 characters.
    std::copy_n("F", 2, image->name);
    if (fgGrabImage()) fggetimage(image.get());
    imageChanged = 1;
}

bool ZBasicfgDoc::run() {
    if (fgDevice() < 0) return false;
    // Clearing captureTime makes the next informationText take a fresh frame.
    captureTime = 0;
    info.clear();
    if (!image) recreateImage();
    SetTitle(LiveText::Live);
    capturedBy = fgCapturedBy();
    live = true;
    fggrab();
    // A flash below the controller's minimum (none set yet) would hold it
    // there for good: it starts from its own 500 us instead.
    BrightnessController& controller = brightnessController();
    controller.setFlash(fgCurrentFlash() >= controller.flashMin ? fgCurrentFlash() : 500);
    UpdateAllViews(nullptr);
    return true;
}

std::string ZBasicfgDoc::informationText(std::time_t now) {
    std::string text;
    // On the first call after run, the current frame goes into image before the capture time is
    // written; later calls add only the settings lines.
    if (captureTime == 0) {
        captureTime = int32_t(now);
        if (image) {
            fggetimage(image.get());
            imageChanged = 1;
        }
        text += "Captured " + captureTimeText(now);
    }
    const FgSettings& fs = fgSettings();
    text += format("\r\nflash=%i\r\nbright=%i\r\ncont=%i\r\nexp=%i\r\ngain=%i\r\nfps=%.2f\r\n",
                   fgCurrentFlash(), fs.blackLevel, fs.whiteLevel, fs.exposure, fs.gain, fs.fps);
    if (brightnessController().on) text += "auto flash\r\n";
    // The colour levels are listed only for grabColour values 1 and 2.
    if (fs.grabColour == 1 || fs.grabColour == 2)
        text += format("red=%i\r\ngreen=%i\r\nblue=%i\r\n", fs.redLevel, fs.greenLevel, fs.blueLevel);
    if (fs.gamma) text += "Gamma on\r\n";
    // Made-up frames say so wherever the picture goes.
    if (fgIsSynthetic()) text += "SYNTHETIC camera: made-up frames, no patient\r\n";
    return text;
}

void ZBasicfgDoc::appendInformation(std::time_t now) {
    const std::string text = informationText(now);
    // info holds the text for the current image, while history keeps every text ever added.
    info += text;
    history += text;
}

void ZBasicfgDoc::freeze() {
    fgstop();
    SetModifiedFlag(true);
    if (live) appendInformation(std::time(nullptr));
    live = false;
    SetTitle(LiveText::Frozen);
    UpdateAllViews(nullptr);
}

bool ZBasicfgDoc::saveLive(const std::string& path, std::time_t now) {
    // Only a live, grabbing document appends information now; after the save, captureTime and
    // label are reset so the next save stamps its own frame.
    const bool wasLive = live && fgIsGrabbing();
    if (wasLive) appendInformation(now);
    if (!label.empty()) resultText = label;
    const int32_t keepWhole = saveWholeImage;
    // A save nobody watches (a timed series) must not stop to ask about the ROI.
    if (quietSave) saveWholeImage = 1;
    const bool saved = OnSaveDocument(path);
    // The saved choice is restored, so a quiet save never changes the user's setting.
    saveWholeImage = keepWhole;
    if (saved) {
        lastSavedPath = path;
        SetModifiedFlag(false);
    }
    offerToOpen_ = saved && !quietSave;
    if (wasLive) {
        captureTime = 0;
        label.clear();
        SetTitle(LiveText::Live);
    }
    return saved;
}

bool ZBasicfgDoc::doTimedSave(const std::string& name, std::time_t now) {
    std::string n = name;
    // An empty name starts a new series: the base name plus a "-yymmddHHMMSS" stamp, and "_000"
    // for its first file.
    if (n.empty()) {
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "-%y%m%d%H%M%S", &local);
        timedBase = baseName() + stamp;
        n = timedBase + "_000";
    }
    logPrintf("ZBasicfgDoc::DoTimedSave=%s\n", n.c_str());
    const std::string extension = defaultExtension();
    if (extension.empty()) return false;
    const bool keepQuiet = quietSave;
    // quietSave is forced on for the save and then restored.
    quietSave = true;
    const bool saved = saveLive(freshPath(n, extension), now);
    quietSave = keepQuiet;
    return saved;
}

bool ZBasicfgDoc::freezeAndSave(const std::string& name, std::time_t now) {
    label = LiveText::MarkerLabel;
    if (!name.empty()) {
        const std::filesystem::path p(name);
        // A named save drops the extension and goes through the timed path.
        const std::string stem = p.has_extension() ? (p.parent_path() / p.stem()).string() : name;
        return doTimedSave(stem, now);
    }
    const bool saved = doTimedSave({}, now);
    // Example with timerN = 3 and no series running: this saves _000 and sets seriesNext_ to 1.
    // The ticks then save _001 and _002, and once seriesNext_ reaches 3 the series stops. An
    // unnamed save during a running series stops it instead.
    if (timerN > 0) {
        if (seriesRunning())
            stopSeries();
        else if (timerN > 1)
            seriesNext_ = 1;
    }
    return saved;
}

bool ZBasicfgDoc::seriesTick(std::time_t now) {
    if (!seriesRunning()) return false;
    doTimedSave(timedBase + format("_%03i", seriesNext_), now);
    if (++seriesNext_ >= timerN) stopSeries();
    return seriesRunning();
}
