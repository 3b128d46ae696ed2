#pragma once
// The commands of the camera: the main frame's live video and recording
// commands (menus, the camera buttons, F4, F12 and "#") and the live view's
// own (run and stop, the settings dialogs, the tool windows). Other programs
// and older settings know the numbers, so they stay.

#include "core/shell/CommandTable.h"

#include <span>
#include <vector>

namespace AcqCmd {
// The main frame's.
inline constexpr int LiveVideo = 33003;
inline constexpr int Start = 32970;
inline constexpr int StartCamera = 32974;
inline constexpr int StartPauseCamera = 32975;
inline constexpr int Stop = 33017;
inline constexpr int RecordSequence = 32963;
inline constexpr int SaveImage = 32977;
inline constexpr int Trigger = 33033;
inline constexpr int ImageSequenceTrigger = 32919;
inline constexpr int ImageSequence = 32983;
// The live view's.
inline constexpr int StartLive = 32887;
inline constexpr int StopLive = 32883;
inline constexpr int Run = 32886;
inline constexpr int Timer = 32989;
inline constexpr int FrameSkip = 32880;
inline constexpr int SelectCamera = 32980;
inline constexpr int GrabSize = 32888;
inline constexpr int VideoInput = 32865;
inline constexpr int ShowAllErrors = 32993;
inline constexpr int HalfResolution = 32785;
inline constexpr int VideoInputControl = 32998;
inline constexpr int BigBrightness = 33074;
inline constexpr int AutoBrightness = 32775;
inline constexpr int PixelClock = 33050;
inline constexpr int InfoOverlay = 33101;
inline constexpr int FocusPlus = 32877;
inline constexpr int FocusMinus = 32875;
inline constexpr int SetFocus = 32984;
inline constexpr int FocusRamp = 32876;
inline constexpr int AutoFocus = 32776;
inline constexpr int Flickerless = 33100;
// The message a freeze-and-save request becomes in the live view (not a menu command).
inline constexpr int FreezeSave = 32884;
} // namespace AcqCmd

std::span<const CommandInfo> acquisitionCommands();
// The "Camera" menu of the live view: command numbers, 0 for a separator.
const std::vector<int>& cameraMenu();
