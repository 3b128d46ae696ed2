/*
 * Builds each acquisition dialog as a modal form on a heap QDialog held by a unique_ptr, then
 * reads its widgets back into an optional that is empty when the user cancels. makeDialog creates
 * the dialog and its form, the caller adds widgets as rows, and runDialog appends OK/Cancel last
 * and runs exec. In the Image Sequence dialog, sequenceTexts keeps frame count, duration and size
 * texts in step, and signal blockers stop the frames and duration boxes from feeding each other in
 * a loop.
 */
#include "gui/acquisition/AcquisitionDialogs.h"

#include "core/acquisition/Recording.h"
#include "core/shell/UserPrompts.h"
#include "gui/shell/DialogButtons.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>

namespace {
QSpinBox* intBox(QWidget* parent, const char* name, int value, int min, int max) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    // The range is set before the value, because a value outside QSpinBox's default 0..99 range
    // would otherwise be clamped.
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

QDialog* makeDialog(QWidget* parent, const char* name, const QString& title, QFormLayout*& form) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    // The layout is handed back through `form` because every caller adds its own rows to it; the
    // dialog owns the layout.
    form = new QFormLayout(dialog);
    return dialog;
}

bool runDialog(QDialog& dialog, QFormLayout* form) {
    // The buttons are added after the caller's rows so they sit at the bottom; exec blocks until
    // OK or Cancel.
    form->addRow(okCancelButtons(dialog));
    return dialog.exec() == QDialog::Accepted;
}
} // namespace

std::optional<TimerValues> askTimer(QWidget* parent, const TimerValues& current) {
    QFormLayout* form = nullptr;
    std::unique_ptr<QDialog> dialog(makeDialog(parent, "timerDialog", "Timer", form));
    auto* images = intBox(dialog.get(), "timerN", current.images, 0, 100000);
    auto* seconds = intBox(dialog.get(), "timerint", current.seconds, 1, 86400);
    form->addRow("Number of images:", images);
    form->addRow("Seconds between images:", seconds);
    // On Cancel nothing is read; the widgets die with the dialog, so their values are taken before
    // it goes out of scope.
    if (!runDialog(*dialog, form)) return std::nullopt;
    return TimerValues{images->value(), seconds->value()};
}

std::optional<int> askFrameSkip(QWidget* parent, int current) {
    QFormLayout* form = nullptr;
    std::unique_ptr<QDialog> dialog(makeDialog(parent, "frameSkipDialog", "Frame skip", form));
    auto* skip = intBox(dialog.get(), "frameSkip", current, 0, 10000);
    form->addRow("Frames to skip between measurements:", skip);
    if (!runDialog(*dialog, form)) return std::nullopt;
    return skip->value();
}

std::optional<int> askCameraType(QWidget* parent, int current) {
    QFormLayout* form = nullptr;
    std::unique_ptr<QDialog> dialog(makeDialog(parent, "selectCameraDialog", "Select camera", form));
    auto* colour = new QRadioButton("Colour camera", dialog.get());
    auto* mono = new QRadioButton("Monochrome camera", dialog.get());
    colour->setObjectName("colourCamera");
    mono->setObjectName("monochromeCamera");
    (current == 12 ? colour : mono)->setChecked(true);
    form->addRow(colour);
    form->addRow(mono);
    if (!runDialog(*dialog, form)) return std::nullopt;
    return colour->isChecked() ? 12 : 11;
}

