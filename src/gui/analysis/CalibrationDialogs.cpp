// Calibrate, Magnification and Units.
#include "core/analysis/document/MagTable.h"
#include "core/analysis/document/ZBasicDoc.h"
#include "gui/analysis/ImageDialogs.h"
#include "gui/shell/DialogButtons.h"
#include "gui/shell/ShownText.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Shows the value with a fixed number of decimals and accepts only numbers; the validator is
// parented to the edit, so it goes with it.
QLineEdit* numberEdit(QWidget* parent, const QString& name, double value, int decimals = 3) {
    auto* edit = new QLineEdit(QString::number(value, 'f', decimals), parent);
    edit->setObjectName(name);
    edit->setValidator(new QDoubleValidator(edit));
    return edit;
}
} // namespace

// Shows the measured lengths of the two dimension lines beside editable true lengths; only on OK
// does doc.calibrate receive them together with the name and the default flag, and a cancel
// changes nothing and returns false.
bool runCalibrateDialog(ZBasicDoc& doc, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName("Calibrate");
    dialog.setWindowTitle("Calibrate");
    auto* layout = new QVBoxLayout(&dialog);
    auto* intro = new QLabel("Create two dimension lines of known true length onto image.  Magnification "
                             "will be calibrated automatically.",
                             &dialog);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    const bool cal = doc.calibrated != 0;
    // With no calibration both axes are measured at scale 1.0 instead of the stored scales.
    const auto [nowX, nowY] = doc.calibrationLengths(cal ? doc.xScale : 1.0, cal ? doc.yScale : 1.0);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("<b>Measured now</b>", &dialog), 0, 1);
    grid->addWidget(new QLabel("<b>True length</b>", &dialog), 0, 2);
    grid->addWidget(new QLabel("x axis", &dialog), 1, 0);
    grid->addWidget(new QLabel("y axis", &dialog), 2, 0);
    const QString unit = shownText(doc.GetUnitName());
    grid->addWidget(new QLabel(QString::number(nowX, 'f', 2) + " " + unit, &dialog), 1, 1);
    grid->addWidget(new QLabel(QString::number(nowY, 'f', 2) + " " + unit, &dialog), 2, 1);
    // The true-length fields start at the measured values, so OK without edits passes the same
    // numbers back.
    QLineEdit* trueX = numberEdit(&dialog, "trueX", nowX, 2);
    QLineEdit* trueY = numberEdit(&dialog, "trueY", nowY, 2);
    grid->addWidget(trueX, 1, 2);
    grid->addWidget(trueY, 2, 2);
    layout->addLayout(grid);
    layout->addWidget(new QLabel("Enter name for this calibration result", &dialog));
    auto* name = new QLineEdit(shownText(doc.magName), &dialog);
    name->setObjectName("name");
    layout->addWidget(name);
    auto* makeDefault = new QCheckBox("&Set as default maginification for new images.", &dialog);
    makeDefault->setObjectName("makeDefault");
    layout->addWidget(makeDefault);
    layout->addWidget(okCancelButtons(dialog));
    if (dialog.exec() != QDialog::Accepted) return false;
    doc.calibrate(trueX->text().toDouble(), trueY->text().toDouble(), name->text().toStdString(),
                  makeDefault->isChecked());
    return true;
}

// Edits the document's scales and name and manages the shared magnification table; the table
// buttons call MagTable at once, so their changes remain even when the dialog is cancelled.
bool runMagnificationDialog(ZBasicDoc& doc, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName("Magnification");
    dialog.setWindowTitle("Magnification");
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    QLineEdit* x = numberEdit(&dialog, "xScale", doc.xScale, 4);
    QLineEdit* y = numberEdit(&dialog, "yScale", doc.yScale, 4);
    auto* name = new QLineEdit(shownText(doc.magName), &dialog);
    name->setObjectName("name");
    form->addRow("x scale", x);
    form->addRow("y scale", y);
    form->addRow("name", name);
    layout->addLayout(form);
    // date starts at the document's and is replaced when a table entry is selected;
    // SetMagnification receives it on OK.
    int32_t date = doc.magDate;

    QFont fixed("Monospace");
    fixed.setStyleHint(QFont::TypeWriter);
    auto* list = new QListWidget(&dialog);
    list->setObjectName("table");
    list->setFont(fixed);
    list->setMinimumWidth(620);
    auto* defaultLine = new QLabel(&dialog);
    defaultLine->setFont(fixed);
    // The buttons call refill after each change, so the list always shows the table as it now
    // stands.
    auto refill = [&] {
        list->clear();
        for (int i = 0; i < MagTableCount(); ++i) {
            Magnification m;
            if (MagTableGet(i, m)) list->addItem(shownText(MagTableLine(m)));
        }
        defaultLine->setText(QString::fromStdString(MagTableLine(MagDefaultGet({}))));
    };
    refill();
    layout->addWidget(list);
    auto* row = new QHBoxLayout;
    for (const char* text : {"Add to list", "Select", "Remove", "Set as default"}) {
        auto* b = new QPushButton(text, &dialog);
        row->addWidget(b);
        QString t = text;
        // The handler captures the dialog's locals by reference, which holds because exec runs
        // inside this function; t is copied because text is only the loop variable.
        QObject::connect(b, &QPushButton::clicked, &dialog, [&, t] {
            int index = list->currentRow();
            Magnification m;
            // Add needs no selection; every other button needs a selected row that MagTableGet can
            // still return.
            if (t == "Add to list") {
                // The entry keeps the date of the calibration being edited.
                MagTableAdd({x->text().toDouble(), y->text().toDouble(), name->text().toStdString(), date});
            } else if (index < 0 || !MagTableGet(index, m)) {
                return;
            } else if (t == "Select") {
                x->setText(QString::number(m.x, 'f', 4));
                y->setText(QString::number(m.y, 'f', 4));
                name->setText(QString::fromStdString(m.name));
                // Select only fills the fields; the document changes on OK.
                date = m.date;
            } else if (t == "Remove") {
                MagTableRemove(index);
            } else {
                // The remaining button, "Set as default", makes the selected entry the default.
                MagDefaultSet(m);
            }
            refill();
        });
    }
    layout->addLayout(row);
    layout->addWidget(new QLabel("Current default settings:", &dialog));
    layout->addWidget(defaultLine);
    layout->addWidget(okCancelButtons(dialog));
    if (dialog.exec() != QDialog::Accepted) return false;
    doc.SetMagnification(x->text().toDouble(), y->text().toDouble(), name->text().toStdString(), date, false,
                         false);
    return true;
}

bool runUnitsDialog(ZBasicDoc& doc, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName("Units");
    dialog.setWindowTitle("Units");
    auto* layout = new QVBoxLayout(&dialog);
    auto* pixels = new QRadioButton("&Pixels", &dialog);
    auto* user = new QRadioButton("User defined units", &dialog);
    pixels->setObjectName("pixels");
    user->setObjectName("user");
    (doc.calibrated ? user : pixels)->setChecked(true);
    auto* units = new QLineEdit(shownText(doc.userUnits), &dialog);
    units->setObjectName("userUnits");
    layout->addWidget(pixels);
    layout->addWidget(user);
    auto* form = new QFormLayout;
    form->addRow("user units", units);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(dialog));
    if (dialog.exec() != QDialog::Accepted) return false;
    // SetUnits gets whether user units were chosen and the typed name, which is passed even when
    // Pixels is chosen.
    doc.SetUnits(user->isChecked(), units->text().toStdString());
    return true;
}
