#pragma once
// The camera layer's module state, shared by its own files only.

#include "core/acquisition/CaptureLibrary.h"
#include "core/acquisition/FrameGrabber.h"
#include "core/image/CZRchildimage.h"
#include "core/image/ImageRect.h"

#include <memory>
#include <vector>

struct FgState {
    static constexpr size_t SavedCount = 7;
    struct Saved {
        float value = 0;
        int autoFlag = 0;
        bool present = false;
    };

    int device = -1;
    int deviceCount = 0;
    bool initialised = false;
    bool grabbing = false;
    CaptureParams captureParams;
    std::vector<uint32_t> captureBuffer;
    std::unique_ptr<CZRimage> grabImage;
    std::unique_ptr<CZRchildimage> viewImage;
    std::unique_ptr<CZRchildimage> recImage;
    CZRMovie* recMovie = nullptr;
    bool recording = false;
    bool movieFull = false;
    ImageRect recRect;
    int skipFrames = 0;
    int skipCountdown = 0;
    unsigned frameCounter = 0;
    int framesGrabbed = 0;
    int currentFlash = 0;
    Saved saved[SavedCount];
    int zoomX = 1, zoomY = 1;

    std::unique_ptr<CaptureLibrary> library;
    std::string deviceName;
    std::string deviceOverride;
    int missedAtGrab = 0;
    std::function<void()> frameReady;
    FgSettings settings;
};

FgState& fgState();
// The recording step of fgcheck: hands the frame to the movie when it is kept.
void fgRecordFrame();
// Makes the camera layer the movies' source of frames (or stops it being one).
void fgInstallMovieAcquisition(bool install);
