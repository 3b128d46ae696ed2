/*
 * Loads a picture into a CZRimage that the view owns and shows it, fitted and centred, in a
 * read-only widget. The constructor converts the image once, through displayImage, into the cached
 * QImage shown_. sizeHint and paintEvent only read that cache. Colour images are read as BGR rows.
 * Other images are read as 8-bit indices, with a palette taken from the DIB header or a grey ramp.
 */
#include "gui/image/PictureView.h"

#include "core/image/Dib.h"
#include "core/shell/Log.h"

#include <QFileInfo>
#include <QPainter>

PictureView* PictureView::open(const std::string& path) {
    auto image = std::make_unique<CZRimage>();
    // On a failed load the path is logged and no widget is made.
    if (!image->load(path)) {
        logPrintf("cannot read the picture %s\n", path.c_str());
        return nullptr;
    }
    auto* view = new PictureView(std::move(image));
    view->setWindowTitle(QFileInfo(QString::fromStdString(path)).fileName() + " (read only)");
    return view;
}

PictureView::PictureView(std::unique_ptr<CZRimage> image, QWidget* parent)
    : QWidget(parent), image_(std::move(image)) {
    setObjectName("PictureView");
    // The paint event fills the whole rect before drawing, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    shown_ = displayImage();
}

QImage PictureView::displayImage() const {
    CZRimage& img = *image_;
    if (!img.data || img.width <= 0 || img.height <= 0) return {};
    QImage out;
    if (img.colourSet == ColourSet::Colour) {
        // copy() detaches the QImage from img.data, so the cache does not point into the CZRimage
        // buffer; the stride lets padded rows be read correctly.
        out = QImage(img.data, img.width, img.height, img.stride, QImage::Format_BGR888).copy();
    } else {
        out = QImage(img.data, img.width, img.height, img.stride, QImage::Format_Indexed8).copy();
        QList<QRgb> table(256);
        const std::vector<uint8_t>& dib = img.dibHeader();
        // The palette is read only for Grey images whose header holds 256 four-byte entries after
        // the BitmapInfoHeader; all other images get the ramp i to (i, i, i).
        const bool hasTable =
            img.colourSet == ColourSet::Grey && dib.size() >= BitmapInfoHeader::Bytes + 1024;
        for (int i = 0; i < 256; ++i) {
            const uint8_t* q = dib.data() + BitmapInfoHeader::Bytes + 4 * i;
            // Entries are stored blue, green, red, so the bytes are taken in reverse.
            table[i] = hasTable ? qRgb(q[2], q[1], q[0]) : qRgb(i, i, i);
        }
        out.setColorTable(table);
    }
    if (img.isField()) out = out.scaled(img.width, img.frameHeight());
    return out;
}

QSize PictureView::sizeHint() const {
    return shown_.isNull() ? QSize(320, 240) : shown_.size();
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x20, 0x20, 0x20));
    if (shown_.isNull()) return;
    // For example, a 640x480 picture in a 320x400 window fits as 320x240 and is placed 80 pixels
    // down.
    QSize fitted = shown_.size().scaled(size(), Qt::KeepAspectRatio);
    QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    p.setRenderHint(QPainter::SmoothPixmapTransform, fitted.width() < shown_.width());
    p.drawImage(target, shown_);
}
