#pragma once
// The movement-correction results as text: every frame's offsets in the
// document's calibrated units.
//
//     file=<movie file>
//     image, offsetx, offsety
//     00000,        1.2345,      -0.61725
//
// The columns keep their widths; the offsets carry eight significant figures
// so that calibrated values are not rounded away.

#include <optional>
#include <string>

class CZRMovie;
class UserPrompts;

inline constexpr const char* AmcExportFilter = "Text (*.txt)|*.txt|csv (*.csv)|*.csv|All files (*.*)|*.*||";

// The file proposed to the user: the movie file path + "-offsets.txt".
std::string amcExportProposedName(const CZRMovie& movie);

// Writes the offsets of frames first..last-1 (a range as the movie reads it),
// x and y multiplied by scaleX and scaleY, replacing the file. Frames whose
// header is unknown are read first. False when the file cannot be written.
bool amcExportOffsets(CZRMovie& movie, const std::string& path, int first, int last, double scaleX,
                      double scaleY);

// "Export Movement correction results...": asks for the file through the
// user prompts, then writes it. The chosen path, or nothing when the user
// cancelled or the file could not be written (the user is told).
std::optional<std::string> amcExportOffsetsAsk(UserPrompts& prompts, CZRMovie& movie, int first, int last,
                                               double scaleX, double scaleY);
