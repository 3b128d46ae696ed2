#pragma once
// The commands of video windows: their numbers and how the menus show them.
// Play, the frame steps, Loop and the AVI export are the shell's (the main
// toolbar and the command line send them); the others are the video view's.

#include "core/shell/CommandTable.h"
#include "core/shell/ShellCommands.h"

#include <span>
#include <vector>

namespace VideoCmd {
inline constexpr int Play = ShellCmd::Play;
inline constexpr int Loop = ShellCmd::Loop;
inline constexpr int StepBack = ShellCmd::StepBack;
inline constexpr int StepForward = ShellCmd::StepForward;
inline constexpr int ExportAvi = ShellCmd::ExportUncompressedAvi; // also the command line's /a
inline constexpr int FirstFrame = 33200;
inline constexpr int FasterStep = 33201;
inline constexpr int SlowerStep = 33202;
inline constexpr int Import = 33203;
inline constexpr int ImportAvi = 33204;
inline constexpr int SelectImages = 33205;
inline constexpr int PlaybackSkip = 33206;
inline constexpr int Properties = 33207;
inline constexpr int CalculateVelocities = 33208;
inline constexpr int CompressOutput = 33209;
inline constexpr int Directories = 33210;
inline constexpr int SubtractTrace = 33211;
inline constexpr int SquareOfDifferences = 33212;
inline constexpr int SquareToCurrent = 33213;
inline constexpr int DeleteNonselected = 33214;
inline constexpr int DeleteSelected = 33215;
inline constexpr int ColourPlanesToRgb = 33222;
// Focus, averages, widths and velocities.
inline constexpr int AverageWhole = 33240;
inline constexpr int AverageInFocus = 33241;
inline constexpr int FocusCheck = 33242;
inline constexpr int WidthsVsTime = 33243;
inline constexpr int FlyingSpotChart = 33244;
inline constexpr int CalculateCbv = 33245;
inline constexpr int AmcThenAverage = 33246;
inline constexpr int AllWidthsAndVelocities = 4041;
inline constexpr int FocusSettings = 33077; // the image windows' command, on the Video menu too
inline constexpr int FlyingSpotWindow = ShellCmd::FlyingSpot;
inline constexpr int AmcWithoutDisplay = ShellCmd::AmcWithoutDisplay; // also the command line's /m
// Movement correction: the toolbar's three, and the Video menu's.
inline constexpr int RunAmc = ShellCmd::AutoMovementCorrection; // with display, or at once
inline constexpr int EditAmcRegions = ShellCmd::EditAmcRegions;
inline constexpr int DragImage = ShellCmd::ManualCorrection;
inline constexpr int AmcParameters = 33216;
inline constexpr int ResetOffsets = 33217;
inline constexpr int ExportAmcResults = 33218;
inline constexpr int TrackMovement = 33219;
inline constexpr int Correlate = 33220;
inline constexpr int AmcRegionsCorrelation = 33221;
// Flow (core/dynamic/flow).
inline constexpr int CalculateFcf = 33260;
inline constexpr int SpeedByRms = 33261;
inline constexpr int RmsOfSequence = 33262;
inline constexpr int FluxConcSpeed = 33263;
inline constexpr int FftPerPixel = 33264;
inline constexpr int FcdLines = 33265;
} // namespace VideoCmd

std::span<const CommandInfo> videoCommands();
// The "Video" menu: command numbers, 0 for a separator.
const std::vector<int>& videoMenu();