std::optional<ZBasicfgDoc::GrabSize> askGrabSize(QWidget* parent, const ZBasicfgDoc::GrabSize& current,
                                                 double scaleX, double scaleY, const std::string& units) {
    QFormLayout* form = nullptr;
    std::unique_ptr<QDialog> dialog(makeDialog(parent, "grabSizeDialog", "Set grab image size", form));
    auto* full = new QCheckBox("Grab the full frame", dialog.get());
    full->setObjectName("grabfullsize");
    full->setChecked(current.fullSize);
    auto* fixed = new QCheckBox("Keep the pixel size fixed", dialog.get());
    fixed->setObjectName("grabfixedpixelsz");
    fixed->setChecked(current.fixedPixelSize);
    auto* width = intBox(dialog.get(), "usergrabwidth", current.width, 1, FgFrameWidth);
    auto* height = intBox(dialog.get(), "usergrabHeight", current.height, 1, FgFrameHeight);
    auto* calibrated = new QLabel(dialog.get());
    calibrated->setObjectName("calibratedSize");
    // The captured pointers are the dialog's children, and every connection uses the dialog as its
    // context, so the lambda cannot run after they are gone. With the pixel size fixed, width 640
    // and scaleX 0.5 show as 320.0 in the given units.
    auto showSize = [=] {
        calibrated->setText(fixed->isChecked() ? QString("%1 x %2 %3")
                                                     .arg(width->value() * scaleX, 0, 'f', 1)
                                                     .arg(height->value() * scaleY, 0, 'f', 1)
                                                     .arg(QString::fromStdString(units))
                                               : QString());
        // Full frame only disables the width and height boxes; their values are still returned.
        width->setEnabled(!full->isChecked());
        height->setEnabled(!full->isChecked());
    };
    for (QSpinBox* box : {width, height})
        QObject::connect(box, &QSpinBox::valueChanged, dialog.get(), showSize);
    for (QCheckBox* box : {full, fixed}) QObject::connect(box, &QCheckBox::toggled, dialog.get(), showSize);
    // Run once so that the label and the enabled states match the initial values before any signal
    // fires.
    showSize();
    form->addRow(full);
    form->addRow("Width (pixels):", width);
    form->addRow("Height (pixels):", height);
    form->addRow(fixed);
    form->addRow("Size:", calibrated);
    if (!runDialog(*dialog, form)) return std::nullopt;
    return ZBasicfgDoc::GrabSize{width->value(), height->value(), fixed->isChecked(), full->isChecked()};
}

bool askVideoInput(QWidget* parent, int channel) {
    QFormLayout* form = nullptr;
    std::unique_ptr<QDialog> dialog(makeDialog(parent, "videoInputDialog", "Video Input", form));
    auto* note = new QLabel("not supported", dialog.get());
    note->setObjectName("videoInputNote");
    form->addRow(note);
    form->addRow("Channel:", new QLabel(QString::number(channel), dialog.get()));
    // Nothing is collected; the result only tells OK from Cancel.
    return runDialog(*dialog, form);
}

std::optional<int> askPixelClock(QWidget* parent, const FgCapabilities& caps, int current) {
    QFormLayout* form = nullptr;
    std::unique_ptr<QDialog> dialog(makeDialog(parent, "pixelClockDialog", "Set pixel clock", form));
    auto* range = new QLabel(QString::asprintf("min clk = %i MHz\nmax clk = %i MHz\ninc = %i MHz",
                                               caps.pixelClockMin, caps.pixelClockMax, caps.pixelClockStep),
                             dialog.get());
    auto* text = new QLabel(
        "Set Pixel Clock (MHz)\n\nUse a lower value if the computer cannot handle the USB data, or with "
        "problematic Intel USB3 controllers.  A lower pixel clock will also mean a lower maximum frame rate. "
        " "
        "Alternatively use half resolution, or a reduced grab image size to increase frame rate.\n",
        dialog.get());
    text->setWordWrap(true);
    text->setMinimumWidth(360);
    auto* clock = intBox(dialog.get(), "pixelClock", current, caps.pixelClockMin, caps.pixelClockMax);
    // The step is held to at least 1 whatever the capabilities report, while the range comes
    // straight from them.
    clock->setSingleStep(std::max(1, caps.pixelClockStep));
    form->addRow(range);
    form->addRow(text);
    form->addRow("Pixel clock (MHz):", clock);
    if (!runDialog(*dialog, form)) return std::nullopt;
    return clock->value();
}

SequenceTexts sequenceTexts(int frames, int skip, const ImageRect& rect, int fps, int bytesPerPixel) {
    const double seconds = sequenceSeconds(frames, skip, fps);
    // A colour recording keeps three bytes of every pixel.
    const double kbytes = double(rect.width()) * rect.height() * bytesPerPixel * frames / 1024.0;
    SequenceTexts t;
    // The seconds are rounded to the nearest whole, so 12.5 gives 13 and 12.4 gives 12.
    t.duration = QString::number(int(std::floor(seconds + 0.5)));
    t.source = QString::asprintf("%1i x %1i pixels", rect.width(), rect.height());
    // For example, 640 x 480 grey pixels over 100 frames give 30720000 / 1024 = 30000.0 kbytes.
    t.memory = QString::asprintf("%4.1f kbytes", kbytes);
    // A zero duration shows a rate of 0 instead of dividing by zero.
    t.rate = QString::asprintf("%4.1f kb/s", seconds > 0 ? kbytes / seconds : 0.0);
    return t;
}

