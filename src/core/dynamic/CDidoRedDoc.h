#pragma once
// CDidoRedDoc: the document of a video (".dcs"). An image document whose image
// is always the movie's current frame, so every image tool works on the frame
// shown; the video commands run over the frames of the selected range.
//
// The file holds the image-document record, a link to the movie file (".mve"
// or ".avi") and the per-frame headers; the frames stay in the movie file.
//
// Ownership: the document owns its movie and the results document saved
// beside it. `image` is a view of the movie's current frame (it never owns
// pixels): after anything that changes the movie, syncImage() points it anew.
// Long commands are step runs (MovieRun): start, step per frame, cancel,
// finish; the desktop program drives them from a timer with a progress
// window, the command-line tool and tests loop over them.

#include "core/analysis/document/ZBasicDoc.h"
#include "core/db/CResultDoc.h"
#include "core/dynamic/AmcSettings.h"
#include "core/movie/CZRMovie.h"
#include "core/movie/MovieRuns.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VideoDocText {
inline constexpr const char* CannotFindMovie = "Cannot find image file %s.\nPlease specify new location.";
inline constexpr const char* MovieFilter = "ZR videos (*.mve)|*.mve|All files|*.*||";
inline constexpr const char* ImportFilter = "Movies (*.mve)|*.mve|All files (*.*)|*.*||";
inline constexpr const char* ImportAviFilter = "Movies (*.avi)|*.avi|All files (*.*)|*.*||";
inline constexpr const char* KeepLink =
    " yes = keep link to this movie file, no = make a copy with new name.";
inline constexpr const char* DeleteNonselected = "delete all images except image %i upto image %i?";
inline constexpr const char* DeleteSelected = "delete all images from image %i upto image %i?";
inline constexpr const char* TempFolderTitle = "Select Temporary work folder";
inline constexpr const char* NoMovie = "The video has no frames.";
inline constexpr const char* NoColourPlanes = "The frames hold no colour planes (a raw Bayer mosaic).";
} // namespace VideoDocText

// One integer pair of the list the view draws.
class AmcRun;
class AverageRun;
class CbvRun;
class CDim;
class FocusCheckRun;
class InFocusAverageRun;
class WidthsRun;
class ZchartDoc;

struct VideoPair {
    int32_t a = 0;
    int32_t b = 0;
    bool operator==(const VideoPair&) const = default;
};

class CDidoRedDoc : public ZBasicDoc {
public:
    static constexpr int32_t VideoRecordVersion = 6;

    CDidoRedDoc();
    ~CDidoRedDoc() override;

    // --- the record ---
    int32_t playbackInterval = 20; // ms between frames in playback
    int32_t framesToRecord = 300;
    int32_t skipFrames = 0;
    std::vector<VideoPair> pairs;
    int32_t spareValue = 0;
    std::string moviePath;
    std::unique_ptr<CZRMovie> movie; // created on first need
    double fps = 30.0;
    std::string resultsPath;
    int32_t rangeFirst = -1, rangeLast = -1; // -1: from the first / to the last frame
    int32_t calculateVelocities = 1;
    std::vector<double> flyingSpot; // one value per frame, or empty
    uint8_t amcThenAverage = 0;
    AmcSettings amc; // movement-correction settings and the state of a run
    std::unique_ptr<CResultDoc> results;
    int32_t videoVersionRead = VideoRecordVersion;

    // --- framework operations ---
    void Serialize(Archive& ar) override;
    bool OnNewDocument() override;
    // An ".avi" name is imported; anything else is read as a ".dcs" record
    // whose movie is then opened (found beside the record when it moved, or
    // asked for).
    bool OnOpenDocument(const std::string& path) override;
    // Saves the movie beside the record (base name + ".mve" or ".z.avi" when
    // it has no file of the user's), the results document as base + ".rst",
    // then the record as base + ".dcs".
    bool OnSaveDocument(const std::string& path) override;
    // Save As: for a movie file of the user's and no range, asks whether to
    // keep the link (Yes) or copy the movie under the new name (No).
    bool saveAs(const std::string& path);
    void DeleteContents() override;
    std::string defaultExtension() const override { return ".dcs"; }

