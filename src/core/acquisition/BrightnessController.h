#pragma once
// The brightness controller: keeps the picture's brightness at a target by
// adjusting the flash duration (realised by the camera as exposure time). The
// camera layer feeds it every converted frame and applies its flash output.
//
// Brightness is the mean grey level of the whole picture (colour frames with
// the frame conversion's grey weights), a steadier and fairer measure than a
// few sampled rows. Settings: section "autoflashcontrol".

#include <cstdint>

class CZRimage;

class BrightnessController {
public:
    void loadSettings();
    void saveSettings() const;
    void setFrameRate(double fps);
    // The user's flash (slider) or the camera's at opening: flash and lastGood.
    void setFlash(int us);
    void processFrame(const CZRimage& image);

    // The mean grey level of an image (grey or blue-green-red), 0..255; -1
    // for an image without pixels or of another kind.
    static int measure(const CZRimage& image);

    bool on = true;
    int target = 170;
    int goodErr = 15;
    int noTissue = 30;
    int flashMin = 40;
    int flashMax = 5000;
    double rc = 4.0;
    double gain = 10.0;
    double lines = 8.0; // kept and shown; the whole picture is measured
    int brightness = 0;
    int flash = 500;
    int lastGood = 500;
    double alpha = 0.0;
};

BrightnessController& brightnessController();
