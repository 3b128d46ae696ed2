/*
 * Ties each filter command to its command id and command-line name, its stored settings, its
 * history text and the image operation that carries it out. Lookups scan one static table built on
 * first use. Reading and writing settings use the same section and key names for each command.
 * applyFilter handles the whole-image commands first, then narrows the image to a child view of
 * the ROI before dispatching to the filter.
 */
#include "core/analysis/filters/FilterCommands.h"

#include "core/analysis/ImageCommands.h"
#include "core/analysis/filters/BoxFilter.h"
#include "core/analysis/filters/ContrastOps.h"
#include "core/analysis/filters/FocusMeasures.h"
#include "core/analysis/filters/GaussianBlur.h"
#include "core/analysis/filters/GreyBin.h"
#include "core/analysis/filters/RankFilters.h"
#include "core/image/CZRchildimage.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/NumberText.h"

#include <cstdio>

namespace {

// Settings keys of the nine custom kernel weights in weight index order, shared by the key list,
// the read and the write so all three agree.
const char* const CustomKeys[9] = {"custom0", "custom1", "custom2", "custom3", "custom4",
                                   "custom5", "custom6", "custom7", "custom8"};

// Formats into a 128-byte buffer, and snprintf cuts off anything longer; the patterns here with
// int arguments stay well under that.
std::string format(const char* pattern, auto... values) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

} // namespace

const std::vector<FilterCommandInfo>& filterCommands() {
    // A function-local static, built once on the first call, so the returned reference and the
    // entry pointers handed out by the lookups stay valid for the whole run.
    static const std::vector<FilterCommandInfo> table = {
        {FilterCommand::LowPass, ImageCmd::LowPass, "low"},
        {FilterCommand::HighPass, ImageCmd::HighPass, "high"},
        {FilterCommand::Blur, ImageCmd::Blur, "blur"},
        {FilterCommand::Laplacian, ImageCmd::Laplacian, "laplacian"},
        {FilterCommand::Custom, ImageCmd::CustomFilter, "custom"},
        {FilterCommand::ModifiedLaplacian, ImageCmd::ModifiedLaplacian, "ml"},
        {FilterCommand::SumModifiedLaplacian, ImageCmd::SumModifiedLaplacian, "sml"},
        {FilterCommand::L3, ImageCmd::L3, "l3"},
        {FilterCommand::U3, ImageCmd::U3, "u3"},
        {FilterCommand::Min3x3, ImageCmd::Min3x3, "min3x3"},
        {FilterCommand::MLULU, ImageCmd::Mlulu, "mlulu"},
        {FilterCommand::Negative, ImageCmd::Negative, "negative"},
        {FilterCommand::Equalise, ImageCmd::Equalise, "equalise"},
        {FilterCommand::BrightnessContrast, ImageCmd::BrightnessContrast, "gainoffset"},
        {FilterCommand::Threshold, ImageCmd::SimpleThreshold, "threshold"},
        {FilterCommand::ConvertToGrey, ImageCmd::ConvertToGrey, "grey"},
        {FilterCommand::Bin, ImageCmd::Bin, "bin"},
    };
    return table;
}

const FilterCommandInfo* findFilterCommand(std::string_view cliName) {
    // Linear search; the first matching entry wins, and nullptr means the name is unknown.
    for (const auto& info : filterCommands())
        if (cliName == info.cliName) return &info;
    return nullptr;
}

const FilterCommandInfo* findFilterCommand(int id) {
    // Matches the ImageCommands id held in the table, not the FilterCommand enumerator.
    for (const auto& info : filterCommands())
        if (id == info.id) return &info;
    return nullptr;
}

// These section and key pairs must match the ones used by storedFilterParameters and
// storeFilterParameters below.
std::vector<SettingsKey> filterSettingsRead(FilterCommand command) {
    switch (command) {
    case FilterCommand::LowPass:
        return {{"WINDOWSZ", "wlpf"}};
    case FilterCommand::HighPass:
        return {{"WINDOWSZ", "whpf"}};
    case FilterCommand::SumModifiedLaplacian:
        return {{"WINDOWSZ", "wsml"}};
    case FilterCommand::Blur:
        return {{"blur", "sigma"}};
    case FilterCommand::Threshold:
        return {{"settings", "simpleimagethreshold"}};
    // Nine weight keys in index order, then the factor, then the offset: eleven keys in all.
    case FilterCommand::Custom: {
        std::vector<SettingsKey> keys;
        for (const char* key : CustomKeys) keys.push_back({"ProcessingArgs", key});
        keys.push_back({"ProcessingArgs", "customfactor"});
        keys.push_back({"ProcessingArgs", "customoffset"});
        return keys;
    }
    default:
        return {};
    }
}

