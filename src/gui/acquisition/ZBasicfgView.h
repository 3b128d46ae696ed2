#pragma once
// ZBasicfgView: the live view. Creating it opens the camera, destroying it
// closes it. The capture thread's "frame ready" arrives here through a queued
// call, where fgcheck converts the frame; the view then shows it. While a
// recording runs, "RECORDING" is written over the picture; the information
// overlay shows the camera's settings. A 500 ms timer works out the frame rate
// and the elapsed live time; the timed series runs on its own timer, and the
// grab check asks what to do when the camera stops sending pictures.
//
// Ownership: the view owns its document (as every image view does) and the
// three tool windows.

#include "core/acquisition/ZBasicfgDoc.h"
#include "gui/acquisition/LiveToolWindows.h"
#include "gui/analysis/ZBasicView.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

class ZBasicfgView : public ZBasicView {
    Q_OBJECT
public:
    // Opens the camera and a live view on a new live document; null (with the
    // reason logged as "nofg") when no camera can be opened.
    static ZBasicfgView* create(QWidget* parent = nullptr);
    ~ZBasicfgView() override;

    ZBasicfgDoc& liveDocument() { return *live_; }
    void run();
    void stop();
    bool isLive() const { return live_->live; }
    // F4 / the freeze-and-save request (an empty name: a timed save, starting or stopping a series).
    bool freezeAndSave(const std::string& name = {});

    bool showInfoOverlay = false;
    // Frame-rate pane text ("fps=%3.1f") and elapsed live time ("%02i:%02i").
    QString fpsText() const { return fpsText_; }
    QString elapsedText() const { return elapsedText_; }
    int framesDrawn() const { return framesDrawn_; }
    // The grab check's timer runs while live when "dograbchk" is 1.
    bool grabCheckRunning() const { return grabCheckTimer_.isActive(); }
    void checkGrab();

    QSize sizeHint() const override;
    bool commandState(int id, bool& enabled, bool& checked) override;
    bool onCommand(int id) override;
    void OnUpdate(DocumentView* sender, long hint, void* hintObject) override;
    // After a save: "Open the new file?" (not after a timed save), then the
    // "WM_SAVING" notice to a listening partner.
    void afterSave();

    VideoControlsWindow* videoControls() const { return videoControls_; }
    BrightnessWindow* brightnessWindow() const { return brightness_; }
    AutoBrightnessWindow* autoBrightnessWindow() const { return autoBrightness_; }

signals:
    void statusText(int pane, const QString& text);
    // A non-looping recording filled its movie: the main frame stops everything.
    void recordingFull();
    // The live picture stopped: a recording from it ends too.
    void stopped();

public slots:
    void onFrameReady();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ZBasicfgView(std::unique_ptr<ZBasicfgDoc> doc, QWidget* parent);
    void onRateTimer();
    void onSeriesTimer();
    void writeWindowSettings();
    void showTitle();
    // While a recording runs the record rectangle follows the region of interest.
    void followRoi();

    ZBasicfgDoc* live_;
    QTimer rateTimer_;
    QTimer seriesTimer_;
    QTimer grabCheckTimer_;
    bool checkingGrab_ = false; // the question is open: no second one
    QElapsedTimer clock_;
    double lastTime_ = -1;
    int lastFrames_ = 0;
    int framesDrawn_ = 0;
    QString fpsText_, elapsedText_;
    QPointer<VideoControlsWindow> videoControls_;
    QPointer<BrightnessWindow> brightness_;
    QPointer<AutoBrightnessWindow> autoBrightness_;
};
