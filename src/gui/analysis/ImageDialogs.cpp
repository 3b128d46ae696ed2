// Grid Settings, Notes, Processing, colour weighting, focus, capillary width method and Result.
#include "gui/analysis/ImageDialogs.h"

#include "core/dimensions/CapillaryWidth.h"

#include "core/acquisition/FocusMeasure.h"
#include "core/analysis/capillaries/ProcessingArgs.h"
#include "core/analysis/document/ZBasicDoc.h"
#include "core/analysis/filters/FocusMeasureSwitch.h"
#include "core/image/GreyConversion.h"
#include "core/settings/SettingsStore.h"
#include "gui/shell/DialogButtons.h"
#include "gui/shell/ShownText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Unpacks a colour with red in the lowest byte, green in the next and blue in the third; the top
// byte is ignored. For example, 0x00FF8040 gives red 64, green 128, blue 255.
QColor fromColorRef(int32_t c) {
    return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}
// Packs in the same byte order, so toColorRef(fromColorRef(c)) equals c whenever c's top byte is
// 0. Alpha is dropped.
int32_t toColorRef(const QColor& c) {
    return c.red() | c.green() << 8 | c.blue() << 16;
}

void paintSwatch(QPushButton* button, const QColor& colour) {
    QPixmap pm(16, 16);
    pm.fill(colour);
    button->setIcon(QIcon(pm));
}
} // namespace

// Nothing reaches the document until OK: style, file, colour and spacing are held by the widgets
// or by locals and passed together to setGrid. Radio ids 0 to 3 follow the order of names and are
// matched against doc.gridStyle.
bool runGridDialog(ZBasicDoc& doc, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName("GridSettings");
    dialog.setWindowTitle("Grid Settings");
    auto* layout = new QVBoxLayout(&dialog);
    auto* styleBox = new QGroupBox("Style", &dialog);
    auto* styleLayout = new QVBoxLayout(styleBox);
    auto* styles = new QButtonGroup(&dialog);
    const char* names[] = {"&lines", "&Points", "&Chalkley Grid", "&User"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(names[i], styleBox);
        styles->addButton(b, i);
        styleLayout->addWidget(b);
    }
    // A gridStyle outside 0..3 finds no button, so none is checked. checkedId() then stays -1, and
    // setGrid below gets style 0.
    if (auto* b = styles->button(doc.gridStyle)) b->setChecked(true);
    auto* fileRow = new QHBoxLayout;
    auto* file = new QLineEdit(QString::fromStdString(doc.userGridFile), styleBox);
    file->setObjectName("userFile");
    auto* browse = new QPushButton("...", styleBox);
    browse->setFixedWidth(32);
    fileRow->addWidget(file);
    fileRow->addWidget(browse);
    styleLayout->addLayout(fileRow);
    // Choosing a file also selects the User style (id 3). Cancelling the file dialog leaves both
    // the file and the style as they were.
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        QString chosen =
            QFileDialog::getOpenFileName(&dialog, "Grid picture", file->text(), "Windows Meta files (*.wmf)");
        if (!chosen.isEmpty()) {
            file->setText(chosen);
            styles->button(3)->setChecked(true);
        }
    });
    layout->addWidget(styleBox);

    // The colour button edits this local copy; it reaches the document only through setGrid on OK.
    QColor colour = fromColorRef(doc.gridColour);
    auto* colourButton = new QPushButton("&Colour...", &dialog);
    paintSwatch(colourButton, colour);
    QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&] {
        QColor chosen = QColorDialog::getColor(colour, &dialog, "Grid colour");
        if (chosen.isValid()) {
            colour = chosen;
            paintSwatch(colourButton, colour);
        }
    });
    layout->addWidget(colourButton);

    auto* spacingBox = new QGroupBox("Spacing", &dialog);
    auto* spacingLayout = new QHBoxLayout(spacingBox);
    auto* spacing = new QLineEdit(QString::number(doc.gridSpacing), spacingBox);
    spacing->setObjectName("spacing");
    spacing->setValidator(new QDoubleValidator(0.0, 1e6, 3, spacing));
    auto* units = new QButtonGroup(&dialog);
    auto* pixels = new QRadioButton("pixels", spacingBox);
    auto* user = new QRadioButton("User units", spacingBox);
    units->addButton(pixels, 0);
    units->addButton(user, 1);
    (doc.gridUnits ? user : pixels)->setChecked(true);
    spacingLayout->addWidget(spacing);
    spacingLayout->addWidget(pixels);
    spacingLayout->addWidget(user);
    layout->addWidget(spacingBox);
    layout->addWidget(okCancelButtons(dialog));
    if (dialog.exec() != QDialog::Accepted) return false;
    // Text that is not a positive number, such as "0", an empty field or NaN, keeps the document's
    // current spacing.
    double pitch = spacing->text().toDouble();
    if (!(pitch > 0)) pitch = doc.gridSpacing;
    // max turns the -1 of "no style checked" into 0. Units are written as 1 only when User units
    // is chosen, otherwise as 0.
    doc.setGrid(std::max(0, styles->checkedId()), units->checkedId() == 1 ? 1 : 0, pitch, toColorRef(colour),
                file->text().toStdString());
    return true;
}

