/*
 * Shows one image document in a scrolling window and turns mouse and key input into tool actions.
 * The view owns the document and registers with it, so the document's OnUpdate marks the cached
 * RGB32 display copy stale; the next paint or displayImage call rebuilds that copy and the focus
 * value. Painting maps each window pixel through ViewZoom and the scroll bars, then draws grid,
 * ROI, target, origin, dimension lists and rubber band on top. Input goes through ImageTools to
 * toolTarget_, whose callbacks repaint, refresh the status panes and keep the dimension list
 * window in step. Closing or loading asks whether to save first.
 */
#include "gui/analysis/ZBasicView.h"

#include "core/acquisition/FocusMeasure.h"
#include "core/analysis/capillaries/CapillaryTools.h"
#include "core/analysis/filters/FocusMeasureSwitch.h"
#include "core/analysis/view/ShiftedDrawContext.h"
#include "core/analysis/view/ViewStatus.h"
#include "core/analysis/view/ZoomedDrawContext.h"
#include "core/dimensions/ZDimDoc.h"
#include "core/image/Dib.h"
#include "core/image/DisplayStretch.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "core/shell/ShellCommands.h"
#include "gui/analysis/ToolCursors.h"
#include "gui/dimensions/ZDimView.h"
#include "gui/shell/QPainterDrawContext.h"
#include "gui/shell/ShownText.h"
#include "gui/shell/WindowHost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace {
// Names indexed by list number; list 0 has an empty name.
const char* const listNames[ZBasicDoc::ListCount] = {"",        "amber", "fcd", "Nailfold", "NN",
                                                     "Voronoi", "Krogh", "amc", "Dustmask"};
constexpr DrawColour RoiColour = drawRgb(255, 230, 0);
// Apart from the red of the user's dimensions, the yellow ROI and the cyan origin.
constexpr DrawColour TargetColour = drawRgb(0, 230, 140);
constexpr DrawColour OriginColour = drawRgb(0, 220, 255);
constexpr DrawColour RubberColour = drawRgb(255, 255, 255);
const QColor Background(0x30, 0x33, 0x38);
} // namespace

// Any index outside 0..ListCount-1 also gives the empty name.
const char* imageListName(int index) {
    return index >= 0 && index < ZBasicDoc::ListCount ? listNames[index] : "";
}

// AddView is what lets the document call OnUpdate, and the destructor undoes it. The tool cursor
// is set at once, before any key or mouse event.
ZBasicView::ZBasicView(std::unique_ptr<ZBasicDoc> doc, QWidget* parent)
    : QAbstractScrollArea(parent), doc_(std::move(doc)), toolTarget_(*doc_) {
    setObjectName("ZBasicView");
    viewport()->setObjectName("ZBasicViewport");
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(shownText(doc_->GetTitle()));
    doc_->AddView(this);
    wireTools();
    rebuildDisplay();
    resize(sizeHint());
    updateCursor(Qt::NoModifier);
}

// The image's width and frame height plus the frame on both sides, capped at 1000 x 760. A 640 x
// 480 image in a 1-pixel frame asks for 642 x 482; without an image the hint is 320 x 240.
QSize ZBasicView::sizeHint() const {
    const CZRimage* img = doc_->GetImage();
    if (!img) return {320, 240};
    const int frame = 2 * frameWidth();
    return {std::min(img->width + frame, 1000), std::min(img->frameHeight() + frame, 760)};
}

ZBasicView::~ZBasicView() {
    doc_->RemoveView(this);
}

// An empty path makes a blank document titled "Image", and a ".cs1" suffix, in any letter case,
// opens a saved document. Any other path becomes a new document holding that picture, titled by
// its complete base name, so "a/cap.01.bmp" gives "cap.01". Any failure returns nullptr, and the
// new view has no parent.
ZBasicView* ZBasicView::open(const std::string& path) {
    auto doc = std::make_unique<ZBasicDoc>();
    QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    if (path.empty()) {
        if (!doc->OnNewDocument()) return nullptr;
        doc->SetTitle("Image");
    } else if (suffix == "cs1") {
        if (!doc->OnOpenDocument(path)) return nullptr;
        doc->SetPathName(path);
    } else {
        // A picture file: a new document holding it, saved later as a ".cs1".
        if (!doc->OnNewDocument() || !doc->LoadImageFile(path)) return nullptr;
        doc->SetTitle(QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString());
        doc->imageChanged = 1;
    }
    return new ZBasicView(std::move(doc));
}

