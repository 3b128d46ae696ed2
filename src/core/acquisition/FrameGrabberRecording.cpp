// The camera layer's recording path: the record image over the grab image, the
// movie it feeds, skipping frames, and the movie's view of the camera.

#include "core/acquisition/FrameGrabber.h"
#include "core/acquisition/FrameGrabberState.h"
#include "core/movie/CZRMovie.h"
#include "core/movie/MovieAcquisition.h"
#include "core/shell/Log.h"

#include <algorithm>

namespace {
// Lets a movie drive the camera layer. Each override forwards to the functions below, and
// isFeeding alone reads FgState directly.
class FgMovieAcquisition : public MovieAcquisition {
public:
    double framesPerSecond() const override { return fgSettings().fps; }
    // The open frame's colour set wins. With no camera, the grabColour setting picks Colour or
    // Grey.
    int colourSet() const override {
        const CZRimage* grab = fgGrabImage();
        return grab ? grab->colourSet : fgSettings().grabColour ? ColourSet::Colour : ColourSet::Grey;
    }
    void startFeeding(CZRMovie& movie, int skip, int left, int top, int width, int height) override {
        // fgAllocbufs runs first because fgRecordMovie refuses to start without a record image,
        // and only fgAllocbufs creates one. A size that does not fit the frame stops here.
        if (fgAllocbufs(width, height)) fgRecordMovie(&movie, skip, left, top, width, height);
    }
    void stopFeeding(CZRMovie& movie) override { fgStopRecording(&movie); }
    bool isFeeding(const CZRMovie& movie) const override {
        const FgState& s = fgState();
        return s.recording && s.recMovie == &movie;
    }
};

// One instance for the whole run, so fgInstallMovieAcquisition can compare its address.
FgMovieAcquisition& fgMovieAcquisition() {
    static FgMovieAcquisition acquisition;
    return acquisition;
}

// Rebinds the record image to recRect of the current grab image. The frame number is saved and
// restored around usedataof. Does nothing while either image is missing.
void pointRecImage() {
    FgState& s = fgState();
    if (s.recImage && s.grabImage) {
        const int frameNumber = s.recImage->frameNumber;
        s.recImage->usedataof(s.grabImage.get(), s.recRect);
        s.recImage->frameNumber = frameNumber;
        std::copy_n("r", 2, s.recImage->name);
    }
}
} // namespace

// Clears the link only while it still points here, so a source installed since is left alone.
void fgInstallMovieAcquisition(bool install) {
    if (install)
        setMovieAcquisition(&fgMovieAcquisition());
    else if (movieAcquisition() == &fgMovieAcquisition())
        setMovieAcquisition(nullptr);
}

// Returns 1 once the record image exists and covers width x height at the frame's top left.
// Returns 0 with no camera or a size outside 1..frame size, e.g. 1300 x 480 against a 1280 x 960
// frame.
int fgAllocbufs(int width, int height) {
    FgState& s = fgState();
    if (!s.grabImage) {
        logPrintf("fgAllocbufs. no camera\n");
        return 0;
    }
    // The record image is a view of the frame: a size the frame cannot hold
    // would record a smaller picture than the movie's frames.
    if (width < 1 || height < 1 || width > s.grabImage->width || height > s.grabImage->height) {
        logPrintf("fgAllocbufs. %ix%i does not fit the %ix%i frame\n", width, height, s.grabImage->width,
                  s.grabImage->height);
        return 0;
    }
    if (!s.recImage) {
        try {
            s.recImage = std::make_unique<CZRchildimage>();
        } catch (const std::bad_alloc&) {
            logPrintf("fgAllocbufs. new recimage exception!\n");
            return 0;
        }
        logPrintf("fgAllocbufs. new recimage ok\n");
    }
    // Placed at the top left. fgSetRecOrigin moves it afterwards.
    s.recRect = {0, 0, width, height};
    pointRecImage();
    return 1;
}

int fgFreebufs() {
    fgState().recImage.reset();
    return 1;
}

// For example, a 640-wide rectangle asked at x = 1000 in a 1280-wide frame lands at x = 640.
// Without a grab image the origin is taken as given.
int fgSetRecOrigin(int x, int y) {
    FgState& s = fgState();
    const int w = s.recRect.width(), h = s.recRect.height();
    // The rectangle keeps its size and stays inside the frame.
    if (s.grabImage) {
        x = std::clamp(x, 0, std::max(0, s.grabImage->width - w));
        y = std::clamp(y, 0, std::max(0, s.grabImage->height - h));
    }
    s.recRect = {x, y, x + w, y + h};
    pointRecImage();
    return 1;
}

// Needs a record image from an earlier fgAllocbufs, sizes it again, places it, resets the skip
// counters and starts grabbing.
int fgRecordMovie(CZRMovie* movie, int skip, int x, int y, int width, int height) {
    FgState& s = fgState();
    if (!s.recImage) {
        logPrintf("fgRecordMovie. recimage==null!\n");
        return 0;
    }
    if (!fgAllocbufs(width, height)) return 0;
    s.recMovie = movie;
    fgSetRecOrigin(x, y);
    // A negative skip counts as 0, which keeps every frame.
    s.skipFrames = std::max(skip, 0);
    s.recImage->frameNumber = -1;
    s.skipCountdown = -1; // the first frame is kept
    s.movieFull = false;
    s.recording = true;
    fggrab();
    return 1;
}

// A stop for any movie but the one being fed is ignored and still returns 1. Grabbing keeps
// running either way.
int fgStopRecording(CZRMovie* movie) {
    FgState& s = fgState();
    if (movie != s.recMovie) return 1;
    s.recording = false;
    s.recMovie = nullptr;
    logPrintf("fgStopRecording:\n");
    return 1;
}

// Returns 0 when the full movie has just been stopped, 1 while recording may go on.
int fgRecordDone() {
    FgState& s = fgState();
    if (s.recMovie && s.recording && s.movieFull) {
        s.recMovie->stopRecording(); // calls fgStopRecording through the movie's camera link
        return 0;
    }
    return 1;
}

// With skip 2, the countdown goes -1 (keep), 2, 1, 0 (keep), and so on: one frame in every three
// reaches the movie.
void fgRecordFrame() {
    FgState& s = fgState();
    if (!s.recording) return;
    if (s.skipCountdown > 0) {
        --s.skipCountdown;
        return;
    }
    // Restarted before the checks below, so a frame skipped for lack of a movie still spaces the
    // next kept frame.
    s.skipCountdown = s.skipFrames;
    if (!s.recImage || !s.recMovie || s.movieFull) return;
    pointRecImage();
    s.recImage->frameNumber = int(s.frameCounter);
    // A result of -1 means the movie is full. Grabbing stops here, and fgRecordDone stops the
    // movie on its next call.
    if (s.recMovie->addImage(s.recImage.get(), FieldMode::Frame, true) == -1) {
        fgstop();
        s.movieFull = true;
    }
}