bool runNotesDialog(ZBasicDoc& doc, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName("Notes");
    dialog.setWindowTitle("Notes");
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    auto* fileName = new QLineEdit(shownText(doc.imageFileName), &dialog);
    fileName->setObjectName("imageFile");
    form->addRow("Image file", fileName);
    // A capture time of 0 adds no row. Any other value is read as seconds since the epoch and
    // shown in local time.
    if (doc.captureTime)
        form->addRow(
            "Captured",
            new QLabel(QDateTime::fromSecsSinceEpoch(doc.captureTime).toString("ddd dd MMM yyyy hh:mm:ss"),
                       &dialog));
    std::vector<std::string> subject = doc.reportSubjectLines();
    auto* subjectName = new QLabel(shownText(doc.subjectName()), &dialog);
    subjectName->setObjectName("subjectName");
    form->addRow("Subject: ", subjectName);
    form->addRow("", new QLabel(QString("Exam:%1").arg(doc.examId), &dialog));
    // The first subject line is not listed here; each line from the second on gets its own label
    // under the exam row.
    for (size_t i = 1; i < subject.size(); ++i)
        form->addRow("", new QLabel(QString::fromStdString(subject[i]), &dialog));
    layout->addLayout(form);
    layout->addWidget(new QLabel("Processing history", &dialog));
    auto* history = new QPlainTextEdit(&dialog);
    history->setObjectName("history");
    history->setPlainText(shownText(doc.historyForEditing()));
    history->setMinimumSize(460, 200);
    layout->addWidget(history);
    layout->addWidget(okCancelButtons(dialog));
    if (dialog.exec() != QDialog::Accepted) return false;
    // A name left as it was shown keeps the bytes it had.
    const std::string name =
        fileName->text() == shownText(doc.imageFileName) ? doc.imageFileName : fileName->text().toStdString();
    // History and name go to the document together on OK; Cancel discards both.
    doc.setNotes(history->toPlainText().toStdString(), name);
    return true;
}

// Each Field points into the shared ProcessingArgs, and edits are pushed in the same order as
// fields, so edits[i] writes back through fields[i].value. On OK the values change in memory first
// and storeProcessingArgs then saves them; Cancel changes neither.
bool runProcessingDialog(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName("Processing");
    dialog.setWindowTitle("Processing");
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    ProcessingArgs& args = processingArgs();
    struct Field {
        const char* label;
        int* value;
    } fields[] = {{"uw1", &args.uw1}, {"uw2", &args.uw2},   {"w3", &args.w3},
                  {"w4", &args.w4},   {"umax", &args.umax}, {"umin", &args.umin}};
    std::vector<QLineEdit*> edits;
    for (const Field& f : fields) {
        auto* e = new QLineEdit(QString::number(*f.value), &dialog);
        e->setObjectName(f.label);
        e->setValidator(new QIntValidator(e));
        form->addRow(f.label, e);
        edits.push_back(e);
    }
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(dialog));
    if (dialog.exec() != QDialog::Accepted) return false;
    for (size_t i = 0; i < edits.size(); ++i) *fields[i].value = edits[i]->text().toInt();
    storeProcessingArgs();
    return true;
}

// Shows the shared RGB weights with three decimals, and the validator allows 0 to 10. All three
// are stored together through storeRgbWeights on OK.
bool runColourWeightingDialog(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName("RGBWeighting");
    dialog.setWindowTitle("RGB weighting");
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    RgbWeights& w = rgbWeights();
    auto edit = [&](double v, const char* name) {
        auto* e = new QLineEdit(QString::number(v, 'f', 3), &dialog);
        e->setObjectName(name);
        e->setValidator(new QDoubleValidator(0.0, 10.0, 4, e));
        return e;
    };
    QLineEdit* red = edit(w.red, "red");
    QLineEdit* green = edit(w.green, "green");
    QLineEdit* blue = edit(w.blue, "blue");
    form->addRow("Red", red);
    form->addRow("Green", green);
    form->addRow("Blue", blue);
    layout->addWidget(new QLabel("Weights of the colours when colour images are turned to grey", &dialog));
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(dialog));
    if (dialog.exec() != QDialog::Accepted) return false;
    storeRgbWeights({red->text().toDouble(), green->text().toDouble(), blue->text().toDouble()});
    return true;
}

