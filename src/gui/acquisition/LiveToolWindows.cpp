/*
 * Builds the live view's floating, non-modal tool windows, which remember their position in a
 * settings section and wire their sliders and boxes straight to the frame grabber's setters and
 * the shared brightness controller. Each window polls on a 250 ms timer so that changes made by
 * the auto-brightness loop show in the controls, and signal blockers keep those polled writes from
 * being sent back to the grabber. AutoBrightnessWindow writes its parameters into the controller
 * only when Apply is pressed.
 */
#include "gui/acquisition/LiveToolWindows.h"

#include "core/acquisition/BrightnessController.h"
#include "core/acquisition/FrameGrabber.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

LiveToolWindow::LiveToolWindow(QWidget* parent, const char* section, int left, int top, const QString& title)
    : QDialog(parent, Qt::Tool), section_(section) {
    setWindowTitle(title);
    setModal(false);
    // A saved position wins; the given left and top are used only when the section holds none.
    move(settings().getInt(section, "left", left), settings().getInt(section, "top", top));
}

void LiveToolWindow::writePosition() const {
    settings().setInt(section_, "left", x());
    settings().setInt(section_, "top", y());
    // Visibility is stored as 1 or 0 next to the position.
    settings().setInt(section_, "show", isVisible() ? 1 : 0);
}

FlashControls::FlashControls(QWidget* parent) : QWidget(parent) {
    const int range = settings().getInt("fgip", "flashrange", 5000);
    logPrintf("fgip flashrange=%i us\n", range);
    slider_ = new QSlider(Qt::Vertical, this);
    slider_->setRange(0, range);
    // A page is a tenth of the range but at least 1: the default 5000 gives 500, and a range of 5
    // gives 1.
    slider_->setPageStep(std::max(1, range / 10));
    slider_->setMinimumHeight(200);
    auto_ = new QCheckBox("Auto", this);
    value_ = new QLabel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(value_, 0, Qt::AlignHCenter);
    layout->addWidget(slider_, 1, Qt::AlignHCenter);
    layout->addWidget(auto_);
    connect(slider_, &QSlider::valueChanged, this, [this](int us) {
        value_->setText(QString::asprintf("%i", us));
        // A value equal to the grabber's current flash is not sent again, so only real changes
        // reach the grabber and the brightness controller.
        if (us == fgCurrentFlash()) return;
        fgSetFlash(us, true);
        brightnessController().setFlash(us);
    });
    connect(auto_, &QCheckBox::toggled, this, [](bool on) { brightnessController().on = on; });
    refresh();
}

void FlashControls::refresh() {
    // Signals are blocked so that the polled flash, which the auto loop may have moved, is shown
    // without passing back through the valueChanged handler.
    const QSignalBlocker block(slider_);
    slider_->setValue(fgCurrentFlash());
    value_->setText(QString::asprintf("%i", fgCurrentFlash()));
    const QSignalBlocker blockAuto(auto_);
    auto_->setChecked(brightnessController().on);
}

VideoControlsWindow::VideoControlsWindow(QWidget* parent)
    : LiveToolWindow(parent, "fgip", 500, 100, "Video") {
    auto* grid = new QGridLayout(this);
    flash_ = new FlashControls(this);
    grid->addWidget(new QLabel("flash", this), 0, 0, Qt::AlignHCenter);
    grid->addWidget(flash_, 1, 0);
    const FgSettings& fs = fgSettings();
    white_ = addLevel(grid, 1, "white", 1000, 100, fs.whiteLevel);
    black_ = addLevel(grid, 2, "black", 1000, 100, fs.blackLevel);
    red_ = addLevel(grid, 3, "red", 100, 10, fs.redLevel);
    green_ = addLevel(grid, 4, "green", 100, 10, fs.greenLevel);
    blue_ = addLevel(grid, 5, "blue", 100, 10, fs.blueLevel);
    QSlider* lut = addLevel(grid, 6, "LUT", 32, 4, 0);
    lut->setEnabled(false); // these cameras have no lookup table
    connect(white_, &QSlider::valueChanged, this, [](int v) { fgSetWhiteLevel(v); });
    connect(black_, &QSlider::valueChanged, this, [](int v) { fgSetBlackLevel(v); });
    // The three colour sliders are always sent together, each change carrying the current red,
    // green and blue values.
    auto colours = [this] { fgSetColourLevels(red_->value(), green_->value(), blue_->value()); };
    for (QSlider* s : {red_, green_, blue_}) connect(s, &QSlider::valueChanged, this, colours);

    auto* bottom = new QHBoxLayout;
    auto* gain = new QComboBox(this);
    gain->addItem(QString::asprintf("x%4.2f", 1.0));
    // Only a single gain of x1.00 is offered, at index 0.
    gain->setCurrentIndex(0);
    connect(gain, &QComboBox::currentIndexChanged, this, [](int i) { fgSetGain(i); });
    auto* lutBox = new QCheckBox("LUT", this);
    lutBox->setEnabled(false);
    fps_ = new QLineEdit(QString::number(fs.fps), this);
    fps_->setReadOnly(true);
    auto* fpsButton = new QPushButton("fps", this);
    connect(fpsButton, &QPushButton::clicked, this, [this] {
        // The rate comes from the miravel settings section, 30 by default, and goes to the
        // brightness controller as well as to the read-only box.
        const double fps = settings().getDouble("miravel", "fps", 30.0);
        fps_->setText(QString::number(fps));
        brightnessController().setFrameRate(fps);
    });
    bottom->addWidget(gain);
    bottom->addWidget(lutBox);
    bottom->addWidget(fps_);
    bottom->addWidget(fpsButton);
    grid->addLayout(bottom, 3, 0, 1, 7);
    refresh_.setInterval(250);
    // The timer refreshes only the flash controls; the level sliders are never read back from the
    // grabber.
    connect(&refresh_, &QTimer::timeout, flash_, &FlashControls::refresh);
    refresh_.start();
}