// Each command writes exactly the keys it reads, so the list is shared.
std::vector<SettingsKey> filterSettingsWritten(FilterCommand command) {
    // The window sizes, the sigma, the custom kernel and the threshold are
    // stored by their dialogs; the others have no settings.
    return filterSettingsRead(command);
}

FilterParameters storedFilterParameters(FilterCommand command) {
    FilterParameters p;
    const SettingsStore& s = settings();
    switch (command) {
    case FilterCommand::LowPass:
        // Each default applies when the key is missing: a window of 5 for the low pass and SML, 51
        // for the high pass, sigma "1.0" and threshold level 128.
        p.window = s.getInt("WINDOWSZ", "wlpf", 5);
        break;
    case FilterCommand::HighPass:
        p.window = s.getInt("WINDOWSZ", "whpf", 51);
        break;
    case FilterCommand::SumModifiedLaplacian:
        p.window = s.getInt("WINDOWSZ", "wsml", 5);
        break;
    case FilterCommand::Blur:
        // Sigma stays as text so the history can show it as typed; blurSigma parses it only when
        // the filter runs.
        p.sigmaText = s.getString("blur", "sigma", "1.0");
        break;
    case FilterCommand::Threshold:
        p.level = s.getInt("settings", "simpleimagethreshold", 128);
        break;
    case FilterCommand::Custom:
        // Missing custom keys give weights of 0, a factor of 1.0 and an offset of 0.
        for (int i = 0; i < 9; ++i) p.weights[size_t(i)] = s.getInt("ProcessingArgs", CustomKeys[i], 0);
        p.factor = s.getDouble("ProcessingArgs", "customfactor", 1.0);
        p.offset = s.getInt("ProcessingArgs", "customoffset", 0);
        break;
    default:
        break;
    }
    return p;
}

void storeFilterParameters(FilterCommand command, const FilterParameters& p) {
    // settings() is held as a const reference, yet the setters are called through it, so they are
    // const members of SettingsStore.
    const SettingsStore& s = settings();
    switch (command) {
    case FilterCommand::LowPass:
        s.setInt("WINDOWSZ", "wlpf", p.window);
        break;
    case FilterCommand::HighPass:
        s.setInt("WINDOWSZ", "whpf", p.window);
        break;
    case FilterCommand::SumModifiedLaplacian:
        s.setInt("WINDOWSZ", "wsml", p.window);
        break;
    case FilterCommand::Blur:
        s.setString("blur", "sigma", p.sigmaText);
        break;
    case FilterCommand::Threshold:
        s.setInt("settings", "simpleimagethreshold", p.level);
        break;
    case FilterCommand::Custom:
        for (int i = 0; i < 9; ++i) s.setInt("ProcessingArgs", CustomKeys[i], p.weights[size_t(i)]);
        s.setDouble("ProcessingArgs", "customfactor", p.factor);
        s.setInt("ProcessingArgs", "customoffset", p.offset);
        break;
    default:
        break;
    }
}

float blurSigma(const std::string& sigmaText) {
    // Text such as "2.5 px" gives 2.5, and text with no leading number gives 0. For 0,
    // makeGaussianKernel yields no kernel, so the blur leaves the region as it was.
    return float(leadingNumber(sigmaText));
}