// The enable flag and the FocusMeasure settings are stored separately. Methods form a bit mask: a
// box is ticked when its bit is set in measure.methods, and on OK the ticked bits are ORed back.
// The box size is a fraction shown as a percentage, so 0.25 appears as 25 and a typed 40 is saved
// as 0.4.
bool runFocusSettingsDialog(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName("FocusSettings");
    dialog.setWindowTitle("Focus measurement settings");
    auto* layout = new QVBoxLayout(&dialog);
    auto* enable = new QCheckBox("Show the focus measure of images", &dialog);
    enable->setObjectName("enable");
    enable->setChecked(storedFocusMeasureEnabled());
    layout->addWidget(enable);
    // The measure the focus check, the in-focus average and the focus pane use.
    FocusMeasure measure;
    measure.loadSettings();
    auto* methods = new QGroupBox("Measures (with several ticked, the lowest in the list counts)", &dialog);
    auto* methodLayout = new QVBoxLayout(methods);
    const std::pair<int, const char*> names[] = {{FocusMethod::Laplacian, "1: modified Laplacian"},
                                                 {FocusMethod::Gradient, "2: gradient energy"},
                                                 {FocusMethod::Variance, "4: normalised variance"}};
    std::vector<std::pair<int, QCheckBox*>> boxes;
    for (auto [bit, name] : names) {
        auto* box = new QCheckBox(name, methods);
        box->setObjectName(QString("method%1").arg(bit));
        box->setChecked(measure.methods & bit);
        methodLayout->addWidget(box);
        boxes.emplace_back(bit, box);
    }
    layout->addWidget(methods);
    auto* form = new QFormLayout;
    auto* threshold = new QLineEdit(QString::number(measure.threshold), &dialog);
    threshold->setObjectName("threshold");
    threshold->setValidator(new QIntValidator(0, 255, threshold));
    auto* box = new QLineEdit(QString::number(measure.box * 100), &dialog);
    box->setObjectName("box");
    box->setValidator(new QDoubleValidator(1, 100, 2, box));
    form->addRow("noise threshold", threshold);
    form->addRow("box %", box);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(dialog));
    if (dialog.exec() != QDialog::Accepted) return false;
    storeFocusMeasureEnabled(enable->isChecked());
    int bits = 0;
    for (auto [bit, check] : boxes)
        if (check->isChecked()) bits |= bit;
    // No measure ticked keeps the one there was.
    if (bits) measure.methods = bits;
    bool ok = false;
    // The threshold changes only when the text parses as an integer of at least 0. Otherwise the
    // loaded value is saved back unchanged.
    if (int t = threshold->text().toInt(&ok); ok && t >= 0) measure.threshold = t;
    // Only 0 < b <= 100 is taken; 0 or an entry that doesn't parse keeps the loaded box size.
    if (double b = box->text().toDouble(&ok); ok && b > 0 && b <= 100) measure.box = b / 100;
    measure.saveSettings();
    return true;
}

// The stored method is 1-based and the radio ids are 0-based, so a stored 2 checks "edge
// detection". Out-of-range values are clamped to the first or last button. On OK the id is turned
// back by adding 1, and no selection is saved as 1.
bool runCapillaryWidthMethodDialog(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName("CapillaryWidthMethod");
    dialog.setWindowTitle("Capillary Width Method");
    auto* layout = new QVBoxLayout(&dialog);
    auto* group = new QButtonGroup(&dialog);
    const char* names[] = {"threshold", "edge detection", "edge detection without contrast check"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(names[i], &dialog);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    CapillaryWidthSettings stored = readCapillaryWidthSettings();
    if (auto* b = group->button(std::clamp(stored.method - 1, 0, 2))) b->setChecked(true);
    auto* form = new QFormLayout;
    auto* rise = new QLineEdit(QString::number(stored.fraction), &dialog);
    // The validator allows 0 to 1 with three decimals; the text is saved as typed on OK.
    rise->setValidator(new QDoubleValidator(0.0, 1.0, 3, rise));
    form->addRow("point on rise", rise);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(dialog));
    if (dialog.exec() != QDialog::Accepted) return false;
    storeCapillaryWidthSettings({1 + std::max(0, group->checkedId()), rise->text().toDouble()});
    return true;
}

// result starts at -1, so closing the dialog without a button, by Escape or the window's close,
// reads as Reject. Accept returns width and Skip returns 0; each button sets its value before
// closing the dialog.
double runWidthResultDialog(double width, const std::string& text, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName("Result");
    dialog.setWindowTitle("Result");
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel("diameter = " + QString::fromStdString(text), &dialog);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    label->setFont(f);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* accept = buttons->addButton("&Accept", QDialogButtonBox::AcceptRole);
    QPushButton* reject = buttons->addButton("&Reject Value", QDialogButtonBox::RejectRole);
    QPushButton* skip = buttons->addButton("&Skip Use", QDialogButtonBox::ActionRole);
    double result = -1;
    QObject::connect(accept, &QPushButton::clicked, &dialog, [&] {
        result = width;
        dialog.accept();
    });
    QObject::connect(reject, &QPushButton::clicked, &dialog, [&] {
        result = -1;
        dialog.reject();
    });
    QObject::connect(skip, &QPushButton::clicked, &dialog, [&] {
        result = 0;
        dialog.accept();
    });
    layout->addWidget(buttons);
    // The return of exec() is not used because Skip also accepts. Only the value set by the
    // buttons tells the three outcomes apart.
    dialog.exec();
    return result;
}
