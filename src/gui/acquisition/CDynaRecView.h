#pragma once
// The recorder's window: a video window on the recorder document, so that a
// finished recording plays, cuts, analyses and saves like any video.
// ZRcytoView is the kind the recorder's document type makes; neither adds
// anything to the video window.
//
// Ownership: the view owns its document (through ZBasicView).

#include "core/acquisition/CDynaRecDoc.h"
#include "gui/dynamic/CDidoRedView.h"
#include "gui/dynamic/RunProgress.h"

class CDynaRecView : public CDidoRedView {
    Q_OBJECT
public:
    explicit CDynaRecView(std::unique_ptr<CDynaRecDoc> doc, QWidget* parent = nullptr);
    CDynaRecDoc& recorder() { return *recorder_; }

private:
    CDynaRecDoc* recorder_;
};

class ZRcytoView : public CDynaRecView {
    Q_OBJECT
public:
    using CDynaRecView::CDynaRecView;
    // A window on a new recorder document, or on the video at `path`; null when it cannot be read.
    static ZRcytoView* open(const std::string& path);
};