void ZBasicView::wireTools() {
    // Only changes to the current list reach the dimension list window. A row index is folded into
    // the hint, so index 3 sends HintRow | 3 and a negative index sends 0.
    toolTarget_.onDimensions = [this](CDimList& list, int index) {
        viewport()->update();
        if (&list == &doc_->currentDimList()) refreshDimensionList(index >= 0 ? ZDimDoc::HintRow | index : 0);
        updateStatus();
        emit shownChanged();
    };
    toolTarget_.onOverlays = [this] {
        viewport()->update();
        updateStatus();
    };
    toolTarget_.onTrace = [this](DimPoint point) {
        // The wait cursor stays up until the trace has run to completion, just before the repaint.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        traceFromPoint(*doc_, point);
        QApplication::restoreOverrideCursor();
        viewport()->update();
    };
}

// The image point under the middle is read at the old zoom. The scroll ranges are updated for the
// new zoom before the values are set, so the new position is not clamped to the old ranges.
void ZBasicView::setZoom(ViewZoom zoom) {
    // Keep the image pixel in the middle of the window where it is.
    QPoint middle(viewport()->width() / 2, viewport()->height() / 2);
    DimPoint centre = imagePoint(middle);
    zoom_ = zoom;
    updateScrollBars();
    horizontalScrollBar()->setValue(int(zoom_.toView(centre.x) - middle.x()));
    verticalScrollBar()->setValue(int(zoom_.toView(centre.y) - middle.y()));
    viewport()->update();
    updateStatus();
}

DimPoint ZBasicView::imagePoint(QPoint p) const {
    return {int(zoom_.toImage(p.x() + horizontalScrollBar()->value())),
            int(zoom_.toImage(p.y() + verticalScrollBar()->value()))};
}

// Takes off the current list's drawing shift, so tools work in the list's own coordinates.
// drawOverlays adds the same shift back when drawing that list and the rubber band.
DimPoint ZBasicView::toolPoint(QPoint p) const {
    const DimPoint at = imagePoint(p);
    const QPoint shift = listShift(doc_->currentList, -1);
    return {at.x - shift.x(), at.y - shift.y()};
}

QPoint ZBasicView::viewportPoint(DimPoint p) const {
    return {int(zoom_.toViewCentre(p.x) - horizontalScrollBar()->value()),
            int(zoom_.toViewCentre(p.y) - verticalScrollBar()->value())};
}

QImage ZBasicView::displayImage() {
    if (displayStale_) rebuildDisplay();
    return display_;
}

// display_ and focus_ are cleared first, so an image without data leaves a null display and an
// empty focus pane. The focus measure runs here, once per rebuild, and not on mouse moves.
void ZBasicView::rebuildDisplay() {
    displayStale_ = false;
    display_ = QImage();
    focus_ = -1;
    CZRimage* img = doc_->GetImage();
    if (!img || !img->data || img->width <= 0 || img->height <= 0) return;
    // The focus pane follows the picture, not the mouse: measured when the picture changes.
    if (focusMeasureEnabled()) {
        FocusMeasure measure;
        measure.loadSettings();
        focus_ = measure.measure(*img);
    }
    QImage out;
    if (img->colourSet == ColourSet::Colour) {
        // copy() detaches the result from img->data, which the wrapping QImage constructor only
        // borrows. display_ therefore does not depend on the image's buffer.
        out = QImage(img->data, img->width, img->height, img->stride, QImage::Format_BGR888).copy();
    } else {
        // The colour table follows the pixels (the stretch is taken from the histogram).
        img->setPalette(-1);
        out = QImage(img->data, img->width, img->height, img->stride, QImage::Format_Indexed8).copy();
        const std::vector<uint8_t>& dib = img->dibHeader();
        // The table is read only for Grey images whose header holds a full table of 256 four-byte
        // entries (1024 bytes) after the info header, stored in blue, green, red order. Every
        // other image gets a plain grey ramp, where entry i is (i, i, i).
        bool hasTable = img->colourSet == ColourSet::Grey && dib.size() >= BitmapInfoHeader::Bytes + 1024;
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i) {
            const uint8_t* q = dib.data() + BitmapInfoHeader::Bytes + 4 * i;
            table[i] = hasTable ? qRgb(q[2], q[1], q[0]) : qRgb(i, i, i);
        }
        out.setColorTable(table);
    }
    // For a field, the rows are scaled to the frame height, the same height that sizeHint and
    // drawGrid use.
    if (img->isField()) out = out.scaled(img->width, img->frameHeight());
    // RGB32 lets paintEvent copy pixels as plain QRgb values.
    display_ = out.convertToFormat(QImage::Format_RGB32);
}

