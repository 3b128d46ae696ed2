// Video document: importing movie files, AVI files and raw frames, and the
// uncompressed AVI export.

#include "core/dynamic/CDidoRedDoc.h"

#include "core/dynamic/VideoRuns.h"
#include "core/movie/RawImport.h"
#include "core/shell/Log.h"

#include <cmath>
#include <filesystem>
#include <numeric>

namespace {
void failImport(UserPrompts& prompts, const CZRMovie& movie, const std::string& path) {
    // The movie's own error text wins; otherwise a generic message names the path.
    prompts.message(movie.errorText().empty() ? "Cannot open the movie \"" + path + "\"."
                                              : movie.errorText());
}
} // namespace

bool CDidoRedDoc::importMovie(const std::string& path) {
    // The movie is released and its headers cleared before opening, along with the document's
    // pairs and spare value.
    CZRMovie& m = ensureMovie();
    m.release();
    m.headers.clear();
    moviePath = path;
    pairs.assign(1, VideoPair{});
    spareValue = 0;
    const bool ok = m.open(path);
    // A failed open is reported, yet the document still takes the new path, frame count and title
    // and is marked changed.
    if (!ok) failImport(prompts(), m, path);
    framesToRecord = m.count;
    m.selectImage(0);
    syncImage();
    SetTitle("imported");
    changed();
    return ok;
}

bool CDidoRedDoc::importAvi(const std::string& path) {
    CZRMovie& m = ensureMovie();
    m.release();
    m.headers.clear();
    // Only what the user chose: a regular file, read through the AVI demuxer.
    std::error_code ec;
    // Short-circuit order: a missing or non-regular path is never opened, and a file opened in any
    // mode but AVI counts as a failure.
    const bool ok = std::filesystem::is_regular_file(path, ec) && m.open(path) && m.mode == MovieMode::Avi;
    if (!ok) {
        failImport(prompts(), m, path);
        // Released again so a file opened in another mode is not kept.
        m.release();
        syncImage();
        return false;
    }
    framesToRecord = m.count;
    spareValue = 0;
    pairs.assign(1, VideoPair{});
    // The rate comes from the header's rate over scale, such as 30000/1001 for about 29.97 fps;
    // otherwise the previous fps stays.
    if (m.rate > 0 && m.scale > 0) fps = double(m.rate) / m.scale;
    // 29.97 fps gives a 33 ms interval; the floor of 1 keeps rates above 1000 fps from giving 0.
    playbackInterval = std::max(1, int(1000 / fps));
    moviePath = path;
    SetTitle("imported avi");
    history += path + " imported\r\n";
    m.selectImage(0);
    syncImage();
    changed();
    return true;
}

bool CDidoRedDoc::importRaw(const std::string& headerPath) {
    const RawImportHeader header = readRawImportHeader(headerPath);
    CZRMovie& m = ensureMovie();
    m.headers.clear();
    const bool ok = m.importRaw(header.rawPath, header.width, header.height, header.frames);
    // Only an import that produced no frames at all fails; a partial one goes on with the frames
    // it has.
    if (!ok && m.count == 0) {
        failImport(prompts(), m, header.rawPath);
        syncImage();
        return false;
    }
    moviePath.clear(); // the frames live in memory until saved
    fps = 30.0;
    playbackInterval = 33;
    framesToRecord = m.count;
    spareValue = 0;
    pairs.assign(1, VideoPair{});
    // A zero or negative magnification in the header leaves the calibration unchanged.
    if (header.magnification > 0)
        SetMagnification(header.magnification, header.magnification, "raw", 0, false, false);
    SetTitle("raw ops");
    m.selectImage(0);
    syncImage();
    changed();
    return true;
}

bool CDidoRedDoc::OnImport() {
    auto chosen = prompts().chooseOpenFile("Import", VideoDocText::ImportFilter, documentFolder());
    // An empty chosen path is treated like a cancel.
    return chosen && !chosen->empty() && importMovie(*chosen);
}

bool CDidoRedDoc::OnImportAvi() {
    auto chosen = prompts().chooseOpenFile("Import AVI", VideoDocText::ImportAviFilter, documentFolder());
    return chosen && !chosen->empty() && importAvi(*chosen);
}

std::string CDidoRedDoc::exportPath() const {
    // Named after the movie; a movie with no file of its own after the
    // document, never a bare "-export.avi" wherever the program runs.
    std::string stem =
        movie && !movie->fileName.empty() && movie->mode != MovieMode::Memory ? movie->fileName : moviePath;
    if (stem.empty() && !GetPathName().empty()) {
        stem = GetPathName();
        const size_t dot = stem.find_last_of('.');
        // The extension is cut only when the dot is not the name's first character:
        // "/data/run.vid" gives "/data/run", while "/data/.cfg" and ".cfg" stay whole.
        if (dot != std::string::npos && dot > stem.find_last_of('/') + 1) stem.erase(dot);
    }
    if (stem.empty()) return {};
    // A generated name never replaces an earlier export: the next free number goes on.
    std::string name = stem + "-export.avi";
    std::error_code ec;
    // symlink_status makes even a dangling link count as taken; the numbering runs
    // "clip-export.avi", then "clip-export-1.avi", "clip-export-2.avi".
    for (int k = 1; std::filesystem::exists(std::filesystem::symlink_status(name, ec)); ++k)
        name = stem + "-export-" + std::to_string(k) + ".avi";
    return name;
}

// The frame rate as a rational the AVI header can carry exactly: 29.97
// stays 30000/1001 instead of becoming 30.
AviRate aviRateFor(double fps, const CZRMovie* movie) {
    // A movie rate that already equals fps is kept exactly as its header had it.
    if (movie && movie->rate > 0 && movie->scale > 0 &&
        std::fabs(double(movie->rate) / movie->scale - fps) < 1e-9)
        return {movie->rate, movie->scale};
    // Zero, negative or non-finite fps falls back to 30/1.
    if (!(fps > 0 && std::isfinite(fps))) return {30, 1};
    // The first scale that makes fps a near whole number wins, reduced by the gcd: 30000/1001 fps
    // gives 30000/1001 at scale 1001, and 29.97 gives 29970/1000, reduced to 2997/100; scale
    // 100000 is always accepted.
    for (int scale : {1, 1001, 1000, 100000}) {
        const double r = fps * scale;
        // Stopping above 2e9 keeps the rounded rate within int.
        if (r > 2e9) break;
        if (std::fabs(r - std::round(r)) < 1e-6 * scale || scale == 100000) {
            int rate = int(std::lround(r));
            const int g = std::gcd(rate, scale);
            return {rate / std::max(g, 1), scale / std::max(g, 1)};
        }
    }
    // Reached when fps times a scale tops 2e9 before any scale matched.
    return {int(std::lround(fps)), 1};
}

std::unique_ptr<MovieRun> CDidoRedDoc::exportAviRun() {
    if (!hasFrames()) return nullptr;
    const std::string path = exportPath();
    // Without a movie file or document path there is nothing to name the export after.
    if (path.empty()) {
        prompts().message("Save the video first: the export is named after its movie file.");
        return nullptr;
    }
    logPrintf("converting %s\n", path.c_str());
    int first = 0, last = 0;
    normalisedRange(first, last);
    return std::make_unique<VideoExportRun>(*this, path, aviRateFor(fps, movie.get()), first, last);
}