std::optional<CDynaRecDoc::SequenceSettings> askImageSequence(QWidget* parent,
                                                              const CDynaRecDoc::SequenceSettings& current,
                                                              const ImageRect& rect, int fps,
                                                              int bytesPerPixel) {
    QFormLayout* form = nullptr;
    std::unique_ptr<QDialog> dialog(
        makeDialog(parent, "imageSequenceDialog", "Image Sequence Settings", form));
    QDialog* d = dialog.get();
    auto* frames = intBox(d, "frames", current.frames, 1, 100000000);
    auto* skip = intBox(d, "skip", current.skip, 0, 100000);
    // The duration box starts at 0 and is filled by the first refresh; it is never returned, only
    // the frame count it sets.
    auto* duration = intBox(d, "duration", 0, 0, 100000000);
    auto* loop = new QCheckBox("Loop (record until stopped)", d);
    loop->setObjectName("loop");
    loop->setChecked(current.loop);
    auto* disc = new QCheckBox("Save direct to disc", d);
    disc->setObjectName("direct2disc");
    disc->setChecked(current.direct2disc);
    auto* folder = new QLineEdit(QString::fromStdString(current.folder), d);
    folder->setObjectName("folder");
    folder->setMinimumWidth(320); // a folder's path is long
    auto* browse = new QPushButton("...", d);
    browse->setObjectName("browse");
    browse->setFixedWidth(32);
    auto* base = new QLineEdit(QString::fromStdString(current.baseName), d);
    base->setObjectName("baseName");
    auto* source = new QLabel(d);
    auto* memory = new QLabel(d);
    auto* rate = new QLabel(d);
    source->setObjectName("source");
    memory->setObjectName("memory");
    rate->setObjectName("rate");

    auto refresh = [=] {
        const SequenceTexts t = sequenceTexts(frames->value(), skip->value(), rect, fps, bytesPerPixel);
        // Blocking duration's signals keeps this write from reaching the duration handler, which
        // would recompute the frame count and call back into this refresh.
        const QSignalBlocker quiet(duration);
        duration->setValue(t.duration.toInt());
        source->setText(t.source);
        memory->setText(t.memory);
        rate->setText(t.rate);
        // The folder box and browse button are usable only when recording goes straight to disc.
        folder->setEnabled(disc->isChecked());
        browse->setEnabled(disc->isChecked());
    };
    QObject::connect(frames, &QSpinBox::valueChanged, d, refresh);
    QObject::connect(skip, &QSpinBox::valueChanged, d, refresh);
    QObject::connect(disc, &QCheckBox::toggled, d, refresh);
    // A duration typed in sets the number of frames that fill it.
    QObject::connect(duration, &QSpinBox::valueChanged, d, [=](int seconds) {
        // Blocking frames keeps refresh from running and rewriting the duration the user is
        // typing, so the texts are updated here instead.
        const QSignalBlocker quiet(frames);
        frames->setValue(framesForSeconds(seconds, skip->value(), fps));
        const SequenceTexts t = sequenceTexts(frames->value(), skip->value(), rect, fps, bytesPerPixel);
        source->setText(t.source);
        memory->setText(t.memory);
        rate->setText(t.rate);
    });
    QObject::connect(browse, &QPushButton::clicked, d, [=] {
        // A cancelled folder choice leaves the text as it was.
        if (auto chosen = userPrompts().chooseFolder("Select Recording folder", folder->text().toStdString()))
            folder->setText(QString::fromStdString(*chosen));
    });
    // Fills the duration and the texts from the initial values before the dialog is shown.
    refresh();

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder, 1);
    folderRow->addWidget(browse);
    form->addRow("Number of frames:", frames);
    form->addRow("Frames to skip:", skip);
    form->addRow("Duration (s):", duration);
    form->addRow(loop);
    form->addRow(disc);
    form->addRow("Folder:", folderRow);
    form->addRow("Base file name:", base);
    form->addRow("Source:", source);
    form->addRow("Memory:", memory);
    form->addRow("Transfer rate:", rate);
    if (!runDialog(*dialog, form)) return std::nullopt;
    CDynaRecDoc::SequenceSettings v;
    v.frames = frames->value();
    v.skip = skip->value();
    v.loop = loop->isChecked();
    v.direct2disc = disc->isChecked();
    v.folder = folder->text().toStdString();
    v.baseName = base->text().toStdString();
    return v;
}
