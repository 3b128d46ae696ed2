// Video document: life cycle, the movie behind it, saving beside the record,
// the status texts and the settings commands.

#include "core/dynamic/CDidoRedDoc.h"

#include "core/movie/MovieFrameView.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
// Strips the last extension only when its dot lies after the last '/'. "rec.dcs" gives "rec",
// while "v1.2/rec" is returned unchanged.
std::string withoutExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot)
                                                                                   : path;
}

// The file name of a stored path, whichever separator it was written with.
std::string baseName(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The error_code overload reports a failure as false instead of throwing; an empty path is false.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}
} // namespace

CDidoRedDoc::CDidoRedDoc() = default;

CDidoRedDoc::~CDidoRedDoc() {
    image.reset(); // the view looks into the movie: let it go first
}

CZRMovie& CDidoRedDoc::ensureMovie() {
    if (!movie) movie = std::make_unique<CZRMovie>();
    return *movie;
}

bool CDidoRedDoc::OnNewDocument() {
    if (!ZBasicDoc::OnNewDocument()) return false;
    ensureMovie();
    return true;
}

// As in the destructor, the view goes before the movie releases its frames. The movie object
// itself is kept.
void CDidoRedDoc::DeleteContents() {
    image.reset();
    if (movie) movie->release();
    pairs.clear();
    flyingSpot.clear();
    storedHeaders_.clear();
    results.reset();
    ZBasicDoc::DeleteContents();
}

// Without frames the image becomes null. Otherwise an existing MovieFrameView is only repointed,
// and an image of any other kind is replaced by a new view.
void CDidoRedDoc::syncImage() {
    if (!hasFrames()) {
        image.reset();
        return;
    }
    auto* view = dynamic_cast<MovieFrameView*>(image.get());
    if (!view) {
        auto fresh = std::make_unique<MovieFrameView>();
        view = fresh.get();
        image = std::move(fresh);
    }
    CZRimage& frame = movie->currentImage();
    view->viewBuffer(frame.data, frame.width, frame.height, frame.stride, frame.colourSet, frame.dataLimit());
    view->frameNumber = frame.frameNumber;
    view->fieldMode = frame.fieldMode;
    view->xOrigin = frame.xOrigin;
    view->yOrigin = frame.yOrigin;
    // The display table is built when the frame is drawn, not for every frame a run visits.
    view->palette = palette;
    view->blackZero = zeroAsBlack ? 1 : 0;
}

void CDidoRedDoc::selectFrame(int i) {
    if (!hasFrames()) return;
    movie->selectImage(i);
    syncImage();
    UpdateAllViews(nullptr);
}

// Out-of-range ends fall back to the movie's ends, and an inverted range collapses to empty. With
// 10 frames, (-1, -1) gives 0..10, (12, 4) gives 0..4, and (5, 3) gives 5..5.
void CDidoRedDoc::normalisedRange(int& first, int& last) const {
    const int n = frameCount();
    first = rangeFirst < 0 || rangeFirst >= n ? 0 : rangeFirst;
    last = rangeLast < 0 || rangeLast > n ? n : rangeLast;
    if (last < first) last = first;
}

// ---- opening ---------------------------------------------------------------

bool CDidoRedDoc::OnOpenDocument(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    // Lowercased so that ".AVI" is imported too. The imported record is named path + ".dcs", e.g.
    // "clip.avi.dcs", so a later save uses the base "clip.avi".
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".avi") {
        loadSettings();
        DeleteContents();
        if (!importAvi(path)) return false;
        SetPathName(path + ".dcs");
        SetModifiedFlag(false);
        return true;
    }
    if (!ZBasicDoc::OnOpenDocument(path)) return false;
    // Captured before the movie and results are opened. The final flag is set if it was set here
    // or became set while opening, e.g. by openLinkedMovie relinking a moved movie.
    const bool modified = IsModified();
    openLinkedMovie();
    if (!resultsPath.empty()) {
        // The stored results path is tried first, then a file of the same name in the record's
        // folder. If no file is found or it does not open, `results` stays empty and the open
        // still succeeds.
        std::string found =
            isRegularFile(resultsPath) ? resultsPath : documentFolder() + baseName(resultsPath);
        if (isRegularFile(found)) {
            auto opened = std::make_unique<CResultDoc>();
            opened->quiet = true;
            opened->setAppState(&state());
            if (opened->OnOpenDocument(found)) results = std::move(opened);
        }
    }
    SetModifiedFlag(modified || IsModified());
    return true;
}

