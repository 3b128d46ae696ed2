/*
 * Shows, for one video document, the velocity its current dimension gives and the flying-spot
 * value of the current frame, and lets that value be edited while Edit is checked. The value field
 * is read-only until then; finishing an edit writes the typed number to the current frame through
 * store. refresh is called from outside when the frame or the dimension changes. Between hiding
 * and showing, the window's position is kept in the settings.
 */
#include "gui/dynamic/FlyingSpotWindow.h"

#include "core/dynamic/CDidoRedDoc.h"
#include "core/settings/SettingsStore.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

FlyingSpotWindow::FlyingSpotWindow(CDidoRedDoc& doc, QWidget* parent)
    : QDialog(parent), doc_(doc), velocity_(new QLabel(this)), value_(new QLineEdit(this)),
      edit_(new QCheckBox("Edit", this)) {
    setObjectName("FlyingSpotWindow");
    setWindowTitle("Flying spot");
    setModal(false);
    auto* form = new QFormLayout(this);
    form->addRow("Velocity", velocity_);
    form->addRow("Flying spot", value_);
    form->addRow(edit_);
    // The validator limits what can be typed to numbers that parse as doubles.
    value_->setValidator(new QDoubleValidator(value_));
    value_->setReadOnly(true);
    connect(edit_, &QCheckBox::toggled, this, [this](bool on) { value_->setReadOnly(!on); });
    connect(value_, &QLineEdit::editingFinished, this, &FlyingSpotWindow::store);
    refresh();
}

void FlyingSpotWindow::refresh() {
    const CDim* dim = doc_.currentDimList().currentDim();
    // Without a current dimension the velocity reads "-"; otherwise it is shown with no decimals.
    velocity_->setText(dim ? QString::number(doc_.flyingSpotVelocity(*dim), 'f', 0) : QString("-"));
    // A focused field is left alone, so a refresh while the user types does not wipe the entry.
    if (!value_->hasFocus()) value_->setText(QString::number(doc_.flyingSpotValue(doc_.currentFrame())));
}

void FlyingSpotWindow::store() {
    // editingFinished also fires on focus loss outside edit mode; such events are ignored, and
    // text that does not parse leaves the frame's value unchanged.
    if (!edit_->isChecked()) return;
    bool ok = false;
    const double v = value_->text().toDouble(&ok);
    if (ok) doc_.setFlyingSpot(doc_.currentFrame(), v);
}

void FlyingSpotWindow::showEvent(QShowEvent* event) {
    const SettingsStore& s = settings();
    // Before any position was stored the window opens at 500, 100.
    move(s.getInt("fspotdlg", "left", 500), s.getInt("fspotdlg", "top", 100));
    QDialog::showEvent(event);
}

void FlyingSpotWindow::hideEvent(QHideEvent* event) {
    const SettingsStore& s = settings();
    s.setInt("fspotdlg", "left", pos().x());
    s.setInt("fspotdlg", "top", pos().y());
    QDialog::hideEvent(event);
}
