#pragma once
// The live view's and the recorder's dialogs. Each only collects values: the
// caller hands them to the document, which applies them.

#include "core/acquisition/CDynaRecDoc.h"
#include "core/acquisition/FrameGrabber.h"
#include "core/acquisition/ZBasicfgDoc.h"
#include "core/image/ImageRect.h"

#include <QString>

#include <optional>

class QWidget;

struct TimerValues {
    int images = 0;  // timerN
    int seconds = 2; // timerint
};
std::optional<TimerValues> askTimer(QWidget* parent, const TimerValues& current);
std::optional<int> askFrameSkip(QWidget* parent, int current);
// 12 colour, 11 monochrome.
std::optional<int> askCameraType(QWidget* parent, int current);
// Sizes show in calibrated units (`scaleX`, `scaleY` per pixel) when the pixel size is fixed.
std::optional<ZBasicfgDoc::GrabSize> askGrabSize(QWidget* parent, const ZBasicfgDoc::GrabSize& current,
                                                 double scaleX, double scaleY, const std::string& units);
// Shows "not supported" and the channel; true on OK.
bool askVideoInput(QWidget* parent, int channel);
std::optional<int> askPixelClock(QWidget* parent, const FgCapabilities& caps, int current);
// Image Sequence Settings: `rect` is the record rectangle, `fps` the whole frame
// rate, `bytesPerPixel` 3 for a colour grab and 1 for grey.
std::optional<CDynaRecDoc::SequenceSettings> askImageSequence(QWidget* parent,
                                                              const CDynaRecDoc::SequenceSettings& current,
                                                              const ImageRect& rect, int fps,
                                                              int bytesPerPixel);

// The texts of the Image Sequence Settings dialog for these values.
struct SequenceTexts {
    QString duration, source, memory, rate;
};
SequenceTexts sequenceTexts(int frames, int skip, const ImageRect& rect, int fps, int bytesPerPixel);
