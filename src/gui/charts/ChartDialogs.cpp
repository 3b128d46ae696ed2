/*
 * Builds three modal form dialogs (trace properties, marker, and data exchange format), each
 * returning an edited copy of its input, or nothing on Cancel. Each dialog creates its fields from
 * the current values and lays them out in a QFormLayout. It then gives runDialog a read lambda
 * that parses the fields into a local result. runDialog adds OK and Cancel, keeps the dialog open
 * while read reports a problem, and tells whether it was accepted. Widgets are children of the
 * dialog on the stack, and the lambdas capture locals by reference, which stays valid because exec
 * returns before the function does.
 */
#include "gui/charts/ChartDialogs.h"

#include "gui/shell/ShownText.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

#include <functional>
#include <vector>

namespace {
// A number field; its text is read back with the C locale's point.
QLineEdit* numberField(QWidget* parent, const char* name, double value) {
    // Twelve significant digits in 'g' form: 0.1 shows as "0.1", and very small or large values
    // keep an exponent.
    auto* edit = new QLineEdit(QString::number(value, 'g', 12), parent);
    edit->setObjectName(name);
    return edit;
}

QLineEdit* textField(QWidget* parent, const char* name, const std::string& value) {
    auto* edit = new QLineEdit(shownText(value), parent);
    edit->setObjectName(name);
    return edit;
}

QSpinBox* integerBox(QWidget* parent, const char* name, int value, int low, int high) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

// Runs the dialog until OK gives values that `read` accepts (it names the first
// field it cannot read), or Cancel.
bool runDialog(QDialog& dialog, QFormLayout* form, const std::function<QString()>& read) {
    // The buttons become the form's last row, below every field the caller added.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    // OK doesn't close the dialog by itself: read runs first and only an empty answer accepts.
    // Otherwise a warning titled like the dialog shows the problem and the fields keep what was
    // typed, so the user can correct it. read is captured by copy, so the connection holds its own
    // copy.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, read] {
        const QString problem = read();
        if (problem.isEmpty())
            dialog.accept();
        else
            QMessageBox::warning(&dialog, dialog.windowTitle(), problem);
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // exec runs a local event loop; true only after a read that reported no problem.
    return dialog.exec() == QDialog::Accepted;
}

// Surrounding blanks are trimmed and an empty or non-numeric field fails; on failure value is left
// as it was.
bool readNumber(QLineEdit* edit, double& value) {
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (ok) value = v;
    return ok;
}

std::string storedText(const QLineEdit* edit) {
    return edit->text().toStdString();
}

QColor asQColor(uint32_t c) {
    // Red is in the low byte, green in the next and blue in the third: 0x336699 gives red 0x99,
    // green 0x66, blue 0x33. The top byte is ignored.
    return QColor(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255));
}

uint32_t asColourRef(const QColor& c) {
    // This is the inverse of asQColor, with the top byte left zero.
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}
} // namespace

