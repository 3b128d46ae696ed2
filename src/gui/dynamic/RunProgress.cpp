/*
 * Runs a MovieRun either at once or in slices driven by a zero-interval timer, with a window-modal
 * progress dialog whose Cancel button cancels the run. drive starts the run; in batch mode, or
 * when start fails, it finishes the run and calls done before returning null. Otherwise a
 * RunProgress takes over: stepSome runs steps per tick until the run has no more or is cancelled,
 * and end finishes the run, hides the dialog, schedules its own deletion and calls done. A
 * file-level pointer records the newest driver for active() until that driver ends.
 */
#include "gui/dynamic/RunProgress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>

namespace {
// Process-wide state: the batch flag set through setSynchronous, and the driver reported by
// active().
bool runSynchronously = false;
RunProgress* current = nullptr;
} // namespace

void RunProgress::setSynchronous(bool on) {
    runSynchronously = on;
}

bool RunProgress::synchronous() {
    return runSynchronously;
}

RunProgress* RunProgress::active() {
    return current;
}

RunProgress* RunProgress::drive(std::unique_ptr<MovieRun> run, QWidget* parent, const QString& title,
                                std::function<void(bool)> done, std::function<void()> tick) {
    if (!run) {
        if (done) done(false);
        return nullptr;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor covers start() alone and is restored before any dialog appears.
    const bool started = run->start();
    QApplication::restoreOverrideCursor();
    // A run that failed to start is not stepped, but finish() is still called so done receives its
    // result.
    if (!started || runSynchronously) {
        if (started)
            while (run->step()) {
            }
        const bool ok = run->finish();
        if (done) done(ok);
        return nullptr;
    }
    return new RunProgress(std::move(run), parent, title, std::move(done), std::move(tick));
}

RunProgress::RunProgress(std::unique_ptr<MovieRun> run, QWidget* parent, const QString& title,
                         std::function<void(bool)> done, std::function<void()> tick)
    : QObject(parent), run_(std::move(run)), done_(std::move(done)), tick_(std::move(tick)) {
    current = this;
    // The dialog's range 0..1000 turns the run's progress fraction into thousandths: a progress of
    // 0.4567 shows as 456.
    dialog_ = new QProgressDialog(QString::fromStdString(run_->progressText()), "Cancel", 0, 1000, parent);
    dialog_->setObjectName("runProgress");
    dialog_->setWindowTitle(title);
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(0);
    // With auto reset and auto close off, reaching the maximum neither hides nor resets the
    // dialog; only end hides it.
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setValue(0);
    dialog_->show();
    connect(dialog_, &QProgressDialog::canceled, this, [this] { run_->cancel(); });
    timer_ = new QTimer(this);
    // A zero interval fires whenever the event loop is idle, so steps run back to back while input
    // and painting still get through between ticks.
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &RunProgress::stepSome);
    timer_->start();
}

RunProgress::~RunProgress() {
    if (current == this) current = nullptr;
    if (dialog_) dialog_->deleteLater();
}

void RunProgress::stepSome() {
    QElapsedTimer slice;
    slice.start();
    // A run cancelled between ticks takes no further step and ends below.
    bool more = !run_->cancelled();
    while (more) {
        more = run_->step();
        // The checks come after the step, so each tick runs at least one step; with sliceMs_ at 0
        // it runs exactly one.
        if (run_->cancelled() || slice.elapsed() >= sliceMs_) break;
    }
    if (tick_) tick_();
    if (dialog_) {
        dialog_->setLabelText(QString::fromStdString(run_->progressText()));
        dialog_->setValue(int(run_->progress() * 1000));
    }
    if (!more || run_->cancelled()) end();
}

// Used where each step must be drawn: one step per tick of a 1 ms timer instead of a 40 ms slice.
void RunProgress::stepEachTick() {
    sliceMs_ = 0;
    timer_->setInterval(1);
}

void RunProgress::cancelNow() {
    run_->cancel();
    end();
}

// Called once, from stepSome or cancelNow; the timer stops first so no further tick steps a
// finished run.
void RunProgress::end() {
    timer_->stop();
    const bool ok = run_->finish();
    if (dialog_) dialog_->hide();
    // done is moved out and current cleared before it is called, so a new run started inside done
    // becomes the active driver; deleteLater defers deletion to the event loop, so this object is
    // still alive while done runs.
    auto done = std::move(done_);
    if (current == this) current = nullptr;
    deleteLater();
    if (done) done(ok);
}
