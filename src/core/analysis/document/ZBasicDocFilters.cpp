// The filter commands of the image document: each filter function run in the
// document's command frame.

#include "core/analysis/document/ZBasicDoc.h"

#include <cmath>

// The copy taken before filtering goes to undo only if the filter succeeds, so a failed filter
// leaves undo and history untouched. Binning doubles both scales and rescales every list.
// Converting to grey leaves palette 0 in use.
bool ZBasicDoc::runFilter(FilterCommand command, const FilterParameters& parameters) {
    if (!image) return false;
    const ImageRect note = hasRoi() ? ImageRect{roi.left, roi.top, roi.right, roi.bottom} : ImageRect{};
    CZRimage before;
    before.copyFrom(*image);
    if (!applyFilter(*image, filterIgnoresRoi(command) ? ImageRect{} : frameRect(roi), command, parameters))
        return false;
    if (undoImage) undoImage->copyFrom(before);
    history += filterHistoryLine(command, parameters, note);
    if (command == FilterCommand::Bin) {
        xScale *= 2;
        yScale *= 2;
        for (CDimList& list : lists) list.ScaleAll(1, 2);
    } else if (command == FilterCommand::ConvertToGrey) {
        SetPalette(1);
        SetPalette(0);
    }
    pixelsChanged();
    return true;
}

// Prompts only when the run is interactive, and a cancelled window size ends the command.
// Parameters are stored after a successful run. Blur parameters are stored even if the filter
// fails, so the sigma text typed is kept.
bool ZBasicDoc::OnFilterCommand(int commandId, bool batch) {
    const FilterCommandInfo* info = findFilterCommand(commandId);
    if (!info || !image) return false;
    FilterParameters parameters = storedFilterParameters(info->command);
    if (!batch && !quiet) {
        switch (info->command) {
        case FilterCommand::LowPass:
        case FilterCommand::HighPass:
        case FilterCommand::SumModifiedLaplacian: {
            auto size = prompts().askNumber("Input", "window size", parameters.window);
            if (!size) return false;
            parameters.window = int(std::lround(*size));
            break;
        }
        case FilterCommand::Blur: {
            // The text stands whether the dialog was confirmed or not.
            parameters.sigmaText = prompts().askTextShown("Input", "sigma ", parameters.sigmaText);
            break;
        }
        default:
            break;
        }
    }
    const bool ran = runFilter(info->command, parameters);
    if (ran || info->command == FilterCommand::Blur) storeFilterParameters(info->command, parameters);
    return ran;
}