std::optional<TraceProperties> askTraceProperties(QWidget* parent, const TraceProperties& current,
                                                  const std::string& samples) {
    QDialog dialog(parent);
    dialog.setObjectName("traceProperties");
    dialog.setWindowTitle("Trace Properties");
    auto* form = new QFormLayout(&dialog);
    auto* name = textField(&dialog, "name", current.name);
    auto* yUnits = textField(&dialog, "yUnits", current.yUnits);
    auto* xUnits = textField(&dialog, "xUnits", current.xUnits);
    auto* xStep = numberField(&dialog, "xStep", current.xStep);
    auto* yFactor = numberField(&dialog, "yFactor", current.yFactor);
    auto* yZero = numberField(&dialog, "yZero", current.yZero);
    auto* start = numberField(&dialog, "start", current.start);
    auto* dispYScale = numberField(&dialog, "dispYScale", current.dispYScale);
    auto* dispXScale = numberField(&dialog, "dispXScale", current.dispXScale);
    auto* yOffset = integerBox(&dialog, "dispYOffset", current.dispYOffset, -1000000, 1000000);
    auto* yGroup = integerBox(&dialog, "yGroup", current.yGroup, -1000, 1000);
    auto* points = new QCheckBox("points", &dialog);
    points->setObjectName("showPoints");
    points->setChecked(current.showPoints);
    auto* size = integerBox(&dialog, "pointSize", current.pointSize, 1, 100);
    // The colour is shared by reference between the button's lambdas and read; it reaches the
    // result only through a successful read.
    uint32_t colour = current.colour;
    auto* colourButton = new QPushButton("Colour...", &dialog);
    colourButton->setObjectName("colour");
    auto showColour = [colourButton, &colour] {
        // Shows the chosen colour as the button's background.
        colourButton->setStyleSheet(QString("background-color: %1").arg(asQColor(colour).name()));
    };
    showColour();
    QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&] {
        const QColor chosen = QColorDialog::getColor(asQColor(colour), &dialog, "Trace colour");
        // A cancelled colour dialog returns an invalid colour, so the old colour stays.
        if (chosen.isValid()) colour = asColourRef(chosen);
        showColour();
    });
    form->addRow("Name", name);
    form->addRow("Y units", yUnits);
    form->addRow("X units", xUnits);
    form->addRow("X units per data point", xStep);
    form->addRow("Y scaling factor", yFactor);
    form->addRow("Y zero adjust", yZero);
    form->addRow("start position", start);
    form->addRow("Y units/pixel", dispYScale);
    form->addRow("X units/pixel", dispXScale);
    form->addRow("Y offset (pixels)", yOffset);
    form->addRow("Y group", yGroup);
    // The checkbox serves as the row's label, with the point size box beside it.
    form->addRow(points, size);
    form->addRow("Colour", colourButton);
    form->addRow(new QLabel(QString::fromStdString(samples), &dialog));

    // The result is replaced only by a read that passes every check, so Cancel after a rejected OK
    // still returns nothing.
    TraceProperties result = current;
    auto read = [&]() -> QString {
        // Each attempt starts again from current, so nothing from a rejected attempt carries over.
        TraceProperties r = current;
        const std::pair<QLineEdit*, double*> numbers[] = {
            {xStep, &r.xStep}, {yFactor, &r.yFactor},       {yZero, &r.yZero},
            {start, &r.start}, {dispYScale, &r.dispYScale}, {dispXScale, &r.dispXScale}};
        // Fields are tried in table order, and the first that doesn't parse names itself by its
        // object name, for example "xStep".
        for (const auto& [edit, value] : numbers)
            if (!readNumber(edit, *value)) return "Please enter a number for " + edit->objectName() + ".";
        r.name = storedText(name), r.yUnits = storedText(yUnits), r.xUnits = storedText(xUnits);
        r.dispYOffset = yOffset->value(), r.yGroup = yGroup->value();
        r.showPoints = points->isChecked(), r.pointSize = size->value(), r.colour = colour;
        // Once every number parses, the trace's own check judges the whole set; any text it
        // returns is shown as the problem and the dialog stays open.
        if (std::string problem = r.check(); !problem.empty()) return QString::fromStdString(problem);
        result = r;
        return {};
    };
    if (!runDialog(dialog, form, read)) return std::nullopt;
    return result;
}

std::optional<CMarker> askMarker(QWidget* parent, const CMarker& current) {
    QDialog dialog(parent);
    dialog.setObjectName("editMarker");
    dialog.setWindowTitle("Edit Marker");
    auto* form = new QFormLayout(&dialog);
    auto* text = textField(&dialog, "text", current.text);
    auto* label = textField(&dialog, "label", current.label);
    auto* position = numberField(&dialog, "position", current.position);
    // Width, height and pole are limited to 0 to 32767.
    auto* width = integerBox(&dialog, "width", current.width, 0, 32767);
    auto* height = integerBox(&dialog, "height", current.height, 0, 32767);
    auto* pole = integerBox(&dialog, "pole", current.pole, 0, 32767);
    form->addRow("Text", text);
    form->addRow("Label", label);
    form->addRow("Position", position);
    form->addRow("width", width);
    form->addRow("height", height);
    form->addRow("pole", pole);
    // The dialog has no field for the kind, so read copies it from current.
    CMarker result;
    auto read = [&]() -> QString {
        double x = current.position;
        // Only the position can fail; x is used only after it has parsed.
        if (!readNumber(position, x)) return "Please enter a number for the position.";
        result.kind = current.kind;
        result.text = storedText(text), result.label = storedText(label), result.position = x;
        result.width = width->value(), result.height = height->value(), result.pole = pole->value();
        return {};
    };
    if (!runDialog(dialog, form, read)) return std::nullopt;
    return result;
}

