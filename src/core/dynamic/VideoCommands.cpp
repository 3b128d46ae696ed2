/*
 * Holds the video view's command table and the order of the Video menu. A namespace-scope object
 * registers the table under "video", and videoCommands hands the same table out. The menu list
 * also names the shell's Play, steps, Loop and ExportAvi, which this table does not carry, and
 * uses 0 for each separator.
 */
#include "core/dynamic/VideoCommands.h"

namespace {
using enum CommandOwner;
using namespace VideoCmd;

// Each entry gives the command number and name, the menu text with & before the access key, two
// null fields, a flag set only on CalculateVelocities and CompressOutput, the status tip, and View
// as owner.
constexpr CommandInfo Table[] = {
    {FirstFrame, "FirstFrame", "&First image", nullptr, nullptr, false, "Go to the first image", View},
    {FasterStep, "FasterStep", "Play &faster", nullptr, nullptr, false,
     "Double the number of images each playback step moves", View},
    {SlowerStep, "SlowerStep", "Play &slower", nullptr, nullptr, false,
     "Halve the number of images each playback step moves", View},
    {Import, "Import", "&Import...", nullptr, nullptr, false, "Open a movie file in this video", View},
    {ImportAvi, "ImportAvi", "Import AVI...", nullptr, nullptr, false, "Open an AVI file in this video",
     View},
    {SelectImages, "SelectImages", "&Select images...", nullptr, nullptr, false,
     "Select the range of images the commands work on", View},
    {PlaybackSkip, "PlaybackSkip", "&Playback frame skip...", nullptr, nullptr, false,
     "Milliseconds between images in playback", View},
    {Properties, "Properties", "&Properties", nullptr, nullptr, false,
     "Movie file, frames per second and AVI rate", View},
    {CalculateVelocities, "CalculateVelocities", "Calculate &Velocities", nullptr, nullptr, true,
     "Calculate velocities", View},
    {CompressOutput, "CompressOutput", "compress video &output", nullptr, nullptr, true,
     "Processing and recording write AVI files instead of movie files", View},
    {Directories, "Directories", "&Directories...", nullptr, nullptr, false, "The temporary work folder",
     View},
    {SubtractTrace, "SubtractTrace", "&Subtract trace", nullptr, nullptr, false,
     "Each image minus the next one, plus 128", View},
    {SquareOfDifferences, "SquareOfDifferences", "S&quare of differences", nullptr, nullptr, false,
     "Each image: the square of its difference to the next one", View},
    {SquareToCurrent, "SquareToCurrent", "Square of &differences to current image", nullptr, nullptr, false,
     "Each image: the square of its difference to the image shown now", View},
    {DeleteNonselected, "DeleteNonselected", "&Delete nonselected images", nullptr, nullptr, false,
     "Keep only the selected images", View},
    {DeleteSelected, "DeleteSelected", "&Delete selected images", nullptr, nullptr, false,
     "Delete the selected images", View},
};
// Constructing this object registers the table under "video"; nothing else uses its name.
const CommandTableRegistration registration("video", Table);
} // namespace

std::span<const CommandInfo> videoCommands() {
    // The span refers to the static array, so it stays valid for the whole program.
    return Table;
}

const std::vector<int>& videoMenu() {
    // Built once, on the first call, and C++ makes that initialisation thread-safe. Zeros split
    // the menu into groups: playback; range, timing and properties; import and export; frame-pair
    // processing; deletion; then velocities, compression and folders.
    static const std::vector<int> menu = {Play,
                                          StepBack,
                                          StepForward,
                                          Loop,
                                          FirstFrame,
                                          FasterStep,
                                          SlowerStep,
                                          0,
                                          SelectImages,
                                          PlaybackSkip,
                                          Properties,
                                          0,
                                          Import,
                                          ImportAvi,
                                          ExportAvi,
                                          0,
                                          SubtractTrace,
                                          SquareOfDifferences,
                                          SquareToCurrent,
                                          0,
                                          DeleteNonselected,
                                          DeleteSelected,
                                          0,
                                          CalculateVelocities,
                                          CompressOutput,
                                          Directories};
    return menu;
}
