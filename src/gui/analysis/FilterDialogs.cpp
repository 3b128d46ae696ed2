// Custom filter, brightness/contrast and simple threshold.
#include "core/analysis/document/ZBasicDoc.h"
#include "core/analysis/filters/ContrastOps.h"
#include "core/analysis/filters/FilterCommands.h"
#include "core/image/CZRchildimage.h"
#include "gui/analysis/ImageDialogs.h"
#include "gui/shell/DialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Shows a filter on the image while a dialog is open: every preview starts
// again from the pixels the dialog found; they are put back at the end.
class FilterPreview {
public:
    // The snapshot is taken once, here. Without an image original_ stays as constructed, and
    // show() then returns early anyway. Each ask function builds the preview before exec(), so the
    // snapshot holds the pixels as they were when the dialog opened.
    explicit FilterPreview(ZBasicDoc& doc) : doc_(doc) {
        if (CZRimage* img = doc.GetImage()) original_.copyFrom(*img);
    }
    // Each preview starts again from the snapshot, so slider moves don't build on one another:
    // moving contrast twice applies only the latest gain, not both. The filter covers only the
    // frame rectangle of the document's ROI, the same area regionMean measures.
    void show(FilterCommand command, const FilterParameters& parameters) {
        CZRimage* img = doc_.GetImage();
        if (!img) return;
        img->copyPixels(original_);
        applyFilter(*img, doc_.frameRect(doc_.roi), command, parameters);
        doc_.UpdateAllViews(nullptr);
    }
    // Called after exec() on both OK and Cancel. The image is back to its opening pixels either
    // before runFilter applies the accepted values or before the dialog simply closes.
    void restore() {
        if (CZRimage* img = doc_.GetImage()) img->copyPixels(original_);
        doc_.UpdateAllViews(nullptr);
    }

private:
    // A reference, so the document must outlive the preview. Each preview is a local of a function
    // that takes the document by reference.
    ZBasicDoc& doc_;
    CZRimage original_;
};

// Mean of the ROI's frame rectangle after clipping it to the image. It is 0 when there is no image
// or when childOf gives no child. Callers take it before any preview changes the pixels.
double regionMean(ZBasicDoc& doc) {
    CZRimage* img = doc.GetImage();
    if (!img) return 0;
    ImageRect r = doc.frameRect(doc.roi);
    img->clipRect(r);
    auto child = img->childOf(r.left, r.top, r.right, r.bottom);
    return child ? RegionStats(*child).mean : 0.0;
}
} // namespace

// Starts from the stored Custom parameters and stores the edited ones only on OK, so Cancel leaves
// both the image and the store untouched. Spin box i goes to row i / 3, column i % 3:
// weights[0..2] form the top row, and i = 5 lands at row 1, column 2.
std::optional<FilterParameters> askCustomFilter(ZBasicDoc& doc, QWidget* parent) {
    if (!doc.GetImage()) return std::nullopt;
    FilterParameters p = storedFilterParameters(FilterCommand::Custom);
    QDialog dialog(parent);
    dialog.setObjectName("CustomFilter");
    dialog.setWindowTitle("Custom Filter");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Weights of the 3 x 3 neighbourhood", &dialog));
    auto* grid = new QGridLayout;
    std::array<QSpinBox*, 9> weights{};
    for (int i = 0; i < 9; ++i) {
        weights[size_t(i)] = new QSpinBox(&dialog);
        weights[size_t(i)]->setRange(-9999, 9999);
        weights[size_t(i)]->setValue(p.weights[size_t(i)]);
        weights[size_t(i)]->setObjectName(QString("custom%1").arg(i));
        grid->addWidget(weights[size_t(i)], i / 3, i % 3);
    }
    layout->addLayout(grid);
    auto* form = new QFormLayout;
    auto* factor = new QLineEdit(QString::number(p.factor), &dialog);
    factor->setValidator(new QDoubleValidator(factor));
    auto* offset = new QSpinBox(&dialog);
    offset->setRange(-9999, 9999);
    offset->setValue(p.offset);
    form->addRow("factor", factor);
    form->addRow("offset", offset);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(dialog));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Read back in the same index order they were laid out, so each weight returns to the slot it
    // came from.
    for (int i = 0; i < 9; ++i) p.weights[size_t(i)] = weights[size_t(i)]->value();
    p.factor = factor->text().toDouble();
    p.offset = offset->value();
    storeFilterParameters(FilterCommand::Custom, p);
    return p;
}

// The filter runs only after OK. Cancel returns false without touching the document; otherwise the
// result is whatever runFilter reports.
bool runCustomFilterDialog(ZBasicDoc& doc, QWidget* parent) {
    const std::optional<FilterParameters> p = askCustomFilter(doc, parent);
    return p && doc.runFilter(FilterCommand::Custom, *p);
}

