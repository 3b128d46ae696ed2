#pragma once
// The dialogs of the image commands, thin layers over the document's
// operations: each shows the document's values, and on OK hands the edited
// values to the document (or the settings store). Each returns true on OK.

#include "core/analysis/filters/FilterCommands.h"

#include <optional>
#include <string>

class QWidget;
class ZBasicDoc;
class CDim;

bool runCalibrateDialog(ZBasicDoc& doc, QWidget* parent);
bool runMagnificationDialog(ZBasicDoc& doc, QWidget* parent);
bool runUnitsDialog(ZBasicDoc& doc, QWidget* parent);
bool runGridDialog(ZBasicDoc& doc, QWidget* parent);
bool runNotesDialog(ZBasicDoc& doc, QWidget* parent);
bool runProcessingDialog(QWidget* parent);
bool runColourWeightingDialog(QWidget* parent);
bool runFocusSettingsDialog(QWidget* parent);
bool runCapillaryWidthMethodDialog(QWidget* parent);
// "Result": "diameter = " and the text; the width on Accept, -1 on Reject, 0 on Skip.
double runWidthResultDialog(double width, const std::string& text, QWidget* parent);

// Filters with their own dialogs; the pixels change only on OK (the
// brightness/contrast and threshold sliders preview on the image meanwhile).
bool runCustomFilterDialog(ZBasicDoc& doc, QWidget* parent);
// The same dialogs collecting values only (a video runs them over its frames);
// the preview shows on the document's image and is taken back.
std::optional<FilterParameters> askCustomFilter(ZBasicDoc& doc, QWidget* parent);
std::optional<FilterParameters> askBrightnessContrast(ZBasicDoc& doc, QWidget* parent);
std::optional<FilterParameters> askThreshold(ZBasicDoc& doc, QWidget* parent);
bool runBrightnessContrastDialog(ZBasicDoc& doc, QWidget* parent);
bool runThresholdDialog(ZBasicDoc& doc, QWidget* parent);
