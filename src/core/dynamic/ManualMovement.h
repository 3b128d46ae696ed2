#pragma once
// The manual movement correction of the video window, as a small state machine
// over the video document (the window passes in image positions):
//
// - Drag mode: the button grabs the frame shown; each move adds the change of
//   the drag vector to that frame's offsets. Release adds the whole vector to
//   every later frame up to the range end as well, unless Shift is held.
// - Track mode: while the button is held the drag vector stays on whatever
//   frame is shown: changing frames takes it off the frame left and puts it on
//   the frame entered. Release takes it off the frame shown and, unless Shift
//   is held, takes it off every later frame up to the range end.
//
// The two modes exclude each other.

#include "core/dimensions/DimGeometry.h"

class CDidoRedDoc;

class ManualMovement {
public:
    enum class Mode { Off, Drag, Track };

    Mode mode() const { return mode_; }
    // A mode's command: selecting the mode on again turns it off. A drag under
    // way ends as a release with Shift (only the frame shown keeps it).
    void toggle(CDidoRedDoc& doc, Mode mode);
    bool dragging() const { return dragging_; }
    // The vector applied so far.
    DimPoint vector() const { return vector_; }

    // False when the mode is off or the video cannot be moved (the press is not taken).
    bool press(CDidoRedDoc& doc, DimPoint p);
    void move(CDidoRedDoc& doc, DimPoint p);
    void release(CDidoRedDoc& doc, DimPoint p, bool shift);
    // Goes to frame i, carrying the vector along in track mode.
    void goToFrame(CDidoRedDoc& doc, int i);

private:
    Mode mode_ = Mode::Off;
    bool dragging_ = false;
    DimPoint start_, vector_;
};
