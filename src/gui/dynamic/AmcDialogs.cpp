/*
 * Builds and runs the modal movement-correction parameters dialog from an AmcSettings, and writes
 * the edited values back into it only when the user presses OK. Small helpers create each kind of
 * control with an object name matching the setting it edits: numbered radio groups, one-decimal
 * spin boxes, integer spin boxes and check boxes. The controls sit in group boxes on a grid. After
 * exec returns Accepted, every field is read back from its control, so Cancel leaves the settings
 * as they were.
 */
#include "gui/dynamic/AmcDialogs.h"
#include "gui/shell/DialogButtons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Radio buttons numbered 0.. in a group box of their own; the group tells the choice.
QButtonGroup* choices(QWidget* owner, QGroupBox* box, const char* name,
                      std::initializer_list<const char*> texts, int chosen) {
    // The group is parented to the dialog, not the box, so it lives as long as the dialog. Button
    // ids follow the order of `texts`, so the id read back later is an index into that list. For
    // example, `chosen` 2 checks the third button. A `chosen` that matches no id leaves every
    // button unchecked.
    auto* group = new QButtonGroup(owner);
    group->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    int id = 0;
    for (const char* text : texts) {
        auto* button = new QRadioButton(text, box);
        group->addButton(button, id);
        button->setChecked(id == chosen);
        layout->addWidget(button);
        ++id;
    }
    return group;
}

// The range is set before the value, so a stored value outside it is clamped. For example, a
// threshold of 300 shows as 255.
QDoubleSpinBox* number(QWidget* owner, const char* name, double value, double low, double high) {
    auto* box = new QDoubleSpinBox(owner);
    box->setObjectName(name);
    box->setDecimals(1);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

// The stored value is a double. A non-finite value becomes 0, and the rest are rounded half away
// from zero (12.5 becomes 13). The result is then clamped to the range set just before.
QSpinBox* whole(QWidget* owner, const char* name, double value, int low, int high) {
    auto* box = new QSpinBox(owner);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setValue(int(std::lround(std::isfinite(value) ? value : 0)));
    return box;
}

QCheckBox* flag(QWidget* owner, const char* name, const char* text, bool on) {
    auto* box = new QCheckBox(text, owner);
    box->setObjectName(name);
    box->setChecked(on);
    return box;
}
} // namespace

bool askAmcParameters(QWidget* parent, AmcSettings& s) {
    QDialog dialog(parent);
    dialog.setObjectName("AmcParameters");
    dialog.setWindowTitle("Movement correction Parameters");
    auto* grid = new QGridLayout(&dialog);

    auto* engineBox = new QGroupBox("Engine", &dialog);
    QButtonGroup* engine = choices(
        &dialog, engineBox, "newRgnOld",
        {"Fast method use whole image", "Fast method use AMC regions", "Original method"}, s.newRgnOld);
    auto* referenceBox = new QGroupBox("Reference image", &dialog);
    QButtonGroup* reference = choices(&dialog, referenceBox, "basemethod",
                                      {"Auto", "Previous image", "Always first image"}, s.basemethod);

    auto* fastBox = new QGroupBox("Fast methods", &dialog);
    auto* fast = new QFormLayout(fastBox);
    QDoubleSpinBox* threshold = number(&dialog, "threshold", s.threshold, 0, 255);
    QDoubleSpinBox* ref = number(&dialog, "ref", s.ref, 1, 100);
    QDoubleSpinBox* amclimit2 = number(&dialog, "amclimit2", s.amclimit2, 0, 100);
    // The long text wraps rather than widening the dialog.
    auto* thresholdText =
        new QLabel("Fast method rms error threshold.    Raise to allow poorer fit before failing.", &dialog);
    thresholdText->setWordWrap(true);
    fast->addRow(thresholdText, threshold);
    fast->addRow("Fast method reference window size as % of image", ref);
    fast->addRow("Fast method rebase limit as % of the margin", amclimit2);
    QCheckBox* autothreshold = flag(&dialog, "autothreshold", "Auto threshold", s.autothreshold);
    // `restart` is stored as an integer, and any nonzero value shows as checked.
    QCheckBox* restart = flag(&dialog, "restart", "Restart at threshold failure", s.restart != 0);
    fast->addRow(autothreshold);
    fast->addRow(restart);

    auto* blockBox = new QGroupBox("Original method", &dialog);
    auto* block = new QFormLayout(blockBox);
    // The original method's settings are whole numbers, each limited to the range given here.
    QSpinBox* window = whole(&dialog, "window", s.window, 1, 100);
    QSpinBox* range = whole(&dialog, "range", s.range, 1, 50);
    QSpinBox* limit = whole(&dialog, "limit", s.limit, 0, 100);
    QSpinBox* step = whole(&dialog, "step", s.step, 1, 256);
    QSpinBox* resolution = whole(&dialog, "resolution", s.resolution, 1, 64);
    QSpinBox* lowpass = whole(&dialog, "lowpass", s.lowpass, 0, 63);
    block->addRow("window (% of image)", window);
    block->addRow("range (% of image)", range);
    block->addRow("limit (% of range)", limit);
    block->addRow("step", step);
    block->addRow("resolution", resolution);
    block->addRow("lowpass", lowpass);
    auto* methodBox = new QGroupBox("Sampling", &dialog);
    QButtonGroup* method =
        choices(&dialog, methodBox, "method", {"Random points", "Grid of points", "Grid of lines"}, s.method);
    block->addRow(methodBox);

    QCheckBox* showProgress =
        flag(&dialog, "showProgress", "Show progress with whole image (slower)", s.showProgress);
    QDialogButtonBox* buttons = okCancelButtons(dialog);

    // The fast methods' settings beside the original method's.
    grid->addWidget(engineBox, 0, 0);
    grid->addWidget(referenceBox, 0, 1);
    grid->addWidget(fastBox, 1, 0);
    // The original method's box spans rows 1 and 2 of the right column. The progress check box
    // sits under the fast box in row 2, and the buttons span both columns in row 3.
    grid->addWidget(blockBox, 1, 1, 2, 1);
    grid->addWidget(showProgress, 2, 0, Qt::AlignTop);
    grid->addWidget(buttons, 3, 0, 1, 2);
    // Cancel or closing the dialog returns before any field of `s` is written.
    if (dialog.exec() != QDialog::Accepted) return false;

    // checkedId is -1 when no button is checked, which happens when the stored choice was outside
    // the list; max turns that into choice 0.
    s.newRgnOld = std::max(engine->checkedId(), 0);
    s.basemethod = std::max(reference->checkedId(), 0);
    s.method = std::max(method->checkedId(), 0);
    s.threshold = threshold->value();
    s.ref = ref->value();
    s.amclimit2 = amclimit2->value();
    s.autothreshold = autothreshold->isChecked();
    // Written back as exactly 1 or 0.
    s.restart = restart->isChecked() ? 1 : 0;
    s.window = window->value();
    s.range = range->value();
    s.limit = limit->value();
    s.step = step->value();
    s.resolution = resolution->value();
    s.lowpass = lowpass->value();
    s.showProgress = showProgress->isChecked();
    return true;
}
