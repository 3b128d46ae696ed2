/*
 * Runs movement correction on a movie: each frame in a range is aligned to a base image, and its
 * offset is stored in the movie. amcStart clamps the range, then builds or reuses the base, works
 * out the shift limits and the threshold, and opens the log. amcStep then aligns one frame per
 * call, using the block matcher or one of the fast engines. It decides whether the base moves to
 * another frame, and advance ends the run at s.end. AmcRun wraps this for a caller: start checks
 * and fills the settings, step repeats until it returns false, and finish closes the log and
 * clears the run state.
 */
#include "core/dynamic/Amc.h"

#include "core/analysis/filters/BoxFilter.h"
#include "core/analysis/filters/GreyBin.h"
#include "core/dimensions/CDimList.h"
#include "core/dynamic/AmcBlockMatch.h"
#include "core/dynamic/AmcFast.h"
#include "core/dynamic/AmcRmsMap.h"
#include "core/movie/CZRMovie.h"
#include "core/shell/Log.h"
#include "core/shell/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// Returns null when the log is not open, so callers test a single pointer before writing.
std::ostream* logOf(CZRMovie& movie) {
    return movie.amcLog.is_open() ? &movie.amcLog : nullptr;
}

std::string fixed1(double value) {
    return fixedText(value, 1);
}

bool isFast(int engine) {
    return engine == AmcEngine::Whole || engine == AmcEngine::Regions;
}

// The base made of the regions, each copied from its own frame: the base
// covers their bounding box (offsets at its corner), white elsewhere, and the
// regions become base coordinates.
bool buildRegionsBase(CZRMovie& movie, AmcSettings& s, std::ostream* log) {
    const CZRimage& frame = movie.currentImage();
    const ImageRect image{0, 0, frame.width, frame.height};
    std::vector<AmcRegion> inside;
    for (const AmcRegion& r : s.regions) {
        // Each region is clipped to the picture and empty ones are dropped. s.regions is replaced
        // before the failure return, so a caller sees only the clipped regions.
        ImageRect clipped = ImageRect{r.left, r.top, r.right, r.bottom}.normalized().intersected(image);
        if (!clipped.isEmpty())
            inside.push_back({clipped.left, clipped.top, clipped.right, clipped.bottom, r.frame});
    }
    s.regions = inside;
    if (inside.empty()) return false;
    // The base covers the union of the regions. Regions (10,10,50,40) and (30,20,80,60) give a box
    // (10,10,80,60), so the base is 70 by 50.
    ImageRect box{inside[0].left, inside[0].top, inside[0].right, inside[0].bottom};
    for (const AmcRegion& r : inside)
        box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
               std::max(box.bottom, r.bottom)};
    if (!s.base.resizedata(box.width(), box.height(), frame.bytesPerPixel)) return false;
    s.base.xOrigin = box.left;
    s.base.yOrigin = box.top;
    for (int y = 0; y < s.base.height; ++y) std::memset(s.base.row(y), 255, size_t(s.base.rowBytes));
    if (log)
        *log << "RESIZEBASE," << box.width() << ',' << box.height() << ',' << box.left << ',' << box.right
             << '\n';
    CZRimage source;
    const int bpp = frame.bytesPerPixel;
    for (AmcRegion& r : s.regions) {
        if (log) *log << "ADDTOBASE," << r.frame << '\n';
        // A region whose frame cannot be read, or differs in size from the current frame, aborts
        // the build, and the base is left partly filled.
        if (movie.getImage(r.frame, source) < 0 || source.width != frame.width ||
            source.height != frame.height)
            return false;
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(s.base.row(y - box.top) + size_t(r.left - box.left) * bpp,
                        source.row(y) + size_t(r.left) * bpp, size_t(r.right - r.left) * bpp);
        // The regions move into base coordinates only after their pixels are copied: left 30 with
        // box.left 10 becomes 20.
        r.left -= box.left;
        r.right -= box.left;
        r.top -= box.top;
        r.bottom -= box.top;
    }
    return true;
}

