/*
 * Implements the recorder document's recording cycle. startRecording copies the live document's
 * calibration and region into this document, chooses a file path when direct2disc is set, and has
 * the movie record while the camera layer feeds it; stopRecording ends both, makes the movie the
 * document's video and, for an AVI target, starts an encode run whose callback finishes the stop.
 * finishStop then saves the document beside its movie. While encoding_ is set, saving and new
 * sequence settings are refused; showRecordedFrame points the document's image at the movie's
 * newest frame without copying.
 */
#include "core/acquisition/CDynaRecDoc.h"

#include "core/acquisition/FrameGrabber.h"
#include "core/acquisition/Recording.h"
#include "core/acquisition/ZBasicfgDoc.h"
#include "core/db/AppState.h"
#include "core/movie/AviRecordingEncodeRun.h"
#include "core/movie/MovieFrameView.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"
#include "core/shell/UserPrompts.h"

#include <filesystem>

namespace {
constexpr const char* Dynamic = "Dynamic settings";
} // namespace

void CDynaRecDoc::readFrameRate() {
    fps = settings().getDouble("miravel", "fps", 30.0);
    // The negated test also catches NaN; anything outside (0, 1000] becomes 30, and framePeriod is
    // whole milliseconds, 30 fps giving 33.
    if (!(fps > 0 && fps <= 1000)) fps = 30.0;
    framePeriod = int32_t(1000 / fps);
}

bool CDynaRecDoc::OnNewDocument() {
    if (!CDidoRedDoc::OnNewDocument()) return false;
    const SettingsStore& s = settings();
    framesToRecord = s.getInt(Dynamic, "no of frames", 300);
    skipFrames = s.getInt(Dynamic, "skip frames", 0);
    readFrameRate();
    ensureMovie().loop = uint8_t(s.getInt(Dynamic, "loop", 1) != 0);
    return true;
}

bool CDynaRecDoc::OnSaveDocument(const std::string& path) {
    // Stopping can start an AVI encode, which the check below then refuses to save over.
    if (recording) stopRecording();
    if (encoding_) {
        // The movie file the document would name goes once the AVI is written.
        prompts().message("The recording is being encoded; save it when that has finished.");
        return false;
    }
    return CDidoRedDoc::OnSaveDocument(path);
}

bool CDynaRecDoc::startRecording(ZBasicfgDoc* live, std::time_t now) {
    // Needs a live document and an open grab device (a negative number means none).
    if (!live || fgDevice() < 0) return false;
    const CZRimage* grab = fgGrabImage();
    const ImageRect roi{live->roi.left, live->roi.top, live->roi.right, live->roi.bottom};
    const ImageRect rect = recordRectangle(roi, grab->width, grab->height);
    magName = live->magName;
    xScale = live->xScale;
    yScale = live->yScale;
    calibrated = live->calibrated;
    userUnits = live->userUnits;
    if (!live->live) live->run();
    // Any range selection of a previous video is cleared.
    rangeFirst = rangeLast = -1;
    startTime = now;

    std::string title = RecorderText::Recording;
    std::string path;
    if (settings().getInt(Dynamic, "direct2disc", 1)) {
        const std::string folder = settings().getString("directories", "recorddir", "");
        const std::string base = settings().getString("directories", "basename", "");
        // The extension follows compressOutput: .avi when compressing, .mve otherwise; the title
        // shows the path without it.
        path = recordingPath(folder, base, now, compressOutput() ? ".avi" : ".mve");
        title += std::filesystem::path(path).replace_extension().string();
    }
    SetTitle(title);
    CZRMovie& m = ensureMovie();
    m.loop = uint8_t(settings().getInt(Dynamic, "loop", 1) != 0);
    image.reset(); // the image views the movie: never across a new recording
    shownRecorded_ = -1;
    // The path is empty when direct2disc is off, so the movie records into memory.
    m.Record(framesToRecord, path, skipFrames, rect.left, rect.top, rect.width(), rect.height(), true);
    recording = 1;
    // Success is judged by whether the camera layer is recording, not by Record; on failure a
    // recording the movie did start is stopped, and its error text, if any, follows the message.
    if (!fgIsRecording()) {
        recording = 0;
        if (m.recording()) m.stopRecording();
        prompts().message(m.errorText().empty()
                              ? RecorderText::FailedToStart
                              : std::string(RecorderText::FailedToStart) + "\n" + m.errorText());
        return false;
    }
    UpdateAllViews(nullptr); // windows on the recorder follow the frames from now on
    return true;
}