// Each range is how far the zoomed image exceeds the viewport, never below 0. A zoomed width of
// 1600 in a 600-wide viewport scrolls 0..1000, and an image narrower than the window doesn't
// scroll.
void ZBasicView::updateScrollBars() {
    QSize extent(0, 0);
    if (!display_.isNull())
        extent = QSize(int(zoom_.viewExtent(display_.width())), int(zoom_.viewExtent(display_.height())));
    QSize page = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, extent.width() - page.width()));
    verticalScrollBar()->setRange(0, std::max(0, extent.height() - page.height()));
    horizontalScrollBar()->setPageStep(page.width());
    verticalScrollBar()->setPageStep(page.height());
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
}

void ZBasicView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// The scroll bars are updated after a rebuild because the display's size may have changed.
void ZBasicView::paintEvent(QPaintEvent*) {
    if (displayStale_) {
        rebuildDisplay();
        updateScrollBars();
    }
    QWidget* vp = viewport();
    const int vw = vp->width(), vh = vp->height();
    const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    // Every window pixel shows exactly the image pixel toImage() names.
    QImage frame(std::max(1, vw), std::max(1, vh), QImage::Format_RGB32);
    frame.fill(Background);
    if (!display_.isNull()) {
        const int w = display_.width(), h = display_.height();
        const QPoint offset = imageOffset();
        // Each column's image x is worked out once and reused on every row. Positions are computed
        // in 64 bits, and window pixels that fall outside the image keep the background.
        std::vector<int> columns(size_t(std::max(0, vw)));
        for (int c = 0; c < vw; ++c) columns[size_t(c)] = int(zoom_.toImage(int64_t(c) + sx) - offset.x());
        for (int r = 0; r < vh; ++r) {
            int64_t y = zoom_.toImage(int64_t(r) + sy) - offset.y();
            if (y < 0 || y >= h) continue;
            const QRgb* src = reinterpret_cast<const QRgb*>(display_.constScanLine(int(y)));
            QRgb* dst = reinterpret_cast<QRgb*>(frame.scanLine(r));
            for (int c = 0; c < vw; ++c) {
                int x = columns[size_t(c)];
                if (x >= 0 && x < w) dst[c] = src[x];
            }
        }
    }
    QPainter p(vp);
    p.drawImage(0, 0, frame);
    QPainterDrawContext device(p);
    ZoomedDrawContext dc(device, zoom_, sx, sy);
    // forPrint is false, so the rubber band is drawn too.
    drawOverlays(dc, false);
}

// For the Chalkley and User styles, the metafile is played into the largest centred square. A 640
// x 480 image gives side 480 at left 80, top 0.
void ZBasicView::drawGrid(DrawContext& dc) const {
    const CZRimage* img = doc_->GetImage();
    if (!img) return;
    const int w = img->width, h = img->frameHeight();
    dc.setPen({PenStyle::Solid, 1, DrawColour(doc_->gridColour)});
    dc.setBrush({BrushStyle::Hollow, 0});
    if (doc_->gridStyle == ZBasicDoc::GridChalkley || doc_->gridStyle == ZBasicDoc::GridUser) {
        int side = std::min(w, h);
        int left = (w - side) / 2, top = (h - side) / 2;
        doc_->gridMetafile.play(dc, left, top, left + side, top + side);
        return;
    }
    bool user = doc_->gridUnits == 1;
    // In user units, the spacing is divided by the scale when that scale is positive. For example,
    // 50 units at xScale 2.5 are 20 pixels apart.
    double px = user && doc_->xScale > 0 ? doc_->gridSpacing / doc_->xScale : doc_->gridSpacing;
    double py = user && doc_->yScale > 0 ? doc_->gridSpacing / doc_->yScale : doc_->gridSpacing;
    // A pitch below 2 pixels would only paint the image over.
    if (!(px >= 2.0) || !(py >= 2.0)) return;
    // The first line is placed so that the grid passes through the origin. origin.x 45 with pitch
    // 20 gives x0 = 45 - 2 * 20 = 5, so lines fall at 5, 25, 45 and onward.
    double x0 = doc_->origin.x - std::trunc(doc_->origin.x / px) * px;
    double y0 = doc_->origin.y - std::trunc(doc_->origin.y / py) * py;
    if (doc_->gridStyle == ZBasicDoc::GridPoints) {
        for (double y = y0; y < h; y += py)
            for (double x = x0; x < w; x += px) dc.line({int(x), int(y)}, {int(x), int(y)});
        return;
    }
    for (double x = x0; x < w; x += px) dc.line({int(x), 0}, {int(x), h - 1});
    for (double y = y0; y < h; y += py) dc.line({0, int(y)}, {w - 1, int(y)});
}