QSlider* VideoControlsWindow::addLevel(QGridLayout* grid, int column, const QString& name, int max, int page,
                                       int value) {
    auto* slider = new QSlider(Qt::Vertical, this);
    slider->setRange(0, max);
    slider->setPageStep(page);
    // A stored level outside 0..max is clamped before it is shown, and the label below starts from
    // the clamped value.
    slider->setValue(std::clamp(value, 0, max));
    auto* label = new QLabel(QString::asprintf("%i", slider->value()), this);
    connect(slider, &QSlider::valueChanged, label,
            [label](int v) { label->setText(QString::asprintf("%i", v)); });
    grid->addWidget(new QLabel(name, this), 0, column, Qt::AlignHCenter);
    grid->addWidget(slider, 1, column, Qt::AlignHCenter);
    grid->addWidget(label, 2, column, Qt::AlignHCenter);
    return slider;
}

BrightnessWindow::BrightnessWindow(QWidget* parent)
    : LiveToolWindow(parent, "fgip1", 400, 100, "Brightness") {
    flash_ = new FlashControls(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(flash_);
    refresh_.setInterval(250);
    connect(&refresh_, &QTimer::timeout, flash_, &FlashControls::refresh);
    refresh_.start();
}

AutoBrightnessWindow::AutoBrightnessWindow(QWidget* parent)
    : LiveToolWindow(parent, "flashcontroldlg", 570, 100, "Auto Brightness") {
    auto spin = [this](int lo, int hi) {
        auto* s = new QSpinBox(this);
        s->setRange(lo, hi);
        return s;
    };
    auto real = [this](double lo, double hi) {
        auto* s = new QDoubleSpinBox(this);
        s->setRange(lo, hi);
        s->setDecimals(2);
        return s;
    };
    target_ = spin(0, 255);
    goodErr_ = spin(0, 255);
    noTissue_ = spin(0, 255);
    min_ = spin(0, 1000000);
    max_ = spin(0, 1000000);
    rc_ = real(0.01, 1000);
    gain_ = real(0, 10000);
    lines_ = spin(2, 100);
    auto* form = new QFormLayout(this);
    form->addRow("Target peak brightness", target_);
    form->addRow("good error range", goodErr_);
    form->addRow("no tissue brightness", noTissue_);
    form->addRow("min (usec)", min_);
    form->addRow("max (usec)", max_);
    form->addRow("control RC", rc_);
    form->addRow("gain", gain_);
    form->addRow("measurement lines", lines_);
    brightness_ = new QLabel(this);
    lastGood_ = new QLabel(this);
    flash_ = new QLabel(this);
    form->addRow(brightness_);
    form->addRow(lastGood_);
    form->addRow(flash_);
    auto* applyButton = new QPushButton("Apply", this);
    connect(applyButton, &QPushButton::clicked, this, &AutoBrightnessWindow::apply);
    form->addRow(applyButton);
    fill();
    refresh_.setInterval(250);
    connect(&refresh_, &QTimer::timeout, this, [this] {
        const BrightnessController& c = brightnessController();
        brightness_->setText(QString::asprintf("brightness=%i", c.brightness));
        lastGood_->setText(QString::asprintf("lastgood=%i", c.lastGood));
        flash_->setText(QString::asprintf("flash=%i", c.flash));
        // max_ is overwritten only when the controller's flashMax moves away from the value last
        // shown, so any unapplied edit in that box otherwise survives the 250 ms poll.
        if (c.flashMax != shownMax_) {
            max_->setValue(c.flashMax);
            shownMax_ = c.flashMax;
        }
    });
    refresh_.start();
}

// Copies the controller's parameters into the boxes and records flashMax as shown, so the next
// poll does not rewrite it at once.
void AutoBrightnessWindow::fill() {
    const BrightnessController& c = brightnessController();
    target_->setValue(c.target);
    goodErr_->setValue(c.goodErr);
    noTissue_->setValue(c.noTissue);
    min_->setValue(c.flashMin);
    max_->setValue(c.flashMax);
    shownMax_ = c.flashMax;
    rc_->setValue(c.rc);
    gain_->setValue(c.gain);
    lines_->setValue(int(c.lines));
}

void AutoBrightnessWindow::apply() {
    BrightnessController& c = brightnessController();
    c.target = target_->value();
    c.goodErr = goodErr_->value();
    c.noTissue = noTissue_->value();
    c.flashMin = min_->value();
    c.flashMax = max_->value();
    c.rc = rc_->value();
    c.gain = gain_->value();
    c.lines = lines_->value();
    // The loop coefficient follows the new time constant; the flash stays where it is.
    const double fps = fgSettings().fps;
    // At 30 fps with rc 1, alpha is 1 - exp(-1/30) ≈ 0.033; a zero frame rate or rc gives 0.
    c.alpha = fps > 0 && c.rc > 0 ? 1.0 - std::exp(-1.0 / (fps * c.rc)) : 0.0;
}

// Joins the three polled labels with spaces, as they stood at the last refresh.
QString AutoBrightnessWindow::readings() const {
    return brightness_->text() + " " + lastGood_->text() + " " + flash_->text();
}
