/*
 * Builds the recorder window: while a recording runs, a timer paced to the screen polls the
 * recorder and redraws only when a newer stored frame is there. open makes a ZRcytoView on a new
 * or opened document.
 */
#include "gui/acquisition/CDynaRecView.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

CDynaRecView::CDynaRecView(std::unique_ptr<CDynaRecDoc> doc, QWidget* parent)
    : CDidoRedView(std::unique_ptr<CDidoRedDoc>(doc.get()), parent), recorder_(doc.release()) {
    setObjectName("CDynaRecView");
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double hz = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    // At 60 Hz the interval is ceil(16.7) = 17 ms; faster screens are held to at least 8 ms.
    followTimer_.setInterval(std::max(8, int(std::ceil(1000.0 / hz))));
    connect(&followTimer_, &QTimer::timeout, this, &CDynaRecView::showRecording);
}

void CDynaRecView::OnUpdate(DocumentView* sender, long hint, void* hintObject) {
    CDidoRedView::OnUpdate(sender, hint, hintObject);
    if (recorder_->recording && !followTimer_.isActive()) followTimer_.start();
}

void CDynaRecView::showRecording() {
    if (!recorder_->recording) {
        followTimer_.stop();
        return;
    }
    // A false return skips both the redraw and the count.
    if (!recorder_->showRecordedFrame()) return;
    ++recordedShown_;
    OnUpdate(nullptr, 0, nullptr); // this window only: the picture is drawn anew
}

ZRcytoView* ZRcytoView::open(const std::string& path) {
    auto doc = std::make_unique<ZRcytoDoc>();
    if (path.empty() ? !doc->OnNewDocument() : !doc->OnOpenDocument(path)) return nullptr;
    if (path.empty()) doc->SetTitle("Video");
    return new ZRcytoView(std::move(doc));
}
