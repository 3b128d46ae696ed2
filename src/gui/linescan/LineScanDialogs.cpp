/*
 * Builds a modal dialog with two group boxes side by side, holding spin boxes, check boxes and a
 * combo box, each set from a field of the document. Each control the helpers make also queues a
 * closure in apply that writes the control's value back to its field by reference. These closures
 * run only after the dialog is accepted, so Cancel leaves every field as it was. The widgets are
 * children of the stack dialog, so they are still alive when the closures run.
 */
#include "gui/linescan/LineScanDialogs.h"

#include "core/linescan/ZlineScanBaseDoc.h"
#include "gui/shell/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSpinBox>

#include <functional>
#include <vector>

bool askCbvParameters(QWidget* parent, ZlineScanBaseDoc& doc) {
    QDialog dialog(parent);
    dialog.setObjectName("cbvParameters");
    dialog.setWindowTitle("CBV calculation parameters");
    auto* columns = new QHBoxLayout(&dialog);
    auto* correlation = new QGroupBox("Correlation", &dialog);
    auto* scan = new QGroupBox("Line scan and Hough", &dialog);
    auto* left = new QFormLayout(correlation);
    auto* right = new QFormLayout(scan);
    columns->addWidget(correlation);
    columns->addWidget(scan);
    // Filled in the order the controls are made; each closure writes only its own field.
    std::vector<std::function<void()>> apply;

    // Decimals are set before the value, so the value is rounded to them: with 3 decimals, 0.12345
    // shows and is written back as 0.123. A field outside the range shows as the nearest bound,
    // and OK stores that bound.
    auto number = [&](QFormLayout* form, const char* name, const char* label, double& field, double low,
                      double high, int decimals) {
        auto* box = new QDoubleSpinBox(&dialog);
        box->setObjectName(name);
        box->setDecimals(decimals);
        box->setRange(low, high);
        box->setValue(field);
        form->addRow(label, box);
        apply.push_back([box, &field] { field = box->value(); });
    };
    auto integer = [&](QFormLayout* form, const char* name, const char* label, int32_t& field, int low,
                       int high) {
        auto* box = new QSpinBox(&dialog);
        box->setObjectName(name);
        box->setRange(low, high);
        // Clamped explicitly, so, for example, a gap of 0 shows as 1 and is saved as 1 on OK.
        box->setValue(std::clamp(int(field), low, high));
        form->addRow(label, box);
        apply.push_back([box, &field] { field = box->value(); });
    };
    auto flag = [&](QFormLayout* form, const char* name, const char* label, int32_t& field) {
        auto* box = new QCheckBox(label, &dialog);
        box->setObjectName(name);
        // Any nonzero value shows as checked; on OK only 0 or 1 is written back, so a stored 2
        // becomes 1.
        box->setChecked(field != 0);
        form->addRow(box);
        apply.push_back([box, &field] { field = box->isChecked() ? 1 : 0; });
    };

    number(left, "coeflimit", "Correlation coeficient lower acceptable limit", doc.coefLimit, 0, 1, 3);
    integer(left, "gap", "No. of linescan sample periods between correlations", doc.gap, 1, 600);
    integer(left, "noofpoints", "Points per two-line correlation", doc.noOfPoints, 2, 100000);
    integer(left, "filter", "No. of correlations to smooth", doc.filter, 1, 1000);
    flag(left, "hipass", "Enable linescan high pass filter", doc.hipass);
    number(left, "smoothing", "smoothing factor", doc.smoothing, 0, 1, 4);
    flag(left, "2D", "Use 2D correlation.", doc.twoD);
    flag(left, "zeropeak", "include zero velocity peaks", doc.zeroPeak);
    flag(left, "correl2velo", "Draw velocity lines from correlation peaks", doc.correlToVelo);
    integer(left, "correlpeakwindow", "Peak detection window (x sample points)", doc.correlPeakWindow, 0,
            10000);
    integer(left, "correlthreshold", "Correlation line threshold", doc.correlThreshold, 0, 1000);
    integer(left, "correltol", "Correlation line tolerance", doc.correlTol, 0, 1000);

    auto* method = new QComboBox(&dialog);
    method->setObjectName("cbvmethod");
    method->addItems({"Correlation of rows", "Two-line method"});
    // Any method other than TwoLine shows as the first item and is saved as Correlation on OK.
    method->setCurrentIndex(doc.cbvMethod == CbvMethod::TwoLine ? 1 : 0);
    right->addRow("Method", method);
    apply.push_back([method, &doc] {
        doc.cbvMethod = method->currentIndex() == 1 ? CbvMethod::TwoLine : CbvMethod::Correlation;
    });
    flag(right, "useinterlace", "Rows are video fields", doc.useInterlace);
    integer(right, "sampleperiod", "Frames per row", doc.samplePeriod, 1, 1000);
    flag(right, "subtracting", "Subtract the profile of two rows earlier", doc.subtracting);
    flag(right, "cbvON", "Compute velocities while sampling", doc.cbvOn);
    flag(right, "dohough", "Enable Hough calculation", doc.doHough);
    number(right, "houghdifthreshold", "Hough greylevel threshold (no. of Standard deviations)",
           doc.houghDifThreshold, 0, 100, 2);
    number(right, "houghmin", "minimum velocity", doc.houghMin, 0, 1e9, 2);
    integer(right, "houghthreshold", "Peak detection noise threshold (% of maximum)", doc.houghThreshold, 0,
            100);
    integer(right, "houghtol", "minimum peak height (% of maximum)", doc.houghTol, 0, 100);
    integer(right, "houghpeakwindow", "Hough peak window", doc.houghPeakWindow, 0, 1000);
    integer(right, "houghlowpass", "Hough low pass", doc.houghLowpass, 0, 1000);
    flag(right, "showcbvvcoef", "Chart average cbv versus correlation limit", doc.showCbvVCoef);
    flag(right, "showcbvcorrel", "Chart cbv versus correlation", doc.showCbvCorrel);

    right->addRow(okCancelButtons(dialog));
    // A rejected or closed dialog returns before any closure runs.
    if (dialog.exec() != QDialog::Accepted) return false;
    for (const auto& f : apply) f();
    return true;
}
