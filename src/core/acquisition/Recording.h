#pragma once
// Recording without a window: the record rectangle, the names of recordings,
// the sequence settings' arithmetic, and a session that records from the open
// camera into a movie (memory, a movie file or an AVI) and reports how it went.
// The recorder document and the command-line tool both use it.

#include "core/image/ImageRect.h"

#include <ctime>
#include <string>

class CZRMovie;

// The live region of interest clipped to the frame; an empty one is the whole frame.
ImageRect recordRectangle(const ImageRect& roi, int frameWidth, int frameHeight);

// folder/base + "-%Y%m%d_%H%M%S" (local time) + extension, or, when that file
// exists already, the same with "_1", "_2" ... before the extension: a
// recording never replaces a file.
std::string recordingPath(const std::string& folder, const std::string& base, std::time_t when,
                          const std::string& extension);
// `stem` + extension, or the first of stem_1, stem_2 ... + extension that does not exist.
std::string freshPath(const std::string& stem, const std::string& extension);

// The Image Sequence Settings arithmetic: the duration of `frames` kept
// frames with `skip` dropped between each, and the frames that fill a duration.
double sequenceSeconds(int frames, int skip, int fps);
int framesForSeconds(double seconds, int skip, int fps);

struct RecordingFigures {
    int frames = 0;     // frames in the movie
    int dropped = 0;    // frames lost: missed + behind
    int missed = 0;     // frames the camera sent while the program was busy elsewhere
    int behind = 0;     // frames the disc or encoder had no room for
    double seconds = 0; // from the first request to the stop
    double fps = 0;     // frames / seconds
    std::string device; // the camera's name
    // A recording into an AVI: the time its encoding took after the stop, and
    // why the AVI was not written ("" when it was; the frames then stay in
    // the movie file beside it).
    double encodeSeconds = 0;
    std::string encodeError;
};

// Records `frames` frames (every skip + 1-th) of the open camera into `movie`:
// into memory for an empty path, else into that ".mve" or ".avi" file. The
// frame loop waits for each frame, so it suits callers without an event loop.
class RecordingSession {
public:
    bool start(CZRMovie& movie, int frames, const std::string& path, int skip, const ImageRect& rect,
               std::string& error);
    // Waits for and takes the next frame; false once the recording is over.
    bool step(int waitMilliseconds = 1000);
    // Ends the recording and finishes the movie (an AVI is encoded now).
    RecordingFigures stop();

private:
    CZRMovie* movie_ = nullptr;
    double startTime_ = 0;
    int silentWaits_ = 0;
};