// Unlike the other two filter dialogs, this one neither reads nor stores saved parameters. It
// always opens with contrast at 20 and brightness where brightnessSliderStart puts it for the
// region's mean. That mean stays fixed while the dialog is open and anchors both the gain and the
// constant.
std::optional<FilterParameters> askBrightnessContrast(ZBasicDoc& doc, QWidget* parent) {
    if (!doc.GetImage()) return std::nullopt;
    const double mean = regionMean(doc);
    FilterPreview preview(doc);
    QDialog dialog(parent);
    dialog.setObjectName("BrightnessContrast");
    dialog.setWindowTitle("Brightness and contrast");
    auto* layout = new QVBoxLayout(&dialog);
    auto* sliders = new QGridLayout;
    auto* contrast = new QSlider(Qt::Vertical, &dialog);
    contrast->setObjectName("contrast");
    contrast->setRange(0, 40);
    contrast->setPageStep(4);
    contrast->setInvertedAppearance(true); // the top is the highest gain
    contrast->setValue(20);
    auto* brightness = new QSlider(Qt::Vertical, &dialog);
    brightness->setObjectName("brightness");
    brightness->setRange(0, 256);
    brightness->setPageStep(25);
    brightness->setInvertedAppearance(true);
    brightness->setValue(brightnessSliderStart(mean));
    for (QSlider* s : {contrast, brightness}) s->setMinimumHeight(200);
    sliders->addWidget(new QLabel("Contrast", &dialog), 0, 0, Qt::AlignHCenter);
    sliders->addWidget(new QLabel("Brightness", &dialog), 0, 1, Qt::AlignHCenter);
    sliders->addWidget(contrast, 1, 0, Qt::AlignHCenter);
    sliders->addWidget(brightness, 1, 1, Qt::AlignHCenter);
    auto* reading = new QLabel(&dialog);
    reading->setAlignment(Qt::AlignCenter);
    layout->addLayout(sliders);
    layout->addWidget(reading);
    layout->addWidget(okCancelButtons(dialog));

    FilterParameters p;
    // Until the brightness slider is touched, the offset is 0. Its starting position, derived from
    // the mean, therefore shows as no change rather than as a shift of its own.
    bool moved = false;
    auto update = [&] {
        p.gain = contrastGainForSlider(contrast->value());
        double b = moved ? brightnessOffsetForSlider(brightness->value(), mean) : 0.0;
        p.constant = gainOffsetConstant(p.gain, mean, b);
        reading->setText(QString("gain x%1, offset %2").arg(p.gain, 0, 'f', 2).arg(p.constant, 0, 'f', 1));
    };
    // Run once so the reading shows the starting gain and offset; no preview is drawn until a
    // slider moves.
    update();
    // The lambdas capture locals by reference. That holds because exec() below blocks until the
    // dialog closes, and the connections end with the dialog.
    QObject::connect(contrast, &QSlider::valueChanged, &dialog, [&] {
        update();
        preview.show(FilterCommand::BrightnessContrast, p);
    });
    QObject::connect(brightness, &QSlider::valueChanged, &dialog, [&] {
        moved = true;
        update();
        preview.show(FilterCommand::BrightnessContrast, p);
    });
    bool ok = dialog.exec() == QDialog::Accepted;
    // Restored whichever button was pressed, so on OK the caller applies p to the opening pixels,
    // not on top of the preview.
    preview.restore();
    if (!ok) return std::nullopt;
    return p;
}

bool runBrightnessContrastDialog(ZBasicDoc& doc, QWidget* parent) {
    const std::optional<FilterParameters> p = askBrightnessContrast(doc, parent);
    return p && doc.runFilter(FilterCommand::BrightnessContrast, *p);
}

// Previews on the image like askBrightnessContrast, but it starts from and stores the saved
// Threshold parameters.
std::optional<FilterParameters> askThreshold(ZBasicDoc& doc, QWidget* parent) {
    if (!doc.GetImage()) return std::nullopt;
    FilterParameters p = storedFilterParameters(FilterCommand::Threshold);
    FilterPreview preview(doc);
    QDialog dialog(parent);
    dialog.setObjectName("SimpleThreshold");
    dialog.setWindowTitle("Simple threshold");
    auto* layout = new QVBoxLayout(&dialog);
    auto* slider = new QSlider(Qt::Horizontal, &dialog);
    slider->setObjectName("level");
    slider->setRange(0, 255);
    // A stored level outside the slider's range starts the slider at the nearest end; for example,
    // 300 gives 255.
    slider->setValue(std::clamp(p.level, 0, 255));
    slider->setMinimumWidth(300);
    auto* reading = new QLabel(QString("level %1").arg(slider->value()), &dialog);
    layout->addWidget(slider);
    layout->addWidget(reading);
    layout->addWidget(okCancelButtons(dialog));
    QObject::connect(slider, &QSlider::valueChanged, &dialog, [&](int v) {
        p.level = v;
        reading->setText(QString("level %1").arg(v));
        preview.show(FilterCommand::Threshold, p);
    });
    bool ok = dialog.exec() == QDialog::Accepted;
    preview.restore();
    if (!ok) return std::nullopt;
    // Read back from the slider because p.level changes only when the slider moves. With a stored
    // 300 and an untouched slider, 300 would otherwise be returned and stored instead of 255.
    p.level = slider->value();
    storeFilterParameters(FilterCommand::Threshold, p);
    return p;
}

bool runThresholdDialog(ZBasicDoc& doc, QWidget* parent) {
    const std::optional<FilterParameters> p = askThreshold(doc, parent);
    return p && doc.runFilter(FilterCommand::Threshold, *p);
}
