#pragma once
// CDynaRecDoc: the recorder. A video document that fills its movie from the
// live camera, into memory or straight into a movie file or an AVI in the
// recording folder; a finished recording is an ordinary video that plays,
// cuts, analyses and saves like any other. ZRcytoDoc is the kind the recorder
// template makes; it adds nothing.
//
// The live document owns the camera: a recording needs it (null: nothing
// happens). The frames reach the movie through the camera layer's frame loop.

#include "core/dynamic/CDidoRedDoc.h"

#include <ctime>

class ZBasicfgDoc;

namespace RecorderText {
inline constexpr const char* Recording = "Recording Video Sequence ";
inline constexpr const char* Recorded = "Recorded Video Sequence ";
inline constexpr const char* Encoding = "Encoding Video Sequence ";
inline constexpr const char* SavedAs = "video saved as ";
inline constexpr const char* FailedToStart = "failed to start recording!";
} // namespace RecorderText

class CDynaRecDoc : public CDidoRedDoc {
public:
    uint8_t recording = 0;
    int32_t framePeriod = 33; // ms
    std::time_t startTime = 0;

    // Reads "no of frames" and "skip frames", the "fps" setting, and the loop flag.
    bool OnNewDocument() override;
    // A running recording is stopped first.
    bool OnSaveDocument(const std::string& path) override;

    // Start: the record rectangle from the live region of interest, the
    // movie's record call, the camera feeding it. False (with the message
    // shown) when the camera is not recording afterwards.
    bool startRecording(ZBasicfgDoc* live, std::time_t now);
    // Stop: the movie finishes and becomes the document's video; with
    // "direct2disc" the document is saved beside its movie. `cameraInfo` is
    // the live document's information text, added to the notes. A recording
    // for an AVI is encoded first, as a run (startRun); the document is saved
    // when it ends. While it runs, encoding() is true.
    void stopRecording(const std::string& cameraInfo = {});
    bool encoding() const { return encoding_; }
    // While recording: points the image at the frame stored last, where it
    // lies (no copy). False when there is no newer frame to show.
    bool showRecordedFrame();
    void toggleRecording(ZBasicfgDoc* live, std::time_t now);

    // The Image Sequence Settings dialog's values.
    struct SequenceSettings {
        int frames = 300;
        int skip = 0;
        bool loop = true;
        bool direct2disc = true;
        std::string folder;
        std::string baseName;
    };
    SequenceSettings sequenceSettings() const;
    // OK of the dialog: when the document may drop what it holds (a modified
    // recording is offered for saving first), it is cleared, takes the values
    // and writes them to the settings. False when the user kept the contents.
    bool applySequenceSettings(const SequenceSettings& values);

private:
    void readFrameRate();
    // The end of a stop: the title, and the save beside the movie.
    void finishStop(const std::string& documentPath);
    bool encoding_ = false;
    int shownRecorded_ = -1; // frame number of the recorded frame shown
};

class ZRcytoDoc : public CDynaRecDoc {};
