#pragma once
// ZBasicfgDoc: the live acquisition document. While live it shows the camera's
// grab image; Stop freezes the current frame into an ordinary image document
// ("Frozen Video Input") that can be measured and saved like any other. F4
// (or a freeze-and-save request) saves the frame with its information text,
// once or as a timed series.
//
// The camera belongs to the live view: the view opens it (fginit) and closes
// it (fgterm); this document only runs, stops and reads it. The timed series
// is driven from outside: the view's timer calls seriesTick every timerint
// seconds while seriesRunning().

#include "core/analysis/document/ZBasicDoc.h"
#include "core/analysis/view/ViewZoom.h"

#include <ctime>
#include <string>
#include <utility>

namespace LiveText {
inline constexpr const char* Live = "Live Video Input";
inline constexpr const char* Frozen = "Frozen Video Input";
inline constexpr const char* NewTitle = "Video";
inline constexpr const char* MarkerLabel = "Marker Image";
inline constexpr const char* OpenNewFile = "Open the new file?";
inline constexpr const char* NoCamera = "Could not initialise video input device.";
// The fixed form of the capture time: the text is stored in files.
inline constexpr const char* TimeFormat = "%a %d %b %Y %H:%M:%S";
} // namespace LiveText

class ZBasicfgDoc : public ZBasicDoc {
public:
    int32_t timerN = 0;   // images of a timed series
    int32_t timerint = 2; // seconds between them
    std::string timedBase;
    int32_t frameSkip = 0;
    std::string info; // the information texts appended so far
    std::string lastSavedPath;
    bool quietSave = false;
    std::string label;
    bool live = false;

    bool OnNewDocument() override;
    // Writes the region of interest back to "fgdoc".
    void OnCloseDocument();

    // Run: the document shows the live picture (the camera must be open).
    bool run();
    // Stop: the current frame becomes the document's image with its information.
    void freeze();
    // A new image of the camera's size and kind, holding the current frame.
    void recreateImage();

    // The information text of the current frame; the first call after Run also
    // takes the frame into the image and stamps the capture time.
    std::string informationText(std::time_t now);
    void appendInformation(std::time_t now);

    // Saving while live: the frame is frozen into the image with its
    // information, written, and the document is live again. False when the
    // write failed.
    bool saveLive(const std::string& path, std::time_t now);
    // A timed save: `name` without extension, empty for "now" (then the base
    // name and a time stamp). Never replaces a file. False when nothing was saved.
    bool doTimedSave(const std::string& name, std::time_t now);
    // F4 and the freeze-and-save request: with a name, saves under it; without,
    // saves a timed image and starts (or, when one runs, stops) a timed series.
    bool freezeAndSave(const std::string& name, std::time_t now);

    bool seriesRunning() const { return seriesNext_ > 0; }
    int seriesNext() const { return seriesNext_; }
    void stopSeries() { seriesNext_ = 0; }
    // One tick of the series timer: saves the next image; false once the series is over.
    bool seriesTick(std::time_t now);

    // After the last save: whether to ask "Open the new file?" (not after a timed save).
    bool shouldOfferToOpen() const { return offerToOpen_; }

    // "directories": the recording folder and base name.
    static std::string baseName();

    // File Save and Save As while live or frozen: the frame with its
    // information is written, and the document stays live when it was.
    bool saveCommand(bool askForName);
    bool OnCommand(int commandId) override;
    bool commandState(int commandId, bool& enabled, bool& checked) override;

    // What the live view's dialogs decide (ZBasicfgDocSettings.cpp).
    // Timer: both values stored and written to "fgdoc".
    void setTimer(int images, int seconds);
    // Select camera: 12 colour, 11 monochrome; the camera reopens, live again
    // when it was. False when the camera could not be reopened.
    bool selectCamera(int cameraType);
    struct GrabSize {
        int width = 200, height = 100;
        bool fixedPixelSize = true, fullSize = true;
    };
    GrabSize grabSize() const;
    void setGrabSize(const GrabSize& size);
    // Video Input: this camera has one channel, which becomes channel 1.
    void setVideoInput();
    void toggleShowErrors();
    // Half resolution: the binning setting flips; the calibration follows
    // only a change of the camera's own binning, which this camera lacks.
    void toggleHalfResolution();
    // The pixel clock (accepted, no effect); "dograbchk" becomes 1.
    void setPixelClock(int mhz);

    // "average of selection": the current frame is taken into the image (when
    // live), then the mean of the pixels in the region of interest (the whole
    // image without one) is shown and returned; "" without an image.
    std::string averageOfSelection();
    // The mean of the pixels of `image` in `region`, as the text shown.
    static std::string averageText(const CZRimage& image, const ArchiveRect& region);

    // The live window's zoom in "zoomx" and "zoomy" of "fgdoc": the zoom's
    // numerator and denominator (1 and 1 for 1:1), so a zoom of the ladder
    // reads back as it was. Two equal values above 1 are an older file's
    // whole factor; anything off the ladder reads as the nearest zoom on it.
    static std::pair<int, int> zoomKeys(ViewZoom zoom);
    static ViewZoom zoomFromKeys(int zoomX, int zoomY);
    static void storeZoom(ViewZoom zoom);
    static ViewZoom storedZoom();

    // The grab check ("dograbchk" of "fgdoc", every "grabchkmsecs" ms while
    // live). When the camera reports a stalled grab its message is asked
    // (Yes/No/Cancel): Yes restarts the grab, No leaves it, Cancel turns the
    // check off ("dograbchk" 0).
    enum class GrabCheck { Running, Restarted, Left, Off };
    GrabCheck checkGrab();
    static bool grabCheckOn();
    static int grabCheckMilliseconds();

private:
    int seriesNext_ = 0;
    bool cameraBinning_ = false;
    bool offerToOpen_ = false;
};