// Later items paint over earlier ones, in this order: grid, ROI, target, origin, each visible
// list, rubber band. The origin marker is skipped while the origin is (0, 0). Each list item is
// drawn through its own list shift, highlighted when it is the current item of the current list,
// and labelled from 1.
void ZBasicView::drawOverlays(DrawContext& dc, bool forPrint) const {
    const CZRimage* img = doc_->GetImage();
    if (doc_->gridShow && img) drawGrid(dc);
    if (doc_->hasRoi()) {
        const ArchiveRect& r = doc_->roi;
        dc.setPen({PenStyle::Dash, 1, RoiColour});
        dc.setBrush({BrushStyle::Hollow, 0});
        if (doc_->roiIsRound())
            dc.ellipse(r.left, r.top, r.right, r.bottom);
        else
            dc.rectangle(r.left, r.top, r.right, r.bottom);
    }
    if (doc_->showTarget && img) {
        dc.setPen({PenStyle::Solid, 1, TargetColour});
        dc.line({doc_->target.x, 0}, {doc_->target.x, img->frameHeight() - 1});
        dc.line({0, doc_->target.y}, {img->width - 1, doc_->target.y});
    }
    if (doc_->origin.x != 0 || doc_->origin.y != 0) {
        const DimPoint o = doc_->origin;
        dc.setPen({PenStyle::Solid, 1, OriginColour});
        dc.setBrush({BrushStyle::Hollow, 0});
        dc.line({o.x - 6, o.y}, {o.x + 6, o.y});
        dc.line({o.x, o.y - 6}, {o.x, o.y + 6});
        dc.ellipse(o.x - 3, o.y - 3, o.x + 4, o.y + 4);
    }
    for (int i = 0; i < ZBasicDoc::ListCount; ++i) {
        const CDimList& list = doc_->lists[size_t(i)];
        if (list.hidden) continue;
        for (int j = 0; j < list.GetCount(); ++j) {
            const QPoint shift = listShift(i, j);
            ShiftedDrawContext shifted(dc, shift.x(), shift.y());
            list.at(j)->Draw(shifted, i == doc_->currentList && j == list.current, std::to_string(j + 1));
        }
    }
    // Printing stops before the rubber band, which belongs to a tool's work in progress.
    if (forPrint) return;
    const QPoint toolShift = listShift(doc_->currentList, -1);
    ShiftedDrawContext toolDc(dc, toolShift.x(), toolShift.y());
    if (auto band = tools_.rubberBand()) {
        toolDc.setPen({PenStyle::Dot, 1, RubberColour});
        toolDc.setBrush({BrushStyle::Hollow, 0});
        switch (band->shape) {
        case RubberBand::Shape::Line:
            toolDc.line({band->from.x, band->from.y}, {band->to.x, band->to.y});
            break;
        case RubberBand::Shape::Rect: {
            DimRect r = normalised({band->from.x, band->from.y, band->to.x, band->to.y});
            toolDc.rectangle(r.left, r.top, r.right, r.bottom);
            break;
        }
        case RubberBand::Shape::Ellipse:
            toolDc.ellipse(band->from.x, band->from.y, band->to.x, band->to.y);
            break;
        }
    }
}

// A copy of the display at the default ViewZoom with no scroll offset, carrying the overlays but
// no rubber band. It is null when there is no display.
QImage ZBasicView::renderedImage() {
    QImage out = displayImage().copy();
    if (out.isNull()) return out;
    QPainter p(&out);
    QPainterDrawContext device(p);
    ZoomedDrawContext dc(device, ViewZoom{}, 0, 0);
    drawOverlays(dc, true);
    return out;
}

