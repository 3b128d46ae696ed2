#pragma once
// A read-only window on a picture file (.zrg, .bmp, .tif): the picture fitted
// into the window with its display palette. It stands in for the image
// document's window where that is not available.
//
// Ownership: the view owns its image.

#include "core/image/CZRimage.h"

#include <QWidget>

#include <memory>

class PictureView : public QWidget {
    Q_OBJECT
public:
    // A window on the picture at `path`, or null when it cannot be read.
    static PictureView* open(const std::string& path);

    explicit PictureView(std::unique_ptr<CZRimage> image, QWidget* parent = nullptr);
    const CZRimage& image() const { return *image_; }
    // The picture as shown: palette applied, field images at full frame height.
    QImage displayImage() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<CZRimage> image_;
    QImage shown_;
};
