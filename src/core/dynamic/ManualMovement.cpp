/*
 * Turns press, move and release positions into offset changes on the document. Each accepted move
 * applies only the change since the last accepted one, so vector_ equals what the drag has put on
 * the shown frame.
 */
#include "core/dynamic/ManualMovement.h"

#include "core/dynamic/CDidoRedDoc.h"

void ManualMovement::toggle(CDidoRedDoc& doc, Mode mode) {
    // Ends the drag at the point the vector already reaches, so the move inside release adds
    // nothing.
    if (dragging_) release(doc, {start_.x + vector_.x, start_.y + vector_.y}, true);
    mode_ = mode_ == mode ? Mode::Off : mode;
}

bool ManualMovement::press(CDidoRedDoc& doc, DimPoint p) {
    if (mode_ == Mode::Off || !doc.hasFrames() || doc.amc.running() || doc.movie->processing()) return false;
    dragging_ = true;
    start_ = p;
    vector_ = {0, 0};
    return true;
}

void ManualMovement::move(CDidoRedDoc& doc, DimPoint p) {
    if (!dragging_) return;
    const DimPoint now{p.x - start_.x, p.y - start_.y};
    // A refused move leaves vector_ unchanged, so the next move asks for the whole difference
    // again.
    if (doc.moveFrame(now.x - vector_.x, now.y - vector_.y)) vector_ = now;
}

void ManualMovement::release(CDidoRedDoc& doc, DimPoint p, bool shift) {
    if (!dragging_) return;
    move(doc, p);
    dragging_ = false;
    if (mode_ == Mode::Drag) {
        if (!shift) doc.shiftLaterFrames(vector_.x, vector_.y);
    } else {
        doc.moveFrame(-vector_.x, -vector_.y);
        if (!shift) doc.shiftLaterFrames(-vector_.x, -vector_.y);
    }
    vector_ = {0, 0};
}

void ManualMovement::goToFrame(CDidoRedDoc& doc, int i) {
    if (!doc.hasFrames()) return;
    const bool carry = mode_ == Mode::Track && dragging_;
    if (carry) doc.moveFrame(-vector_.x, -vector_.y);
    doc.selectFrame(i);
    if (carry) doc.moveFrame(vector_.x, vector_.y);
}