// Both of the first two frames are halved three times with Bin2 before their RMS map is taken. The
// threshold lies between the minimum and the average, by `factor`, and is then scaled by 0.25 like
// the three logged figures. For example, average 40, minimum 8 and factor 0.5 give (16+8)*0.25 =
// 6, so thresholdsq is 36.
void autoThreshold(CZRMovie& movie, AmcSettings& s) {
    CZRimage a, b, map;
    AmcRmsFigures figures;
    bool ok = movie.getImage(s.start, a) >= 0 && movie.getImage(s.start + 1, b) >= 0;
    for (int i = 0; i < 3 && ok; ++i) ok = Bin2(a, a) && Bin2(b, b);
    if (ok) amcRmsMap(a, b, map, figures);
    const double threshold = ((figures.average - figures.minimum) * s.factor + figures.minimum) * 0.25;
    s.thresholdsq = threshold * threshold;
    s.avrms = figures.average * 0.25;
    s.minrms = figures.minimum * 0.25;
    s.maxrms = figures.maximum * 0.25;
}

// Writes one "key,value" line per setting and then one line per region. The threshold is logged as
// the square root of thresholdsq, with negatives taken as 0.
void writeHeader(std::ostream& log, const AmcSettings& s, double limit) {
    log << "method," << s.engine << '\n'
        << "width," << s.base.width << '\n'
        << "height," << s.base.height << '\n'
        << "start," << s.start << '\n'
        << "end," << s.end << '\n'
        << "avrms," << fixed1(s.avrms) << '\n'
        << "minrms," << fixed1(s.minrms) << '\n'
        << "maxrms," << fixed1(s.maxrms) << '\n'
        << "threshold," << fixed1(std::sqrt(std::max(s.thresholdsq, 0.0))) << '\n'
        << "thresholdsq," << fixed1(s.thresholdsq) << '\n'
        << "limit," << fixed1(limit) << '\n'
        << "limitx," << s.limitx << '\n'
        << "limity," << s.limity << '\n'
        << "offset," << s.base.xOrigin << ',' << s.base.frameYOrigin() << '\n';
    for (const AmcRegion& r : s.regions)
        log << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << '\n';
}

// The fast engines need their base prepared again after a change of base, with the drift reset to
// zero.
void rebaseTo(CZRMovie& movie, AmcSettings& s, int r) {
    movie.selectImage(r);
    s.base.copyFrom(movie.currentImage());
    s.baseFrame = r;
    if (isFast(s.engine)) {
        s.dx = s.dy = 0;
        amcPrepareBase(s);
    }
    s.rebases.push_back(r);
    if (std::ostream* log = logOf(movie))
        *log << "REBASE TO," << r << ',' << s.base.xOrigin << ',' << s.base.frameYOrigin() << '\n';
}

// Ends the run when the next frame reaches the end.
bool advance(CZRMovie& movie, AmcSettings& s) {
    // At the end the first frame is selected again and the log is closed.
    s.nextFrame += 1;
    if (s.nextFrame < s.end) return true;
    movie.selectImage(0);
    if (movie.amcLog.is_open()) movie.amcLog.close();
    return false;
}

// Frame numbers outside the flag vector are ignored.
void markFrame(AmcSettings& s, int f, bool failed) {
    if (f >= 0 && size_t(f) < s.frameFailed.size()) s.frameFailed[size_t(f)] = failed ? 1 : 0;
}
} // namespace

// An empty path, returned for a movie without a file name, means no log is written.
std::string amcLogPath(const CZRMovie& movie) {
    return movie.fileName.empty() ? std::string() : movie.fileName + ".amclog.txt";
}

