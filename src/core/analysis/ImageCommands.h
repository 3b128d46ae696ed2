/*
 * Gives each image-window command a fixed integer identifier in the ImageCmd namespace, so that
 * menus, handlers and dispatch switches refer to the same values by name. PaletteCommands maps a
 * palette number to its command. imageCommands() hands out the table of CommandInfo entries for
 * these commands as a read-only span.
 */
#pragma once
// The image windows' commands: view tools, zoom and display levels, palettes,
// calibration, grid, undo, dust mask, filters and capillary analysis.

#include "core/shell/CommandTable.h"

#include <span>

namespace ImageCmd {
// Handlers compare incoming command ids against these constants. The capillary window's switch
// uses four of them as case labels, so two of those sharing a value would not compile.
inline constexpr int AutoAdjustDisplay = 32769;
inline constexpr int Origin = 32942;
inline constexpr int Crosshair = 32813;
inline constexpr int Pan = 32943;
inline constexpr int ZoomIn = 33048;
inline constexpr int ZoomOut = 33049;
inline constexpr int RoiTool = 33008;
inline constexpr int RoundRoi = 33091;
inline constexpr int GridToggle = 32891;
inline constexpr int DustMaskFilter = 32842;
inline constexpr int FindCapillaries = 32869;
inline constexpr int Voronoi = 33087;
inline constexpr int BrightnessContrast = 32788;
inline constexpr int Equalise = 32853;
inline constexpr int HighPass = 32894;
inline constexpr int Negative = 32906;
inline constexpr int Calibrate = 32793;
inline constexpr int Magnification = 32917;
inline constexpr int Units = 33035;
inline constexpr int GridSettings = 32988;
inline constexpr int ShowCrosshair = 33002;
inline constexpr int ImportImage = 32895;
inline constexpr int Notes = 32848;
inline constexpr int Undo = 57643;
inline constexpr int Redo = 57644;
inline constexpr int Duplicate = 32841;
inline constexpr int Subtract = 33020;
inline constexpr int LoadDustMask = 33057;
inline constexpr int SaveDustMask = 32979;
inline constexpr int RemoveDustMark = 32966;
inline constexpr int ZeroAsBlack = 32786;
inline constexpr int ColourWeighting = 32803;
inline constexpr int Processing = 32955;
inline constexpr int FocusSettings = 33077;
inline constexpr int EditDustMask = 32846;
inline constexpr int GreyLevel = 32994;
inline constexpr int Linescan = 32999;
inline constexpr int ImageResults = 32996;
inline constexpr int Histogram = 32995;
inline constexpr int ThresholdCapillaries = 33026;
inline constexpr int ThresholdPreprocessCheck = 32954;
inline constexpr int ApexFilter = 32868;
inline constexpr int MinimaWithinWindow = 33054;
inline constexpr int MinimaWithinTolerance = 33069;
inline constexpr int FindEightRegions = 33053;
inline constexpr int WalkToMinima = 33097;
inline constexpr int DisplayBrighter = 33113;
inline constexpr int DisplayLessBright = 33114;
inline constexpr int DisplayDarker = 33115;
inline constexpr int DisplayLessDark = 33116;
inline constexpr int CustomFilter = 32814;
inline constexpr int SimpleThreshold = 33005;
// The palette constants are not in numeric order. A palette's number comes only from its slot in
// PaletteCommands, so reordering that array renumbers the palettes, while reordering these lines
// changes nothing.
inline constexpr int PaletteGrey = 32890;
inline constexpr int PaletteColour = 32960;
inline constexpr int PaletteRed = 32964;
inline constexpr int PaletteGreen = 32889;
inline constexpr int PaletteBlue = 32787;
inline constexpr int PaletteMulticolour = 32929;
inline constexpr int PaletteContour2 = 32806;
inline constexpr int PaletteContour4 = 32807;
inline constexpr int PaletteContour8 = 32808;
inline constexpr int PaletteContour16 = 32805;
inline constexpr int LowPass = 32916;
inline constexpr int Blur = 33068;
inline constexpr int Laplacian = 32910;
inline constexpr int ModifiedLaplacian = 33080;
inline constexpr int SumModifiedLaplacian = 33081;
inline constexpr int L3 = 33083;
inline constexpr int U3 = 33084;
inline constexpr int Min3x3 = 33112;
inline constexpr int Mlulu = 33086;
inline constexpr int ConvertToGrey = 32809;
inline constexpr int Bin = 33052;
// Palettes 0 to 9 in order.
inline constexpr int PaletteCommands[10] = {
    PaletteGrey,        PaletteColour,   PaletteRed,      PaletteGreen,    PaletteBlue,
    PaletteMulticolour, PaletteContour2, PaletteContour4, PaletteContour8, PaletteContour16};
} // namespace ImageCmd

// A std::span does not own its elements, so the CommandInfo entries it views must outlive every
// use of the returned span.
std::span<const CommandInfo> imageCommands();