std::string filterHistoryText(FilterCommand command, const FilterParameters& p) {
    switch (command) {
    case FilterCommand::LowPass:
        // A window of 7 reads "Low pass (7x7)". The value is shown as stored, before the std::abs
        // that applyFilter applies.
        return format("Low pass (%ix%i)", p.window, p.window);
    case FilterCommand::HighPass:
        return format("High pass (%ix%i)", p.window, p.window);
    case FilterCommand::Blur:
        return "blur sigma " + p.sigmaText;
    case FilterCommand::Laplacian:
        return "Laplacian";
    case FilterCommand::Custom:
        return "custom filter";
    case FilterCommand::ModifiedLaplacian:
        return "ML";
    case FilterCommand::SumModifiedLaplacian:
        return format("SML w=%i\r\n", p.window);
    case FilterCommand::L3:
        return "L3";
    case FilterCommand::U3:
        return "U3";
    case FilterCommand::Min3x3:
        return "min3x3";
    case FilterCommand::MLULU:
        return "MLULU";
    case FilterCommand::Negative:
        return "Invert";
    case FilterCommand::Equalise:
        return "Equalise";
    case FilterCommand::BrightnessContrast:
        // The history shows the constant c that GainOffset receives, not the brightness offset b
        // from which it was derived.
        return "(x" + fixedText(p.gain, 2, 5) + " + " + fixedText(p.constant, 1, 5) + ")";
    case FilterCommand::Threshold:
        return "simple threshold";
    case FilterCommand::ConvertToGrey:
        return "convert to grey\r\n";
    case FilterCommand::Bin:
        return "binned\r\n";
    }
    // Reached only for a value outside the enumerators; every named command returns above.
    return {};
}

bool filterIgnoresRoi(FilterCommand command) {
    // These two are applied to the whole image in applyFilter before any ROI child view is made.
    return command == FilterCommand::ConvertToGrey || command == FilterCommand::Bin;
}

std::string filterHistoryLine(FilterCommand command, const FilterParameters& parameters,
                              const ImageRect& roi) {
    std::string line = filterHistoryText(command, parameters);
    // The text is returned as it is; these commands' texts carry their own line end.
    if (filterIgnoresRoi(command)) return line;
    // An ROI from (10,20) to (110,80) appends " ROI (10,20)-(110,80).".
    if (!roi.isEmpty()) line += format(" ROI (%i,%i)-(%i,%i).", roi.left, roi.top, roi.right, roi.bottom);
    return line + "\r\n";
}

bool applyFilter(CZRimage& image, const ImageRect& roi, FilterCommand command, const FilterParameters& p) {
    // Without a pixel buffer nothing is changed and false is returned.
    if (!image.data) return false;
    // Both whole-image commands return the operation's own result, before any child view exists.
    if (command == FilterCommand::ConvertToGrey) return ConvertToGrey(image);
    // The image is passed as both source and target.
    if (command == FilterCommand::Bin) return Bin2(image, image);
    // Owns the ROI child view; it must live through the switch, because region points into it.
    std::unique_ptr<CZRchildimage> child;
    CZRimage* region = &image;
    if (!roi.isEmpty()) {
        child = image.childOf(roi.left, roi.top, roi.right, roi.bottom);
        region = child.get();
    }
    switch (command) {
    case FilterCommand::LowPass:
        // A negative stored window acts as its absolute size. For the high pass this also keeps
        // highPass in force, since BoxFilter treats a negative window as a low pass.
        BoxFilter(*region, false, std::abs(p.window));
        break;
    case FilterCommand::HighPass:
        BoxFilter(*region, true, std::abs(p.window));
        break;
    case FilterCommand::Blur:
        GaussianBlur(*region, blurSigma(p.sigmaText));
        break;
    case FilterCommand::Laplacian:
        Laplacian(*region);
        break;
    case FilterCommand::Custom:
        Convolve3x3(*region, p.weights, p.factor, p.offset);
        break;
    case FilterCommand::ModifiedLaplacian:
        ModifiedLaplacian(*region);
        break;
    case FilterCommand::SumModifiedLaplacian:
        // SumModifiedLaplacian takes the absolute window itself.
        SumModifiedLaplacian(*region, p.window);
        break;
    case FilterCommand::L3:
        LowerL3(*region);
        break;
    case FilterCommand::U3:
        UpperU3(*region);
        break;
    case FilterCommand::Min3x3:
        Min3x3(*region);
        break;
    case FilterCommand::MLULU:
        MLULU(*region);
        break;
    case FilterCommand::Negative:
        Invert(*region);
        break;
    case FilterCommand::Equalise:
        Stretch(*region);
        break;
    case FilterCommand::BrightnessContrast:
        GainOffset(*region, p.gain, p.constant);
        break;
    case FilterCommand::Threshold:
        Threshold(*region, p.level);
        break;
    // ConvertToGrey and Bin land here only in name, as both returned above.
    default:
        break;
    }
    // True for every command other than ConvertToGrey and Bin once the image has data.
    return true;
}