// An existing base decides two things: the log is appended to rather than truncated, and the
// regions are moved by the base's origin instead of the base being rebuilt.
bool amcStart(CZRMovie& movie, AmcSettings& s, const std::string& logPath) {
    if (movie.count < 1) return false;
    const bool existingBase = s.base.data != nullptr;
    if (movie.amcLog.is_open()) movie.amcLog.close();
    if (!logPath.empty()) {
        movie.amcLog.open(logPath, existingBase ? std::ios::app : std::ios::trunc);
        if (!movie.amcLog.is_open()) logPrintf("amc: cannot write the log %s\n", logPath.c_str());
    }
    std::ostream* log = logOf(movie);
    s.savedFrame = movie.current;
    // For example, count 100 with start 120 and end -1 becomes start 99 and end 100.
    if (s.start < 0) s.start = 0;
    if (s.start >= movie.count) s.start = movie.count - 1;
    if (s.end < 0 || s.end > movie.count) s.end = movie.count;
    movie.selectImage(s.start);
    s.baseFrame = s.start;
    const CZRimage& frame = movie.currentImage();
    if (existingBase) {
        if (log) *log << "using existing base. lastgoodmatch=" << s.lastGoodMatch << '\n';
        for (AmcRegion& r : s.regions) {
            r.left -= s.base.xOrigin;
            r.right -= s.base.xOrigin;
            r.top -= s.base.yOrigin;
            r.bottom -= s.base.yOrigin;
        }
    } else if (!s.base.copyFrom(frame)) {
        return false;
    } else if (s.engine == AmcEngine::Regions && !buildRegionsBase(movie, s, log)) {
        logPrintf("amc: the regions cannot make a base\n");
        return false;
    }
    movie.selectImage(s.start); // building the base may have read other frames
    s.lastGoodMatch = s.start;
    s.nextFrame = s.start + 1;
    if (s.engine == AmcEngine::Block && !existingBase) {
        // As in the fast engines, a difference counts in full up to 2.5
        // deviations of the difference of two noisy pictures, so the gaps
        // flowing in the blood columns cannot outweigh the stationary picture;
        // the low-pass averages lowpass x lowpass pixels and divides the
        // noise by lowpass.
        const double deviation = amcNoiseLevel(s.base) * std::sqrt(2.0) / std::max(s.lowpass, 1);
        // With noise 3 and lowpass 2 the deviation is 3*1.414/2, about 2.12, and 2.5 times that
        // rounds up to 6. The clip never falls below 4.
        s.blockClip = std::max(int(std::ceil(2.5 * deviation)), 4);
    }
    if (s.engine == AmcEngine::Block && s.lowpass > 0) {
        BoxFilter(s.base, false, s.lowpass);
        s.work.copyFrom(s.base);
    }
    double limit;
    if (s.engine == AmcEngine::Block) {
        limit = s.limit;
        // The limits are width times range times limit over 10000: width 640, range 50 and limit
        // 20 give limitx 64.
        s.limitx = int(s.base.width * s.range * s.limit * 0.0001);
        s.limity = int(s.base.frameHeight() * s.range * s.limit * 0.0001);
    } else {
        limit = s.amclimit2;
        // The fast engines allow a percentage of half the spare room around the reference. In
        // field pictures the reference height is doubled to match the frame height. For example,
        // base 640 and reference 400 give mx 120, and limit 50 then gives limitx 60.
        const int mx = int((s.base.width - s.reference.width()) * 0.5);
        const int my = int((s.base.frameHeight() - s.reference.height() * (s.base.isField() ? 2 : 1)) * 0.5);
        s.limitx = int(mx * limit * 0.01);
        s.limity = int(my * limit * 0.01);
        if (!amcPrepareBase(s)) {
            logPrintf("amc: the frames are too small to bin three times\n");
            return false;
        }
    }
    // A negative thresholdsq, set by AmcRun::start when the threshold is automatic, is replaced
    // here with one derived from the first two frames.
    if (s.thresholdsq < 0) autoThreshold(movie, s);
    if (log) writeHeader(*log, s, limit);
    s.dx = movie.currentImage().xOrigin - s.base.xOrigin;
    s.dy = movie.currentImage().yOrigin - s.base.yOrigin;
    s.failFlags = 0;
    // Failure flags cover every frame of the movie, not only the range being corrected.
    s.frameFailed.assign(size_t(movie.count), 0);
    s.rebases.clear();
    return true;
}