ImageTools::Modifiers ZBasicView::modifiers(Qt::KeyboardModifiers mods) const {
    return {mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::ControlModifier)};
}

void ZBasicView::mousePressEvent(QMouseEvent* event) {
    if (!doc_->GetImage()) return;
    // A right click ends the drawing in progress, whatever tool is chosen.
    if (event->button() == Qt::RightButton) {
        tools_.finishDrawing(toolTarget_);
        viewport()->update();
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // Panning keeps the press point and the scroll values; mouseMoveEvent scrolls relative to them
    // until the button is released.
    if (currentTool() == Tool::Pan) {
        panning_ = true;
        panStart_ = event->position().toPoint();
        panScroll_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    }
    tools_.press(toolTarget_, toolPoint(event->position().toPoint()), modifiers(event->modifiers()));
    viewport()->update();
    updateStatus();
}

void ZBasicView::mouseMoveEvent(QMouseEvent* event) {
    if (!doc_->GetImage()) return;
    QPoint pos = event->position().toPoint();
    if (panning_) {
        // The image follows the hand: dragging 30 pixels right lowers the horizontal scroll value
        // by 30.
        QPoint d = pos - panStart_;
        horizontalScrollBar()->setValue(panScroll_.x() - d.x());
        verticalScrollBar()->setValue(panScroll_.y() - d.y());
        return;
    }
    bool down = event->buttons().testFlag(Qt::LeftButton);
    // Read before move(), so a move that ends a drag still repaints.
    bool drawing = tools_.dragMode() != ImageTools::DragNone;
    tools_.move(toolTarget_, toolPoint(pos), modifiers(event->modifiers()), down);
    if (drawing || down) viewport()->update();
    updateCursor(event->modifiers());
    updateStatus();
}

void ZBasicView::mouseReleaseEvent(QMouseEvent* event) {
    if (!doc_->GetImage() || event->button() != Qt::LeftButton) return;
    if (panning_) {
        // panning_ is cleared before updateCursor, which does nothing while panning.
        panning_ = false;
        updateCursor(event->modifiers());
        return;
    }
    tools_.release(toolTarget_, toolPoint(event->position().toPoint()), modifiers(event->modifiers()));
    viewport()->update();
    updateStatus();
}

void ZBasicView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!doc_->GetImage() || event->button() != Qt::LeftButton) return;
    tools_.doubleClick(toolTarget_, toolPoint(event->position().toPoint()));
    viewport()->update();
    updateStatus();
}

void ZBasicView::keyPressEvent(QKeyEvent* event) {
    // Escape and Return finish the drawing and are not passed on. Other keys refresh the cursor,
    // since Ctrl and Shift change it, and then scroll as usual.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return) {
        tools_.finishDrawing(toolTarget_);
        viewport()->update();
        return;
    }
    updateCursor(event->modifiers());
    QAbstractScrollArea::keyPressEvent(event);
}

void ZBasicView::keyReleaseEvent(QKeyEvent* event) {
    updateCursor(event->modifiers());
    QAbstractScrollArea::keyReleaseEvent(event);
}

bool ZBasicView::viewportEvent(QEvent* event) {
    // Modifiers may have changed while the mouse was outside the viewport, so they are read afresh
    // on entering.
    if (event->type() == QEvent::Enter) updateCursor(QGuiApplication::keyboardModifiers());
    return QAbstractScrollArea::viewportEvent(event);
}

void ZBasicView::updateCursor(Qt::KeyboardModifiers mods) {
    if (panning_) return;
    viewport()->setCursor(
        toolCursor(currentTool(), mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::ShiftModifier)));
}

void ZBasicView::setStatus(int pane, const QString& text) {
    // Only changed text is sent to a pane.
    if (status_[size_t(pane)] == text) return;
    status_[size_t(pane)] = text;
    showStatusPane(pane, text);
}