void CDynaRecDoc::stopRecording(const std::string& cameraInfo) {
    if (!movie || !recording) return;
    readFrameRate();
    fgStopRecording(movie.get());
    movie->stopRecording();
    recording = 0;
    if (!cameraInfo.empty()) history += cameraInfo;
    // The document path is the movie name with .dcs: the AVI target while an encode is pending,
    // else the movie file, so rec001.avi gives rec001.dcs; an empty name gives no path and no
    // save.
    moviePath = movie->fileName;
    selectFrame(0);
    SetModifiedFlag(true);
    const std::string movieName = movie->encodePending() ? movie->aviTargetName() : movie->fileName;
    const std::string documentPath =
        movieName.empty() ? std::string()
                          : std::filesystem::path(movieName).replace_extension(".dcs").string();
    if (!movie->encodePending()) {
        finishStop(documentPath);
        return;
    }
    SetTitle(RecorderText::Encoding);
    encoding_ = true;
    UpdateAllViews(nullptr);
    startRun(std::make_unique<AviRecordingEncodeRun>(*movie,
                                                     [this, documentPath](bool ok, const std::string& error) {
                                                         encoding_ = false;
                                                         moviePath = movie->fileName;
                                                         selectFrame(0);
                                                         if (!ok) prompts().message(error);
                                                         finishStop(documentPath);
                                                     }),
             "Encoding the recording");
}

void CDynaRecDoc::finishStop(const std::string& documentPath) {
    SetTitle(RecorderText::Recorded);
    // The path is given to the document and shown in the title only when the save succeeded.
    if (settings().getInt(Dynamic, "direct2disc", 1) && !documentPath.empty()) {
        if (OnSaveDocument(documentPath)) {
            SetPathName(documentPath);
            SetTitle(RecorderText::SavedAs + documentPath);
        }
    }
    UpdateAllViews(nullptr);
}

bool CDynaRecDoc::showRecordedFrame() {
    if (!recording || !movie) return false;
    const CZRimage* last = movie->lastRecorded();
    // Nothing new when the view already shows the same frame number from the same buffer.
    if (!last || (image && last->frameNumber == shownRecorded_ && image->data == last->data)) return false;
    // Any other kind of image is replaced by a MovieFrameView that shares the movie's buffer; this
    // is why startRecording resets image.
    auto* view = dynamic_cast<MovieFrameView*>(image.get());
    if (!view) {
        auto fresh = std::make_unique<MovieFrameView>();
        view = fresh.get();
        image = std::move(fresh);
    }
    view->viewBuffer(last->data, last->width, last->height, last->stride, last->colourSet, last->dataLimit());
    view->frameNumber = last->frameNumber;
    view->fieldMode = last->fieldMode;
    view->xOrigin = last->xOrigin;
    view->yOrigin = last->yOrigin;
    view->palette = palette;
    view->blackZero = zeroAsBlack ? 1 : 0;
    shownRecorded_ = last->frameNumber;
    return true;
}

// Stopping hands the live document's information text to the notes; without a live document the
// notes get nothing.
void CDynaRecDoc::toggleRecording(ZBasicfgDoc* live, std::time_t now) {
    if (recording)
        stopRecording(live ? live->informationText(now) : std::string());
    else
        startRecording(live, now);
}

CDynaRecDoc::SequenceSettings CDynaRecDoc::sequenceSettings() const {
    const SettingsStore& s = settings();
    SequenceSettings v;
    v.frames = framesToRecord;
    v.skip = skipFrames;
    // The loop flag comes from the movie when one exists, else from the settings.
    v.loop = movie ? movie->loop != 0 : s.getInt(Dynamic, "loop", 1) != 0;
    v.direct2disc = s.getInt(Dynamic, "direct2disc", 1) != 0;
    v.folder = s.getString("directories", "recorddir", "");
    v.baseName = s.getString("directories", "basename", "");
    return v;
}

bool CDynaRecDoc::applySequenceSettings(const SequenceSettings& values) {
    if (recording || encoding_) return false;
    // Only a modified document with frames is offered for saving, and not when quiet; Cancel, or a
    // failed save, keeps the contents and leaves the settings unchanged.
    if (IsModified() && hasFrames() && !quiet) {
        const UserPrompts::Answer answer =
            prompts().question("Save changes to " + GetTitle() + "?", true, UserPrompts::Answer::No);
        if (answer == UserPrompts::Answer::Cancel) return false;
        if (answer == UserPrompts::Answer::Yes && !DoSave(false)) return false;
    }
    DeleteContents();
    // At least one frame and no negative skip: 0 frames becomes 1 and a skip of -3 becomes 0.
    framesToRecord = std::max(values.frames, 1);
    skipFrames = std::max(values.skip, 0);
    SetModifiedFlag(true);
    const SettingsStore& s = settings();
    s.setInt(Dynamic, "no of frames", framesToRecord);
    s.setInt(Dynamic, "skip frames", skipFrames);
    s.setInt(Dynamic, "loop", values.loop ? 1 : 0);
    s.setInt(Dynamic, "direct2disc", values.direct2disc ? 1 : 0);
    setRecordDir(appState(), values.folder);
    s.setString("directories", "basename", values.baseName);
    ensureMovie().loop = uint8_t(values.loop ? 1 : 0);
    UpdateAllViews(nullptr);
    return true;
}