    // --- commands (CDidoRedDocCommandMap.cpp) ---
    // The video's own commands (imports, exports, settings, frame-wide
    // processing, offsets); the rest goes to the image document.
    bool OnCommand(int commandId) override;
    bool commandState(int commandId, bool& enabled, bool& checked) override;
    // Where long commands run: the desktop program drives them from its
    // window with a progress window and Cancel; without a host they run to
    // their end here, with the wait cursor.
    using RunHost = std::function<void(std::unique_ptr<MovieRun> run, const std::string& title)>;
    void setRunHost(RunHost host) { runHost_ = std::move(host); }
    // False when there is no run or it ran here and failed.
    bool startRun(std::unique_ptr<MovieRun> run, const std::string& title);
    // A filter over every frame of the range with its stored parameters;
    // window sizes are asked.
    bool OnFrameFilter(int commandId);
    bool OnPlaybackSkip();
    // Asks for a picture file and subtracts it from every frame.
    bool OnSubtractPicture();
    // No run may start while one writes the frames.
    bool idle() const;

    // --- frames ---
    bool hasFrames() const { return movie && movie->count > 0; }
    int frameCount() const { return movie ? movie->count : 0; }
    int currentFrame() const { return movie ? movie->current : 0; }
    // Selects frame i (out of range: frame 0), points the image at it and updates the views.
    void selectFrame(int i);
    // Points `image` at the movie's current frame (null without frames).
    void syncImage();
    CZRMovie& ensureMovie();
    // The range as every command reads it: first..last-1 inside the movie.
    void normalisedRange(int& first, int& last) const;
    bool rangeSelected() const { return rangeFirst >= 0 && rangeLast >= 0; }

    // --- status texts of the view ---
    std::string imageStatusText() const; // "Image# %03i/%03i"
    std::string fieldStatusText() const; // "Field# %3li"
    std::string timeStatusText() const;  // "%02i:%05.2f"

    // --- import and export ---
    bool importMovie(const std::string& path);
    bool importAvi(const std::string& path);
    // The raw 10-bit import from a header file (frames in its ".raw" twin).
    bool importRaw(const std::string& headerPath);
    bool OnImport();
    bool OnImportAvi();
    // The uncompressed export to the movie's name + "-export.avi" ("-export-1.avi" ...
    // when that exists); named after the document for a movie with no file, else empty.
    std::string exportPath() const;
    std::unique_ptr<MovieRun> exportAviRun();

    // --- settings and selection ---
    bool setRange(int first, int last);
    bool setPlaybackInterval(int ms);
    // The "Video Sequence Properties" dialog's values; false (nothing changed) when refused.
    bool setProperties(const std::string& path, double framesPerSecond, int aviRate, int aviScale);
    void toggleCalculateVelocities();
    static bool compressOutput();
    static void toggleCompressOutput();
    // Asks for the temporary work folder and stores it.
    bool OnDirectories();

    // --- movement correction (CDidoRedDocAmc.cpp) ---
    // A run over the range with the "movement" settings read now; engine 1
    // takes the rectangles of the "amc" list, each on the frame its label
    // names. Null (with a message) when a label names no frame of the range.
    // Without loadSettings the run takes `amc` as it stands.
    std::unique_ptr<AmcRun> amcRun(bool loadSettings = true);
    // The end of a run: an engine-1 base becomes amcBaseDocument, the document
    // is modified and the views follow.
    void amcFinish(AmcRun& run);
    // "AMC without display": the whole run at once.
    bool amcWithoutDisplay();
    // The movie file's name without extension + "-AMCbase.cs1".
    std::string amcBasePath() const;
    // The base built from the regions by the last engine-1 run, named
    // amcBasePath(), for the desktop program to open as an image window.
    std::unique_ptr<ZBasicDoc> amcBaseDocument;
    // "Reset offsets to zero" on the range.
    bool resetOffsets();
    // The parameters dialog's OK: takes and stores the "movement" settings;
    // refused while a run is in progress.
    bool setAmcParameters(const AmcSettings& edited);
    // "Edit AMC regions": the "amc" list shown and current, and the engine set
    // to the regions (stored); off hides it again and goes back to the list
    // that was current.
    void setAmcRegionEditing(bool on);
    bool amcRegionEditing() const { return amcRegionEditing_; }
    // Gives every unlabelled region of the "amc" list the number of the frame
    // shown, the frame it was drawn on. Returns how many were labelled.
    int labelNewAmcRegions();
    // "&Correlate": the rms map of frame `second` against frame `first`, both
    // binned `bins` times, as a new image document; null with a message when
    // a number is out of range.
    std::unique_ptr<ZBasicDoc> correlateFrames(int first, int second, int bins);
    // The same after asking "First image number", "Second image number" and
    // "Number of bin steps to use"; null when a question is cancelled.
    std::unique_ptr<ZBasicDoc> OnCorrelate();
    // "full AMC regions correlation": a run is prepared as for a start, the
    // regions of its base are compared with the frame shown at every shift of
    // the coarsest level, and the run is finished again (an engine-1 base is
    // then in amcBaseDocument). Null with a message when no run can start.
    std::unique_ptr<ZBasicDoc> amcRegionsCorrelation();