std::optional<DataExchangeFormat> askExchangeFormat(QWidget* parent, const DataExchangeFormat& current) {
    QDialog dialog(parent);
    dialog.setObjectName("exchangeFormat");
    dialog.setWindowTitle("Data exchange format");
    auto* form = new QFormLayout(&dialog);
    // The starting index is clamped into the list, so an out-of-range stored value picks an end: a
    // format of 7 selects "General", and a negative value selects the first entry.
    auto combo = [&dialog](const char* name, const QStringList& items, int index) {
        auto* box = new QComboBox(&dialog);
        box->setObjectName(name);
        box->addItems(items);
        box->setCurrentIndex(std::clamp(index, 0, int(items.size()) - 1));
        return box;
    };
    auto check = [&dialog](const char* name, const char* text, bool on) {
        auto* box = new QCheckBox(text, &dialog);
        box->setObjectName(name);
        box->setChecked(on);
        return box;
    };
    // Index 0 is text and 1 is binary, which is stored directly as the binary value.
    auto* kind = combo("binary", {"Text", "Binary"}, current.binary ? 1 : 0);
    auto* format = combo("format", {"Scientific", "Fixed point", "General"}, current.format);
    auto* precision =
        integerBox(&dialog, "precision", current.precision, 0, DataExchangeFormat::MaxPrecision);
    auto* columns =
        combo("colDelimiters", {"Tab", "Comma", "Semicolon", "Blank", "None"}, current.colDelimiter);
    auto* rows =
        combo("rowDelimiters", {"CR LF", "CR", "LF", "Column delimiter", "None"}, current.rowDelimiter);
    auto* headers = check("headers", "Column headers", current.headers != 0);
    auto* swap = check("swapBytes", "Swap bytes (big-endian)", current.swapBytes != 0);
    auto* xScaled = check("xScaled", "x values in x units", current.xScaled != 0);
    auto* yScaled = check("yScaled", "y values in user units", current.yScaled != 0);
    auto* zScaled = combo("zScaled", {"Raw values", "User units", "Grey levels"}, current.zScaled);
    form->addRow("Samples as", kind);
    form->addRow("Text format", format);
    form->addRow("no. decimal points", precision);
    form->addRow("Column delimiter", columns);
    form->addRow("Row delimiter", rows);
    form->addRow(headers);
    form->addRow(swap);
    form->addRow(xScaled);
    form->addRow(yScaled);
    form->addRow("2-D values", zScaled);
    DataExchangeFormat result = current;
    auto read = [&]() -> QString {
        // Each combo's index is stored as the value, so an entry's position in its list is its
        // meaning.
        result.binary = kind->currentIndex();
        result.format = format->currentIndex();
        result.precision = precision->value();
        result.colDelimiter = columns->currentIndex();
        result.rowDelimiter = rows->currentIndex();
        // The flags are stored as 1 or 0.
        result.headers = headers->isChecked() ? 1 : 0;
        result.swapBytes = swap->isChecked() ? 1 : 0;
        result.xScaled = xScaled->isChecked() ? 1 : 0;
        result.yScaled = yScaled->isChecked() ? 1 : 0;
        result.zScaled = zScaled->currentIndex();
        // Nothing here can fail, so OK always closes this dialog.
        return {};
    };
    if (!runDialog(dialog, form, read)) return std::nullopt;
    return result;
}
