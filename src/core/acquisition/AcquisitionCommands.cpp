/*
 * Holds the camera's command table, registered under "acquisition" during static initialisation,
 * and the live view's Camera menu layout. Each entry pairs a command number from AcqCmd with its
 * name, its menu text, an optional resource name, an optional shortcut key, a boolean, the
 * status-bar text and the owner: Frame for the main frame's live video and recording commands,
 * View for the live view's. cameraMenu lists the View commands in menu order, with 0 for each
 * separator; no command number is 0, so a separator cannot be mistaken for a command.
 */
#include "core/acquisition/AcquisitionCommands.h"

namespace {
using enum CommandOwner;
using namespace AcqCmd;

// Only RecordSequence, SaveImage and Trigger carry a shortcut (F12, F4 and "#"). Trigger and
// ImageSequenceTrigger share one status text, as do Start and StartCamera, so entries with the
// same text are still distinct commands by number.
constexpr CommandInfo Table[] = {
    {LiveVideo, "LiveVideo", "&Live Video", nullptr, nullptr, false, "Show the live camera picture", Frame},
    {Start, "Start", "S&tart", nullptr, nullptr, false, "Start the camera", Frame},
    {StartCamera, "StartCamera", "Start camera", nullptr, nullptr, false, "Start the camera", Frame},
    {StartPauseCamera, "StartPauseCamera", "Start/&Pause camera", "camera_start", nullptr, true,
     "Start or pause the camera", Frame},
    {Stop, "Stop", "St&op", nullptr, nullptr, false, "Stop the camera", Frame},
    {RecordSequence, "RecordSequence", "&Record sequence", "record", "F12", true, "Record a video sequence",
     Frame},
    {SaveImage, "SaveImage", "Save &Image", nullptr, "F4", false, "Freeze and save the live picture", Frame},
    {Trigger, "Trigger", "Tri&gger", nullptr, "#", false,
     "Record a video or save an image, as the record bar says", Frame},
    {ImageSequenceTrigger, "ImageSequenceTrigger", "Image sequence &trigger", nullptr, nullptr, false,
     "Record a video or save an image, as the record bar says", Frame},
    {ImageSequence, "ImageSequence", "Image se&quence...", nullptr, nullptr, false,
     "Frames, skip, loop and folder of the next recording", Frame},
    {StartLive, "StartLive", "&Start live video", nullptr, nullptr, true, "Run or stop the live picture",
     View},
    {StopLive, "StopLive", "S&top", nullptr, nullptr, false, "Freeze the live picture", View},
    {Run, "Run", "&Run", nullptr, nullptr, false, "Run the live picture", View},
    {Timer, "Timer", "T&imer...", nullptr, nullptr, false,
     "Images and seconds between them of a timed series", View},
    {FrameSkip, "FrameSkip", "&Frame skip...", nullptr, nullptr, false, "Frames to skip between measurements",
     View},
    {SelectCamera, "SelectCamera", "Select &camera...", nullptr, nullptr, false,
     "Colour or monochrome camera", View},
    {GrabSize, "GrabSize", "Set &grab image size...", nullptr, nullptr, false,
     "The size of the grabbed image", View},
    {VideoInput, "VideoInput", "&Video Input...", nullptr, nullptr, false, "The camera's video input channel",
     View},
    {ShowAllErrors, "ShowAllErrors", "Show all &errors", nullptr, nullptr, true, "Show every camera error",
     View},
    {HalfResolution, "HalfResolution", "&Half resolution", nullptr, nullptr, true,
     "Camera binning: half the resolution", View},
    {VideoInputControl, "VideoInputControl", "Video Input &Control", nullptr, nullptr, true,
     "Show or hide the video controls", View},
    {BigBrightness, "BigBrightness", "&Big Brightness slider", nullptr, nullptr, true,
     "Show or hide the big brightness slider", View},
    {AutoBrightness, "AutoBrightness", "&Auto Brightness control", nullptr, nullptr, true,
     "Show or hide the automatic brightness control", View},
    {PixelClock, "PixelClock", "Set &pixel clock...", nullptr, nullptr, false, "The camera's pixel clock",
     View},
    {InfoOverlay, "InfoOverlay", "&Information overlay", nullptr, nullptr, true,
     "Show the camera settings on the live picture", View},
    {FocusPlus, "FocusPlus", "Focus &+", nullptr, nullptr, false, "Move the focus up (no focus drive)", View},
    {FocusMinus, "FocusMinus", "Focus &-", nullptr, nullptr, false, "Move the focus down (no focus drive)",
     View},
    {SetFocus, "SetFocus", "Set &Focus...", nullptr, nullptr, false, "Set the focus (no focus drive)", View},
    {FocusRamp, "FocusRamp", "Focus &ramp", nullptr, nullptr, false, "Run a focus ramp (no focus drive)",
     View},
    {AutoFocus, "AutoFocus", "Auto f&ocus control", nullptr, nullptr, true,
     "Automatic focus (no focus drive)", View},
    {Flickerless, "Flickerless", "F&lickerless", nullptr, nullptr, true, "Flickerless mode (not supported)",
     View},
};

// A namespace-scope object, so the table is registered before main runs; the order relative to
// other translation units' registrations is not fixed by the language.
const CommandTableRegistration registration("acquisition", Table);
} // namespace

std::span<const CommandInfo> acquisitionCommands() {
    // The span views the static table itself, so it stays valid for the whole program.
    return Table;
}

const std::vector<int>& cameraMenu() {
    // Built once on first call and returned by reference. It holds all 21 View commands of the
    // table, in its own order (Run before StopLive, HalfResolution and PixelClock before
    // ShowAllErrors), split by four separators into five groups.
    static const std::vector<int> menu = {StartLive,
                                          Run,
                                          StopLive,
                                          0,
                                          Timer,
                                          FrameSkip,
                                          0,
                                          SelectCamera,
                                          GrabSize,
                                          VideoInput,
                                          HalfResolution,
                                          PixelClock,
                                          ShowAllErrors,
                                          0,
                                          VideoInputControl,
                                          BigBrightness,
                                          AutoBrightness,
                                          InfoOverlay,
                                          0,
                                          FocusPlus,
                                          FocusMinus,
                                          SetFocus,
                                          FocusRamp,
                                          AutoFocus,
                                          Flickerless};
    return menu;
}