bool CDidoRedDoc::openLinkedMovie() {
    CZRMovie& m = ensureMovie();
    if (moviePath.empty()) return false;
    std::string found = moviePath;
    if (!isRegularFile(found)) {
        // Moved together with the record: the movie lies beside it.
        const std::string beside = documentFolder() + baseName(moviePath);
        if (isRegularFile(beside)) {
            found = beside;
        } else {
            char text[1200];
            std::snprintf(text, sizeof text, VideoDocText::CannotFindMovie, moviePath.c_str());
            logPrintf("%s\n", text);
            prompts().message(text, UserPrompts::Icon::Exclamation);
            auto chosen = prompts().chooseOpenFile("Open", VideoDocText::MovieFilter, documentFolder());
            // Cancelling the file choice, or choosing nothing, leaves the movie unopened and the
            // stored link as it was.
            if (!chosen || chosen->empty()) return false;
            found = *chosen;
        }
    }
    // The record's headers go in first: they carry offsets a movie file does not hold.
    m.release();
    m.headers = storedHeaders_;
    if (!m.open(found)) {
        if (!m.errorText().empty()) prompts().message(m.errorText());
        syncImage();
        return false;
    }
    // A movie found beside the record or chosen by the user becomes the new link. The record is
    // marked changed so that the new link gets saved.
    if (found != moviePath) {
        moviePath = found;
        SetModifiedFlag(true);
    }
    m.selectImage(0);
    syncImage();
    return true;
}

// ---- saving ----------------------------------------------------------------

std::string CDidoRedDoc::freeMovieName(const std::string& base) const {
    // Never over a file of the user's: an existing name gets a numeric suffix.
    const std::string ext = compressOutput() ? ".z.avi" : ".mve";
    std::string name = base + ext;
    std::error_code ec;
    // symlink_status counts a dangling link as an existing name. With rec.mve and rec-1.mve
    // present, the result is rec-2.mve; a name that is already the movie's own file is kept.
    for (int k = 1; fs::exists(fs::symlink_status(name, ec)) && !(movie && name == movie->fileName); ++k)
        name = base + "-" + std::to_string(k) + ext;
    return name;
}

bool CDidoRedDoc::saveMovieBeside(const std::string& base) {
    if (!hasFrames()) return true;
    CZRMovie& m = *movie;
    int first = 0, last = 0;
    normalisedRange(first, last);
    // True when the normalised range covers every frame, as it does with no range selected.
    const bool whole = first == 0 && last == m.count;
    // The user's own movie file stays where it is, linked; anything else (a
    // product of processing, frames in memory, a range) is written beside the record.
    if (whole && m.linked && m.mode != MovieMode::Memory && !moviePath.empty() && m.fileName == moviePath)
        return true;
    const std::string target = freeMovieName(base);
    const int previous = m.current;
    // Success also needs the movie to refer to the target afterwards, because moviePath is taken
    // from m.fileName below.
    if (!m.save(target, first, last) || m.fileName != target) {
        prompts().message(m.errorText().empty() ? "The movie could not be saved as " + target + "."
                                                : m.errorText());
        syncImage();
        return false;
    }
    moviePath = m.fileName;
    history +=
        "images " + std::to_string(first) + " to " + std::to_string(last) + " saved as " + moviePath + "\r\n";
    if (!whole) {
        // The movie now holds exactly the range.
        rangeFirst = rangeLast = -1;
        // The shown frame keeps its place within the range. With range 10..20 and frame 15 shown,
        // frame 5 is selected; a frame outside the range is clamped to the nearer end.
        m.selectImage(std::clamp(previous - first, 0, m.count - 1));
    }
    syncImage();
    return true;
}

bool CDidoRedDoc::OnSaveDocument(const std::string& path) {
    const std::string base = withoutExtension(path);
    logPrintf("video saving %s\n", path.c_str());
    // The movie is saved first so that the record written below stores its new moviePath. A
    // failure here stops before anything else is written.
    if (!saveMovieBeside(base)) return false;
    if (results) {
        const std::string rst = base + ".rst";
        if (results->OnSaveDocument(rst)) resultsPath = rst;
    }
    const std::string previousPath = GetPathName();
    // The record always gets ".dcs", whatever extension `path` had. If writing fails, the name
    // held before is restored.
    const bool ok = CdbDocument::OnSaveDocument(base + ".dcs");
    if (!ok && !previousPath.empty()) SetPathName(previousPath);
    return ok;
}

bool CDidoRedDoc::saveAs(const std::string& path) {
    // These are saveMovieBeside's conditions for keeping the link, with "no range selected" in
    // place of "whole range". Answering No clears moviePath, which makes saveMovieBeside write a
    // copy beside the new record.
    if (hasFrames() && movie->linked && !moviePath.empty() && movie->fileName == moviePath &&
        movie->mode != MovieMode::Memory && !rangeSelected()) {
        const auto answer =
            prompts().question(moviePath + VideoDocText::KeepLink, false, UserPrompts::Answer::Yes);
        if (answer == UserPrompts::Answer::No) moviePath.clear();
    }
    return OnSaveDocument(path);
}