bool amcStep(CZRMovie& movie, AmcSettings& s) {
    if (!s.running()) return false;
    // Stepping back to the last frame makes advance's increment reach s.end, so the run ends and
    // the log closes.
    if (s.nextFrame >= s.end) {
        s.nextFrame = s.end - 1;
        return advance(movie, s);
    }
    const int f = s.nextFrame;
    std::ostream* log = logOf(movie);
    if (log) *log << "amc," << f << ",to," << s.baseFrame << '\n';
    CZRimage& frame = *movie.selectImage(f);
    bool success = true;

    if (s.engine == AmcEngine::Block) {
        const AmcBlockMatcher matcher(s, frame.width, frame.height);
        const int lines = frame.isField() ? 2 : 1;
        int sx = 0, sy = 0;
        if (s.lowpass <= 0) {
            // The match gives the frame's shift (sx,sy) against the base. The frame is moved so
            // its origin becomes the base's origin minus that shift. In field pictures the
            // vertical shift counts twice in frame lines.
            matcher.match(s.base, frame, sx, sy);
            movie.addOffset(s.base.xOrigin - sx - frame.xOrigin,
                            s.base.frameYOrigin() - sy * lines - frame.frameYOrigin());
        } else {
            // The low-pass path matches a filtered copy against the filtered base and never marks
            // the frame as failed. A new base is taken from the filtered copy, so the base stays
            // filtered: always with Previous, never with First, and with any other method only
            // when the shift exceeds the limits.
            s.work.copyFrom(frame);
            BoxFilter(s.work, false, s.lowpass);
            matcher.match(s.base, s.work, sx, sy);
            s.work.xOrigin = s.base.xOrigin - sx;
            s.work.yOrigin = s.base.yOrigin - sy;
            movie.addOffset(s.work.xOrigin - frame.xOrigin, s.work.frameYOrigin() - frame.frameYOrigin());
            markFrame(s, f, false);
            const bool within = std::abs(s.work.xOrigin - s.base.xOrigin) <= s.limitx &&
                                std::abs(s.work.frameYOrigin() - s.base.frameYOrigin()) <= s.limity;
            if (!(s.basemethod != AmcReference::Previous && within) && s.basemethod != AmcReference::First) {
                s.base.copyFrom(s.work);
                s.baseFrame = f;
                s.rebases.push_back(f);
                if (log)
                    *log << "REBASE TO," << f << ',' << s.base.xOrigin << ',' << s.base.frameYOrigin()
                         << '\n';
            }
            return advance(movie, s);
        }
    } else {
        success = amcFastAlign(s, frame, f, log);
        movie.addOffset(0, 0); // the header takes the frame's offsets
    }
    markFrame(s, f, !success);
    // The regions engine keeps the base it built for the whole run.
    if (s.engine == AmcEngine::Regions) return advance(movie, s);

    const CZRimage& placed = movie.currentImage();
    const bool within = std::abs(placed.xOrigin - s.base.xOrigin) <= s.limitx &&
                        std::abs(placed.frameYOrigin() - s.base.frameYOrigin()) <= s.limity;
    // A frame is left as it is when the reference method is not Previous and the frame lies within
    // the limits and aligned.
    if (s.basemethod != AmcReference::Previous && within && success) return advance(movie, s);

    // Previous always moves the base to this frame. Auto moves it here on success. On failure Auto
    // goes back to the last good match, or with `restart` to the frame before. Setting nextFrame
    // to f-1 makes advance return to f, so the failed frame is tried again against the new base.
    // Once baseFrame has caught up with lastGoodMatch, a repeated failure no longer retries.
    if (s.basemethod == AmcReference::Previous) {
        rebaseTo(movie, s, f);
    } else if (s.basemethod == AmcReference::Auto) {
        if (success) {
            s.lastGoodMatch = f;
            rebaseTo(movie, s, f);
        } else if (s.lastGoodMatch > s.baseFrame) {
            rebaseTo(movie, s, s.lastGoodMatch);
            s.nextFrame = f - 1;
        } else if (s.restart && f - 1 > s.baseFrame) {
            rebaseTo(movie, s, f - 1);
            s.nextFrame = f - 1;
        }
    }
    return advance(movie, s);
}

// The label of each dimension with points must be a whole number naming a frame in [first,last):
// label " 12 " with first 0 and last 50 gives frame 12, while 12.5 or 50 is refused. One bad label
// empties the result and fails. Each region is the bounding box of its dimension's points.
bool amcRegionsFromList(const CDimList& list, int first, int last, std::vector<AmcRegion>& regions,
                        std::string& error) {
    regions.clear();
    for (int i = 0; i < list.GetCount(); ++i) {
        const CDim* dim = list.at(i);
        if (!dim || dim->points.empty()) continue;
        const size_t from = dim->label.find_first_not_of(" \t"), to = dim->label.find_last_not_of(" \t");
        const std::optional<double> label =
            from == std::string::npos ? std::nullopt : wholeNumber(dim->label.substr(from, to - from + 1));
        if (!label || *label != std::trunc(*label) || *label < first || *label >= last) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "The AMC region labelled \"%.40s\" does not name an image from %i to %i.",
                          dim->label.c_str(), first, last - 1);
            error = text;
            regions.clear();
            return false;
        }
        AmcRegion r{dim->points[0].x, dim->points[0].y, dim->points[0].x, dim->points[0].y, int(*label)};
        for (const DimPoint& p : dim->points) {
            r.left = std::min(r.left, int(p.x));
            r.right = std::max(r.right, int(p.x));
            r.top = std::min(r.top, int(p.y));
            r.bottom = std::max(r.bottom, int(p.y));
        }
        regions.push_back(r);
    }
    return true;
}

