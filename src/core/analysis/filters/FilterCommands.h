#pragma once
// The filter commands of the image document, without their dialogs: each
// command's image operation with its parameters as arguments, its processing
// history text, and the settings keys it reads and writes.
//
// A document command runs:
//   undo copy;  applyFilter(image, roi, command, parameters);
//   history += filterHistoryLine(command, parameters, roi);
//   image changed, document modified, views updated.
// Parameters come from a dialog, or from storedFilterParameters() in batch use;
// storeFilterParameters() writes back what the command's dialog stores on OK.
// The document also does what lies outside the image: Bin doubles the scales
// and halves the dimensions; Convert to grey resets the palette.

#include "core/analysis/filters/Kernel3x3.h"
#include "core/image/CZRimage.h"
#include "core/image/ImageRect.h"

#include <string>
#include <string_view>
#include <vector>

enum class FilterCommand {
    LowPass,
    HighPass,
    Blur,
    Laplacian,
    Custom,
    ModifiedLaplacian,
    SumModifiedLaplacian,
    L3,
    U3,
    Min3x3,
    MLULU,
    Negative,
    Equalise,
    BrightnessContrast,
    Threshold,
    ConvertToGrey,
    Bin,
};

struct FilterCommandInfo {
    FilterCommand command;
    int id;              // its command in ImageCommands
    const char* cliName; // orvalis-cli filter OP
};

const std::vector<FilterCommandInfo>& filterCommands();
const FilterCommandInfo* findFilterCommand(std::string_view cliName);
const FilterCommandInfo* findFilterCommand(int id);

struct FilterParameters {
    int window = 5;                // low pass, high pass, sum modified Laplacian
    std::string sigmaText = "1.0"; // blur: the text as typed (the history shows it)
    Kernel3x3Weights weights{};    // custom
    double factor = 1.0;           // custom
    int32_t offset = 0;            // custom
    double gain = 1.0;             // brightness/contrast: g
    double constant = 0.0;         // brightness/contrast: c = (1 - g) * mean + b
    int level = 128;               // simple threshold
};

struct SettingsKey {
    const char* section;
    const char* key;
    bool operator==(const SettingsKey& o) const {
        return std::string_view(section) == o.section && std::string_view(key) == o.key;
    }
};
// Keys the command reads for its defaults, and those it stores when it runs.
std::vector<SettingsKey> filterSettingsRead(FilterCommand command);
std::vector<SettingsKey> filterSettingsWritten(FilterCommand command);

FilterParameters storedFilterParameters(FilterCommand command);
void storeFilterParameters(FilterCommand command, const FilterParameters& parameters);

// The sigma a blur text stands for: its leading decimal number, 0 when none.
float blurSigma(const std::string& sigmaText);

// The history text of a command, and the whole line the frame appends: the
// text, the ROI note " ROI (l,t)-(r,b)." when an ROI exists, and "\r\n".
// Convert to grey and Bin end their own line and take no ROI note.
std::string filterHistoryText(FilterCommand command, const FilterParameters& parameters);
std::string filterHistoryLine(FilterCommand command, const FilterParameters& parameters,
                              const ImageRect& roi);

// Whether the command works on the whole image whatever the ROI.
bool filterIgnoresRoi(FilterCommand command);

// The image operation on the ROI (frame coordinates; empty = whole image) as a
// child view, or on the whole image. False when the command does not apply:
// no pixels, Convert to grey on an image that holds no mosaic.
bool applyFilter(CZRimage& image, const ImageRect& roi, FilterCommand command,
                 const FilterParameters& parameters);
