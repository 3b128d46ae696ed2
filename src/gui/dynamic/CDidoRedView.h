#pragma once
// CDidoRedView: the window of a video. The image view of the frame shown,
// plus playback on a timer (with loop and a step that doubles and halves), a
// frame slider, the status panes of the frame and its time, frames drawn at
// their movement-correction offsets, and the video commands. Long commands
// run step by step with a progress window and Cancel.
//
// Ownership: the view owns its document (through ZBasicView).

#include "core/dynamic/CDidoRedDoc.h"
#include "core/dynamic/ManualMovement.h"
#include "core/dynamic/VideoPlayback.h"
#include "gui/analysis/ZBasicView.h"
#include "gui/dynamic/FlyingSpotWindow.h"
#include "gui/dynamic/RunProgress.h"

#include <QPointer>

#include <functional>

class QSlider;
class ZchartDoc;
class QTimer;

class CDidoRedView : public ZBasicView {
    Q_OBJECT
public:
    explicit CDidoRedView(std::unique_ptr<CDidoRedDoc> doc, QWidget* parent = nullptr);
    ~CDidoRedView() override;

    // A window on the video at `path` (".dcs" or ".avi"), or a new empty
    // video when `path` is empty; null when it cannot be read.
    static CDidoRedView* open(const std::string& path);

    CDidoRedDoc& video() { return *video_; }
    VideoPlayback& playback() { return playback_; }
    QSlider* frameSlider() const { return slider_; }
    QTimer* playTimer() const { return playTimer_; }
    // The texts of the video's status panes (4, 5 and 8) as last shown.
    QString videoStatusText(int pane) const;
    // The flying-spot window, once shown.
    FlyingSpotWindow* flyingSpotWindow() const { return flyingSpot_; }
    // The long command in progress, or null.
    RunProgress* progress() const { return progress_; }

    // Goes to frame i (a track-mode drag goes along).
    void goToFrame(int i);
    ManualMovement& manualCorrection() { return manual_; }
    void play(bool loop);
    void stopPlayback();

    QSize sizeHint() const override;
    bool commandState(int id, bool& enabled, bool& checked) override;
    bool onCommand(int id) override;
    void OnUpdate(DocumentView* sender, long hint, void* hintObject) override;

protected:
    QPoint imageOffset() const override;
    // The movement-correction regions are kept in the pixels of the frame
    // their label names and drawn where that frame lies; a new or edited one
    // takes the frame shown.
    QPoint listShift(int list, int index) const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void tick();
    void updateVideoStatus();
    void placeSlider();
    // `after` gets the run's result before the run is freed.
    void startRun(std::unique_ptr<MovieRun> run, const QString& title, std::function<void(bool)> after = {});
    // Focus, averages, widths and velocities (VideoAnalysisCommands.cpp).
    bool analysisCommandState(int id, bool& enabled);
    bool onAnalysisCommand(int id);
    // `then` follows when the run has ended (or did not start).
    void startAverage(std::unique_ptr<class AveragingRun> run, const QString& title,
                      std::function<void()> then = {});
    void afterAmc();
    bool allWidthsRun();
    void toggleFlyingSpotWindow();
    // A result image in a window of its own, or saved beside the video in batch work.
    void showResult(std::unique_ptr<ZBasicDoc> result);
    // A chart or line scan a command made: in a chart window, or in batch work saved beside the video.
    void keepResult(std::unique_ptr<ZchartDoc> result);
    bool save(bool askForName);
    bool runFilter(int id);
    bool selectImagesDialog();
    // The flow commands (CDidoRedViewFlow.cpp); false when `id` is not one of them.
    bool flowCommandState(int id, bool& enabled, bool& checked);
    bool onFlowCommand(int id);
    // A run whose end opens windows: `after` sees the run once it has finished.
    void startRun(std::unique_ptr<MovieRun> run, const QString& title,
                  std::function<void(MovieRun&, bool)> after);
    bool propertiesDialog();
    // Movement correction (CDidoRedViewAmc.cpp); false when `id` is not one of its commands.
    bool amcCommandState(int id, bool& enabled, bool& checked);
    bool onAmcCommand(int id);
    // The toolbar's movement correction: one frame per timer tick, redrawn,
    // when "showProgress" is on; otherwise at once.
    void runAmc();
    void toggleRegionEditing();
    // The drag and track modes take the left button while one is on.
    bool manualMouse(QMouseEvent* event);

    CDidoRedDoc* video_;
    VideoPlayback playback_;
    QTimer* playTimer_;
    QSlider* slider_;
    QPointer<RunProgress> progress_;
    QPointer<FlyingSpotWindow> flyingSpot_;
    QString paneText_[3];
    ManualMovement manual_;
    // "FCD by line drawing": lines on the FCD list that have had their density shown.
    bool fcdDrawing_ = false;
    int fcdLinesSeen_ = 0;
    bool fcdToolActive() const;
};
