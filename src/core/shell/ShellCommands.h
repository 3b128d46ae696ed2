#pragma once
// The main frame's commands: files, editing, windows, toolbars and help, and
// the video and DVX1 commands whose documents are still to come (the frame
// answers those with "not available" until their own tables take them over;
// the camera's are in core/acquisition/AcquisitionCommands). Other programs and
// older settings know the numbers, so they stay.

#include "core/shell/CommandTable.h"

#include <span>

namespace ShellCmd {
inline constexpr int FileOpen = 57601;
inline constexpr int FileSave = 57603;
inline constexpr int FileSaveAs = 57604;
inline constexpr int ExportFile = 32856;
inline constexpr int FileClose = 57602;
inline constexpr int CloseAll = 32802;
inline constexpr int FilePrint = 57607;
inline constexpr int AppExit = 57665;
inline constexpr int EditCut = 57635;
inline constexpr int EditCopy = 57634;
inline constexpr int EditPaste = 57637;
inline constexpr int OpenAcquisitionWindows = 33075;
inline constexpr int Dvx1Monitor = 32926;
inline constexpr int Laser = 32911;
inline constexpr int DvxSlower = 32821;
inline constexpr int DvxFaster = 32897;
inline constexpr int Smoothing = 32849;
inline constexpr int Average = 32780;
inline constexpr int DimBrighter = 33059;
inline constexpr int Dim = 33061;
inline constexpr int ContrastUp = 32834;
inline constexpr int ContrastDown = 32836;
inline constexpr int HideTrace = 32835;
inline constexpr int TimedSave = 33013;
inline constexpr int Measurement = 32831;
inline constexpr int ToolsGroup = 32907;
inline constexpr int Panoramic = 33076;
inline constexpr int Play = 32949;
inline constexpr int StepBack = 33014;
inline constexpr int StepForward = 33016;
inline constexpr int Loop = 32928;
inline constexpr int AutoMovementCorrection = 32777;
inline constexpr int EditAmcRegions = 33093;
inline constexpr int ManualCorrection = 32927;
inline constexpr int Fcf = 32863;
inline constexpr int Velocity = 33037;
inline constexpr int FlyingSpot = 32873;
inline constexpr int ExportUncompressedAvi = 33064;
inline constexpr int AmcWithoutDisplay = 33110;
inline constexpr int ViewToolbar = 59392;
inline constexpr int ViewStatusBar = 59393;
inline constexpr int Status = 33040;
inline constexpr int RecordBarToggle = 33000;
inline constexpr int EditButtons = 32878;
inline constexpr int AlwaysOnTop = 32772;
inline constexpr int ExpertMode = 32855;
inline constexpr int PopupMenu10017 = 32770;
inline constexpr int PopupMenu10026 = 33041;
inline constexpr int WindowCascade = 57650;
inline constexpr int WindowTileHorz = 57651;
inline constexpr int WindowTileVert = 57652;
inline constexpr int UserManual = 32909;
inline constexpr int AppAbout = 57664;
inline constexpr int FilePrintPreview = 57609;
inline constexpr int RecordFolderBrowse = 4310;
inline constexpr int StartDvx1 = 32972;
inline constexpr int AcquisitionCommand33004 = 33004;
inline constexpr int Help = 57670;
} // namespace ShellCmd

std::span<const CommandInfo> shellCommands();
