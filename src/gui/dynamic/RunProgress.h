#pragma once
// Drives a step run (MovieRun) from a timer with a progress window and a
// Cancel button, so the window never freezes: each timer tick runs steps for
// a few tens of milliseconds, then lets the event loop breathe. In batch use
// (no dialogs) the run goes through at once.
//
// Ownership: the RunProgress owns the run and deletes itself when it ends.

#include "core/movie/MovieRuns.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>

#include <functional>
#include <memory>

class QTimer;
class QWidget;

class RunProgress : public QObject {
    Q_OBJECT
public:
    // Starts `run`; `done` gets finish()'s result. Returns the driver (null
    // when the run did not start: `done` has then been called with false).
    static RunProgress* drive(std::unique_ptr<MovieRun> run, QWidget* parent, const QString& title,
                              std::function<void(bool)> done, std::function<void()> tick = {});
    // Batch mode: runs go through without a window.
    static void setSynchronous(bool on);
    // Whether runs go through at once (batch work: nobody watches).
    static bool synchronous();

    QProgressDialog* dialog() const { return dialog_; }
    // One step per tick of a 1 ms timer, so that each step is seen (the
    // movement correction redraws every frame it aligns).
    void stepEachTick();
    // Cancels the run and finishes it now (its window is closing).
    void cancelNow();
    // The driver of the run in progress, or null.
    static RunProgress* active();

private:
    RunProgress(std::unique_ptr<MovieRun> run, QWidget* parent, const QString& title,
                std::function<void(bool)> done, std::function<void()> tick);
    ~RunProgress() override;
    void stepSome();
    void end();

    std::unique_ptr<MovieRun> run_;
    std::function<void(bool)> done_;
    std::function<void()> tick_;
    QPointer<QProgressDialog> dialog_;
    QTimer* timer_ = nullptr;
    int sliceMs_ = 40; // steps run for this long per tick, at least one
};