// ---- AmcRun ----------------------------------------------------------------

AmcRun::AmcRun(CZRMovie& movie, AmcSettings& settings, int first, int last, std::vector<AmcRegion> regions,
               std::string logPath)
    : movie_(movie), settings_(settings), first_(first), last_(last), regions_(std::move(regions)),
      logPath_(std::move(logPath)) {}

// A failed check leaves the settings untouched and reports the reason through error_.
bool AmcRun::start() {
    AmcSettings& s = settings_;
    if (s.running()) {
        error_ = "A movement correction is already running.";
        return false;
    }
    if (movie_.count < 1) {
        error_ = "The video has no images.";
        return false;
    }
    if (movie_.recording() || movie_.processing()) {
        error_ = "The video is being recorded or processed.";
        return false;
    }
    engine_ = std::clamp(s.newRgnOld, AmcEngine::Whole, AmcEngine::Block);
    // Regions wholly outside the picture are no regions.
    const CZRimage& frame = movie_.currentImage();
    // Regions are tested against the frame's full picture height, before any halving for fields.
    std::erase_if(regions_, [&](const AmcRegion& r) {
        return ImageRect{r.left, r.top, r.right, r.bottom}
            .normalized()
            .intersected({0, 0, frame.width, frame.frameHeight()})
            .isEmpty();
    });
    // The regions engine with no region left falls back to whole-picture correction.
    if (engine_ == AmcEngine::Regions && regions_.empty()) engine_ = AmcEngine::Whole;
    int first = first_ < 0 ? 0 : first_, last = last_;
    movie_.normaliseRange(first, last);
    s.engine = engine_;
    // Correction begins at the current frame when that lies after the first frame of the range.
    s.start = std::max(movie_.current, first);
    s.end = last;
    s.thresholdsq = s.autothreshold ? -1 : s.threshold * s.threshold;
    s.reference = s.referenceRect(frame.width, frame.height);
    if (engine_ == AmcEngine::Regions) {
        s.regions = regions_;
        // Region rows are halved for field pictures, rounding down.
        for (AmcRegion& r : s.regions)
            if (frame.isField()) {
                r.top = halveFloor(r.top);
                r.bottom = halveFloor(r.bottom);
            }
    } else {
        // Engines other than regions use one region: the reference rectangle, taken from the start
        // frame.
        s.regions = {{s.reference.left, s.reference.top, s.reference.right, s.reference.bottom, s.start}};
    }
    // The regions base is emptied before the run. finish fills it again only for the regions
    // engine.
    if (!regionsBase_.resizedata(0, 0, 1)) return false;
    logPath_ = logPath_.empty() ? amcLogPath(movie_) : logPath_;
    // On failure the log is closed and the run state cleared, so another start can follow.
    if (!amcStart(movie_, s, logPath_)) {
        error_ = "The movement correction cannot start on these images.";
        if (movie_.amcLog.is_open()) movie_.amcLog.close();
        s.clearRun();
        return false;
    }
    done_ = 0;
    // The frames after the start: start 10 and end 50 give 39.
    total_ = std::max(s.end - s.start - 1, 0);
    started_ = true;
    return true;
}

bool AmcRun::step() {
    if (!started_ || !settings_.running()) return false;
    if (cancelled_) return false;
    const bool more = amcStep(movie_, settings_);
    // Progress follows nextFrame, clamped because a retry can step it back: nextFrame 15 with
    // start 10 gives 4 done.
    done_ = std::clamp(settings_.nextFrame - settings_.start - 1, 0, total_);
    if (!more) done_ = total_;
    return more;
}

// The regions base is kept after the run, while the other run state is cleared. The result is
// false when the run was cancelled.
bool AmcRun::finish() {
    if (!started_) return false;
    started_ = false;
    if (movie_.amcLog.is_open()) movie_.amcLog.close();
    if (engine_ == AmcEngine::Regions) regionsBase_.copyFrom(settings_.base);
    settings_.clearRun();
    return !cancelled_;
}

// The text reports the next frame, the range and the current base frame.
std::string AmcRun::progressText() const {
    char text[160];
    std::snprintf(text, sizeof text, "aligning image %i of range %i to %i to image %i", settings_.nextFrame,
                  settings_.start, settings_.end, settings_.baseFrame);
    return text;
}