    // --- manual movement correction ---
    // Moves the frame shown by (dx, dy) (its header follows).
    bool moveFrame(int dx, int dy);
    // Moves every frame after the one shown, up to the range end.
    bool shiftLaterFrames(int dx, int dy);
    // "Export Movement correction results...": the file written, or nothing.
    std::optional<std::string> exportMovementResults();

    // --- frame-wide processing (runs over the range) ---
    // A filter of the image document on every frame, inside the ROI.
    std::unique_ptr<MovieRun> filterRun(FilterCommand command, const FilterParameters& parameters);
    // "Remove single dust mark" on every frame; null without an ROI.
    std::unique_ptr<MovieRun> removeDustRun();
    // A raw Bayer mosaic into colour frames, or into grey: a new movie.
    std::unique_ptr<MovieRun> colourPlanesRun();
    std::unique_ptr<MovieRun> convertToGreyRun();
    // Subtracts a picture file from every frame; null (with a message) when it
    // cannot be read or its size differs from the frames'.
    std::unique_ptr<MovieRun> subtractImageRun(const std::string& picturePath);
    std::unique_ptr<MovieRun> subtractTraceRun();
    // To the next frame, or (toCurrent) to the frame current now.
    std::unique_ptr<MovieRun> squareDifferencesRun(bool toCurrent);
    // Keeps only the range (nonselected) or everything but the range
    // (selected), after asking. Null when refused, answered No, or no range.
    std::unique_ptr<MovieRun> deleteFramesRun(bool deleteSelected);
    // The same without asking.
    std::unique_ptr<MovieRun> deleteFramesRunUnasked(bool deleteSelected);

    // --- focus, averages, widths and velocities (CDidoRedDocFocus.cpp) ---
    // "Average whole sequence" over the range.
    std::unique_ptr<AverageRun> averageRun();
    // "Average all in focus": asks for "divs" (stored in "focus"/"divs") unless
    // given; null when the question is cancelled or the answer is not a number.
    std::unique_ptr<InFocusAverageRun> inFocusAverageRun(std::optional<int> divs = std::nullopt);
    std::unique_ptr<FocusCheckRun> focusCheckRun();
    // "Capillary Width vs. time" over the dimensions of the current list.
    std::unique_ptr<WidthsRun> widthsRun();
    // "Calculate CBV": a line scan along every line of the current list.
    std::unique_ptr<CbvRun> cbvRun();
    // Flying-spot values: one per frame, remade (all 0) when their count
    // differs from the frame count.
    void ensureFlyingSpot();
    double flyingSpotValue(int frame);
    bool setFlyingSpot(int frame, double value);
    // "Chart flying spot velocities": one trace "velocity" over "secs".
    std::unique_ptr<ZchartDoc> flyingSpotChart();
    // The flying-spot window's velocity for a dimension: its calibrated
    // measure times fps x 0.5, truncated.
    double flyingSpotVelocity(const CDim& dim) const;
    // Beside the video and named after it: its movie's (or record's) folder and
    // stem + `suffix`, with a numeric suffix when that file exists; empty for
    // a video that has no file yet.
    std::string besideVideo(const std::string& suffix) const;

    // Appends a line to the processing history and marks the document changed.
    void noteProcessed(const std::string& line);

    // The movie file name beside a record: base + ".mve" (".z.avi" with
    // "compressoutput"), or base + "-1.mve" ... when a file of that name exists.
    std::string freeMovieName(const std::string& base) const;

private:
    bool openLinkedMovie();
    bool saveMovieBeside(const std::string& base);
    void readRecordExtension(Archive& ar);
    void writeRecordExtension(Archive& ar);
    std::vector<FrameHeader> storedHeaders_; // the record's table, for a movie not yet open
    RunHost runHost_;
    bool amcRegionEditing_ = false;
    int listBeforeRegions_ = UserList;
};