void ZBasicView::updateStatus() {
    const CZRimage* img = doc_->GetImage();
    if (!img) return;
    // Readings use scale 1 when uncalibrated, while the position text gets the raw scales together
    // with the flag.
    const bool cal = doc_->calibrated != 0;
    const double sx = cal ? doc_->xScale : 1.0, sy = cal ? doc_->yScale : 1.0;
    DimPoint mouse = tools_.lastPoint();
    setStatus(ViewPane::Position,
              QString::fromStdString(positionText(mouse, doc_->origin, cal, doc_->xScale, doc_->yScale)));
    int value = img->pixelAt(mouse.x, mouse.y);
    // A negative pixel value empties the pane.
    setStatus(ViewPane::Pixel, value >= 0 ? QString::fromStdString(pixelText(value)) : QString());
    DimensionReading r;
    r.list = &doc_->currentDimList();
    r.listIndex = doc_->currentList;
    r.listName = imageListName(doc_->currentList);
    r.sx = sx;
    r.sy = sy;
    r.imageWidth = img->width;
    r.imageHeight = img->frameHeight();
    r.roiTool = currentTool() == Tool::Roi;
    r.roi = doc_->roi;
    r.dragBox = tools_.dragBox();
    setStatus(ViewPane::Dimension, QString::fromStdString(dimensionText(r)));
    setStatus(ViewPane::Focus, focus_ >= 0 ? QString::fromStdString(focusText(focus_)) : QString());
    setStatus(ViewPane::Magnification, QString::fromStdString(magnificationText(sx, sy)));
    setStatus(ViewPane::Zoom, QString::fromStdString(zoomText(zoom_.numerator, zoom_.denominator)));
}

void ZBasicView::refreshDimensionList(long hint) {
    CDimList& list = doc_->currentDimList();
    // With no dimension window open, one opens only if the current list has items and the user
    // hasn't closed the window before. The image subwindow is then made active again.
    if (!ZDimDoc::instance()) {
        // The window comes with the first dimension, unless the user closed it.
        if (list.GetCount() == 0 || ZDimView::closedByUser()) return;
        ZDimView::openOrActivate();
        // The user goes on working on the image.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
    }
    ZDimDoc* dims = ZDimDoc::instance();
    if (!dims) return;
    const bool cal = doc_->calibrated != 0;
    // An uncalibrated list is refreshed with scale 1, as in updateStatus.
    dims->Refresh(hint, doc_->origin, cal ? doc_->xScale : 1.0, cal ? doc_->yScale : 1.0, &list,
                  imageListName(doc_->currentList));
}

void ZBasicView::OnUpdate(DocumentView*, long hint, void*) {
    // Only marks the display stale; it is rebuilt at the next paint. The title gets "*" while the
    // document is modified.
    displayStale_ = true;
    setWindowTitle(shownText(doc_->GetTitle()) + (doc_->IsModified() ? "*" : ""));
    viewport()->update();
    updateStatus();
    if (hint == ZBasicDoc::HintDimensionList) refreshDimensionList(0);
    emit shownChanged();
}

bool ZBasicView::loadRequested(const std::string& path) {
    if (!maySave()) return false;
    // Tools are reset only after the save prompt passes, so a cancelled load keeps the drawing in
    // progress.
    tools_.reset();
    return doc_->loadRequested(path);
}

bool ZBasicView::maySave() {
    // Unmodified or quiet documents pass without asking. Yes returns the save command's result, so
    // a failed save stops the close or load. No passes without saving, and Cancel blocks.
    if (!doc_->IsModified() || doc_->quiet) return true;
    auto answer =
        doc_->prompts().question("Save changes to " + doc_->GetTitle() + "?", true, UserPrompts::Answer::No);
    if (answer == UserPrompts::Answer::Cancel) return false;
    if (answer == UserPrompts::Answer::Yes) return onCommand(ShellCmd::FileSave);
    return true;
}

void ZBasicView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // Only the first show counts. The refresh is deferred to the event loop, so the dimension
    // window opens after this window is on screen.
    if (shown_) return;
    shown_ = true;
    // An image that comes with dimensions brings up the dimension list.
    if (doc_->currentDimList().GetCount() > 0)
        QTimer::singleShot(0, this, [this] { refreshDimensionList(ZDimDoc::HintAll); });
}

// Only an existing dimension window is refreshed; this never opens one.
void ZBasicView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The dimension list shows the list of the image being worked on.
    if (ZDimDoc::instance()) refreshDimensionList(ZDimDoc::HintAll);
}

void ZBasicView::closeEvent(QCloseEvent* event) {
    if (!maySave()) {
        event->ignore();
        return;
    }
    // Tools are reset only once closing has been agreed.
    tools_.reset();
    event->accept();
}
