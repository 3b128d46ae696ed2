#pragma once
// The recorder's window: a video window on the recorder document, so that a
// finished recording plays, cuts, analyses and saves like any video. While a
// recording runs it shows the frame stored last, redrawn at most at the
// screen's refresh rate and only when a newer frame is there (the picture is
// read where the movie keeps it; nothing is copied on the camera's path).
// ZRcytoView is the kind the recorder's document type makes; it adds nothing.
//
// Ownership: the view owns its document (through ZBasicView).

#include "core/acquisition/CDynaRecDoc.h"
#include "gui/dynamic/CDidoRedView.h"
#include "gui/dynamic/RunProgress.h"

#include <QTimer>

class CDynaRecView : public CDidoRedView {
    Q_OBJECT
public:
    explicit CDynaRecView(std::unique_ptr<CDynaRecDoc> doc, QWidget* parent = nullptr);
    CDynaRecDoc& recorder() { return *recorder_; }
    void OnUpdate(DocumentView* sender, long hint, void* hintObject) override;
    // Recorded frames drawn while recording.
    int recordedFramesShown() const { return recordedShown_; }

private:
    void showRecording();

    CDynaRecDoc* recorder_;
    QTimer followTimer_;
    int recordedShown_ = 0;
};

class ZRcytoView : public CDynaRecView {
    Q_OBJECT
public:
    using CDynaRecView::CDynaRecView;
    // A window on a new recorder document, or on the video at `path`; null when it cannot be read.
    static ZRcytoView* open(const std::string& path);
};