// ---- status texts ----------------------------------------------------------

std::string CDidoRedDoc::imageStatusText() const {
    char text[64];
    std::snprintf(text, sizeof text, "Image# %03i/%03i", currentFrame(), frameCount());
    return text;
}

std::string CDidoRedDoc::fieldStatusText() const {
    char text[64];
    const long number = hasFrames() ? long(movie->currentImage().frameNumber) : 0L;
    std::snprintf(text, sizeof text, "Field# %3li", number);
    return text;
}

std::string CDidoRedDoc::timeStatusText() const {
    const double rate = fps > 0 && std::isfinite(fps) ? fps : 30.0;
    // There are two fields per frame. 4500 fields at 30 frames per second give 75 s, shown as
    // "01:15.00"; a zero, negative or non-finite fps counts as 30.
    const double t = hasFrames() ? movie->elapsedFields() / (2.0 * rate) : 0.0;
    const int minutes = int(t / 60);
    char text[64];
    std::snprintf(text, sizeof text, "%02i:%05.2f", minutes, t - 60.0 * minutes);
    return text;
}

// ---- settings and selection ------------------------------------------------

bool CDidoRedDoc::setRange(int first, int last) {
    // -1 stands for "from the first" / "to the last"; anything else must lie in the movie.
    const int n = frameCount();
    // With 100 frames, (10, -1) and (-1, 5) are accepted and (10, 10) is refused. max(n, 1) lets
    // first be 0 in a movie with no frames.
    if (first < -1 || last < -1 || first >= std::max(n, 1) || last > n ||
        (first >= 0 && last >= 0 && last <= first))
        return false;
    rangeFirst = first;
    rangeLast = last;
    UpdateAllViews(nullptr);
    return true;
}

bool CDidoRedDoc::setPlaybackInterval(int ms) {
    if (ms < 1 || ms > 60000) return false;
    playbackInterval = ms;
    return true;
}

bool CDidoRedDoc::setProperties(const std::string& path, double framesPerSecond, int aviRate, int aviScale) {
    // A rate of 0 would divide every timing by zero.
    if (!(framesPerSecond > 0 && framesPerSecond <= 100000) || aviRate < 0 || aviScale < 0) return false;
    moviePath = path;
    fps = framesPerSecond;
    // 25 fps gives 40 ms. Above 1000 fps the quotient truncates to 0 and is raised to 1. A rate or
    // scale of 0 leaves the movie's value as it is.
    playbackInterval = std::max(1, int(1000 / fps));
    if (movie) {
        if (aviRate > 0) movie->rate = aviRate;
        if (aviScale > 0) movie->scale = aviScale;
    }
    SetModifiedFlag(true);
    return true;
}

void CDidoRedDoc::toggleCalculateVelocities() {
    // Any value other than 1, not only 0, becomes 1.
    calculateVelocities = calculateVelocities == 1 ? 0 : 1;
}

// Read from the program's settings on every call, so it is the same for every document and is not
// part of the record.
bool CDidoRedDoc::compressOutput() {
    return settings().getInt("Dynamic settings", "compressoutput", 0) != 0;
}

void CDidoRedDoc::toggleCompressOutput() {
    settings().setInt("Dynamic settings", "compressoutput", compressOutput() ? 0 : 1);
}

bool CDidoRedDoc::OnDirectories() {
    const std::string now = settings().getString("directories", "tempdir", "");
    auto chosen = prompts().chooseFolder(VideoDocText::TempFolderTitle, now);
    // A cancelled or empty choice keeps the stored folder.
    if (!chosen || chosen->empty()) return false;
    settings().setString("directories", "tempdir", *chosen);
    return true;
}

void CDidoRedDoc::noteProcessed(const std::string& line) {
    history += line;
    imageChanged = 1;
    SetModifiedFlag(true);
}

// ---- deletion questions ----------------------------------------------------

std::unique_ptr<MovieRun> CDidoRedDoc::deleteFramesRun(bool deleteSelected) {
    if (!hasFrames() || !rangeSelected()) return nullptr;
    char text[160];
    std::snprintf(text, sizeof text,
                  deleteSelected ? VideoDocText::DeleteSelected : VideoDocText::DeleteNonselected, rangeFirst,
                  rangeLast);
    // Only a Yes answer goes on to the deletion. The question shows the range ends as stored.
    if (prompts().question(text, false, UserPrompts::Answer::Yes) != UserPrompts::Answer::Yes) return nullptr;
    return deleteFramesRunUnasked(deleteSelected);
}
