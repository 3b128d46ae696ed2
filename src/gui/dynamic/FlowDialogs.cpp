/*
 * Builds the modal dialogs of the flow commands on a form layout, each prefilled from the values
 * passed in and returning the edited values only when OK is pressed, an empty optional otherwise.
 * Two helpers carry the shared parts: numberBox makes a numeric box ranging from zero, and
 * runDialog adds the OK/Cancel row and runs the dialog. The dialogs and their fields get object
 * names. Nothing is stored here; the caller keeps what is returned.
 */
#include "gui/dynamic/FlowDialogs.h"
#include "gui/shell/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>

namespace {
// The range is set before the value, so a value above the spin box's small default maximum is not
// clamped; a value outside 0..max is clamped to it.
QDoubleSpinBox* numberBox(QWidget* parent, const char* name, double value, double max, int decimals = 3) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(decimals);
    box->setRange(0, max);
    box->setValue(value);
    return box;
}

// Buttons go in as the last row; true only when the dialog is accepted.
bool runDialog(QDialog& dialog, QFormLayout* form) {
    form->addRow(okCancelButtons(dialog));
    return dialog.exec() == QDialog::Accepted;
}
} // namespace

std::optional<FcfRecalculateValues> askFcfRecalculate(QWidget* parent, const FcfRecalculateValues& current) {
    QDialog dialog(parent);
    dialog.setObjectName("fcfRecalculate");
    dialog.setWindowTitle("Recalculate FCF");
    auto* form = new QFormLayout(&dialog);
    auto* threshold = numberBox(&dialog, "threshold", current.threshold, 1e9);
    auto* gain = numberBox(&dialog, "gain", current.gain, 1e6);
    // Raising the minimum keeps a zero gain from being entered; a current gain below 0.001 opens
    // as 0.001.
    gain->setMinimum(0.001);
    auto* automatic = new QCheckBox("Automatic threshold", &dialog);
    automatic->setObjectName("autoThreshold");
    automatic->setChecked(current.automatic);
    auto* mask = new QComboBox(&dialog);
    mask->setObjectName("mask");
    mask->addItems({"Use MASK threshold", "Use CONC threshold"});
    // Index 0 means MASK and index 1 CONC; the same mapping is read back when building the result.
    mask->setCurrentIndex(current.mask == FcfMaskChoice::Conc ? 1 : 0);
    form->addRow("Threshold", threshold);
    form->addRow("Gain", gain);
    form->addRow(automatic);
    form->addRow("Mask", mask);
    if (!runDialog(dialog, form)) return std::nullopt;
    return FcfRecalculateValues{threshold->value(), gain->value(), automatic->isChecked(),
                                mask->currentIndex() == 1 ? FcfMaskChoice::Conc : FcfMaskChoice::Mask};
}

std::optional<RmsSpeedSettings> askRmsSpeed(QWidget* parent, const RmsSpeedSettings& current) {
    QDialog dialog(parent);
    dialog.setObjectName("rmsSpeed");
    dialog.setWindowTitle("Speed by rms");
    auto* form = new QFormLayout(&dialog);
    // The rms threshold is limited to 0..255, unlike the FCF and FFT thresholds.
    auto* threshold = numberBox(&dialog, "threshold", current.threshold, 255);
    auto* gain = numberBox(&dialog, "gain", current.gain, 1e6);
    form->addRow("Threshold", threshold);
    form->addRow("Gain", gain);
    if (!runDialog(dialog, form)) return std::nullopt;
    return RmsSpeedSettings{threshold->value(), gain->value()};
}

std::optional<FftSpeedSettings> askFftSpeed(QWidget* parent, const FftSpeedSettings& current) {
    QDialog dialog(parent);
    dialog.setObjectName("fftSpeed");
    dialog.setWindowTitle("Flux, conc and speed");
    auto* form = new QFormLayout(&dialog);
    auto* points = new QComboBox(&dialog);
    points->setObjectName("nfftpts");
    // Each item's data holds its point count, read back with currentData().
    for (int n : {4, 16, 64, 256, 1024, 4096}) points->addItem(QString::number(n), n);
    // findData gives -1 for a stored count not in the list (say 100), so std::max falls back to
    // the first item, 4.
    points->setCurrentIndex(std::max(0, points->findData(current.nfftpts)));
    auto* threshold = numberBox(&dialog, "threshold", current.threshold, 1e9);
    auto* lf = new QSpinBox(&dialog);
    auto* hf = new QSpinBox(&dialog);
    lf->setObjectName("lfCutoff");
    hf->setObjectName("hfCutoff");
    // Both cutoffs range up to 4096, the largest point count offered.
    lf->setRange(0, 4096);
    hf->setRange(0, 4096);
    lf->setValue(current.lfCutoff);
    hf->setValue(current.hfCutoff);
    form->addRow("FFT points", points);
    form->addRow("Threshold", threshold);
    form->addRow("Low frequency cutoff", lf);
    form->addRow("High frequency cutoff", hf);
    if (!runDialog(dialog, form)) return std::nullopt;
    return FftSpeedSettings{points->currentData().toInt(), threshold->value(), lf->value(), hf->value()};
}
