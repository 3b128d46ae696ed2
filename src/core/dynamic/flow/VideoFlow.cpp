/*
 * Runs the video document's flow commands and the capillary density helpers. FlowImageRun::start
 * checks the range, the FFT size and memory and sizes the buffers; each step reads one frame and
 * adds it to per-pixel sums, the rms accumulator, or a stack of canvases; finish turns what was
 * gathered into a new document that takeDocument hands over. FftPerPixelRun reads 2n grey frames
 * into memory, replaces the first n by per-pixel power spectra, then writes all 2n back through
 * the processing output, one frame per step. Settings load and store under fixed sections and
 * keys.
 */
#include "core/dynamic/flow/VideoFlow.h"

#include "core/dynamic/CDidoRedDoc.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/UserPrompts.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <new>
#include <sstream>

// Reads MemAvailable (kB) from /proc/meminfo and returns bytes; the text after the 13-character
// key is parsed as a number. Without that line, it falls back to available physical pages times
// the page size, and returns 0 when neither is known, so every nonzero request then fails fits().
uint64_t availableMemory() {
    std::ifstream info("/proc/meminfo");
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("MemAvailable:", 0) != 0) continue;
        std::istringstream fields(line.substr(13));
        uint64_t kb = 0;
        if (fields >> kb) return kb * 1024;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
}

namespace {
std::string megabytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f MB", double(bytes) / (1024.0 * 1024.0));
    return text;
}

// Whether `bytes` more fit in what the system has, with room to spare.
bool fits(uint64_t bytes) {
    return double(bytes) <= 0.8 * double(availableMemory());
}

// NaN and values at or below 0 give 0, values from 255 up give 255, and the rest are truncated, so
// 12.9 becomes 12.
uint8_t clampByte(double v) {
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : uint8_t(v);
}

void copyCalibration(const ZBasicDoc& from, ZBasicDoc& to) {
    to.xScale = from.xScale;
    to.yScale = from.yScale;
    to.calibrated = from.calibrated;
    to.userUnits = from.userUnits;
    to.magName = from.magName;
    to.magDate = from.magDate;
}

std::string formatted(const char* format, int a, int b) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}
} // namespace

// ---- settings ----------------------------------------------------------------

RmsSpeedSettings RmsSpeedSettings::load() {
    RmsSpeedSettings s;
    s.threshold = settings().getDouble("fcf", "threshold", s.threshold);
    s.gain = settings().getDouble("fcf", "gain", s.gain);
    return s;
}

void RmsSpeedSettings::store() const {
    settings().setDouble("fcf", "threshold", threshold);
    settings().setDouble("fcf", "gain", gain);
}

FftSpeedSettings FftSpeedSettings::load() {
    FftSpeedSettings s;
    s.nfftpts = settings().getInt("FCF", "nfftpts", s.nfftpts);
    s.threshold = settings().getDouble("FCF", "fftthreshold", s.threshold);
    s.lfCutoff = settings().getInt("FCF", "LFcutoff", s.lfCutoff);
    s.hfCutoff = settings().getInt("FCF", "HFcutoff", s.hfCutoff);
    return s;
}

void FftSpeedSettings::store() const {
    settings().setInt("FCF", "nfftpts", nfftpts);
    settings().setDouble("FCF", "fftthreshold", threshold);
    settings().setInt("FCF", "LFcutoff", lfCutoff);
    settings().setInt("FCF", "Hfcutoff", hfCutoff);
}

// ---- FlowImageRun --------------------------------------------------------------

FlowImageRun::FlowImageRun(CDidoRedDoc& video, Kind kind, RmsSpeedSettings rms, FftSpeedSettings fft)
    : video_(video), kind_(kind), rms_(rms), fft_(fft) {}

// Must succeed before step() is called: it fixes first_ and last_, the canvas size and origin, and
// allocates the buffers step() writes into.
bool FlowImageRun::start() {
    if (!video_.hasFrames()) {
        error_ = VideoDocText::NoMovie;
        return false;
    }
    CZRMovie& movie = *video_.movie;
    video_.normalisedRange(first_, last_);
    const int n = fft_.nfftpts;
    if (kind_ == Kind::FftSpeed) {
        if (!RadixFft::validSize(n)) {
            error_ = "The number of FFT points must be a power of 4 from 4 to 4096.";
            return false;
        }
        // The FFT needs 2n frames, and the range is then cut to exactly 2n: with n = 16 and a
        // range of 10 to 50, last_ becomes 42.
        if (last_ - first_ < 2 * n) {
            error_ = "This needs " + std::to_string(2 * n) + " frames; the range holds " +
                     std::to_string(last_ - first_) + ".";
            return false;
        }
        last_ = first_ + 2 * n;
    }
    if (last_ <= first_) {
        error_ = "The range holds no frame.";
        return false;
    }
    const OffsetBounds bounds = movie.offsetBounds(first_, last_);
    minX_ = bounds.minX;
    minY_ = bounds.minY;
    // Here frames are summed at the same pixel positions whatever their offsets, so the canvas is
    // the frame size with a zero origin.
    if (kind_ == Kind::RmsOfSequence) { // frames where they lie
        width_ = movie.templateImage.width;
        height_ = movie.currentImage().frameHeight();
        minX_ = minY_ = 0;
    } else {
        width_ = bounds.width;
        height_ = bounds.height;
    }
    const uint64_t pixels = uint64_t(std::max(width_, 0)) * uint64_t(std::max(height_, 0));
    // FftSpeed keeps 2n bytes of samples plus a 16-bit cover count per pixel; the other kinds are
    // estimated at a fixed 48 bytes per pixel.
    const uint64_t needed = kind_ == Kind::FftSpeed ? pixels * uint64_t(2 * n + 2) : pixels * 48;
    if (pixels == 0 || !fits(needed)) {
        error_ = "The frames do not fit in the memory available (" + megabytes(needed) + " needed, " +
                 megabytes(availableMemory()) + " available).";
        return false;
    }
    try {
        if (kind_ == Kind::RmsOfSequence) {
            sum_.assign(pixels, 0);
            sumSquares_.assign(pixels, 0);
        } else if (kind_ == Kind::SpeedByRms) {
            if (!accumulator_.reset(width_, height_)) throw std::bad_alloc();
        } else {
            stack_.assign(pixels * uint64_t(2 * n), 0);
            covered_.assign(pixels, 0);
        }
    } catch (const std::bad_alloc&) {
        error_ = "Not enough memory for " + megabytes(needed) + ".";
        return false;
    }
    // The run stops once next_ reaches last_; total_ and done_ give the progress.
    next_ = first_;
    total_ = last_ - first_;
    done_ = 0;
    started_ = true;
    return true;
}

bool FlowImageRun::step() {
    if (!started_ || cancelled_) return false;
    // Each read starts from a zero origin, so x and y below come from this frame's own offset, not
    // from the one read before.
    frame_.xOrigin = 0;
    frame_.setYOrigin(0);
    if (video_.movie->getImage(next_, frame_) < 0 || !grey_.set(frame_)) {
        error_ = "Cannot read image " + std::to_string(next_) + ".";
        started_ = false;
        return false;
    }
    const int x = frame_.xOrigin - minX_, y = frame_.frameYOrigin() - minY_;
    if (kind_ == Kind::RmsOfSequence) {
        // Only the part of the frame that lies inside the canvas is added; a single product is at
        // most 255 × 255, and the 64-bit sums leave room for long ranges.
        const int h = std::min(height_, grey_.height), w = std::min(width_, grey_.width);
        for (int r = 0; r < h; ++r) {
            const uint8_t* in = grey_.row(r);
            int64_t* s = sum_.data() + size_t(r) * size_t(width_);
            int64_t* s2 = sumSquares_.data() + size_t(r) * size_t(width_);
            for (int c = 0; c < w; ++c) {
                s[c] += in[c];
                s2[c] += in[c] * in[c];
            }
        }
    } else if (kind_ == Kind::SpeedByRms) {
        accumulator_.add(grey_, x, y);
    } else {
        const size_t plane = size_t(width_) * size_t(height_);
        // Each frame fills its own plane of the stack, chosen by its position in the range; pixels
        // that fall outside the canvas are skipped, and covered_ counts how many frames reached
        // each canvas pixel.
        uint8_t* out = stack_.data() + size_t(next_ - first_) * plane;
        for (int r = 0; r < grey_.height; ++r) {
            const int cy = y + r;
            if (cy < 0 || cy >= height_) continue;
            for (int c = 0; c < grey_.width; ++c) {
                const int cx = x + c;
                if (cx < 0 || cx >= width_) continue;
                out[size_t(cy) * size_t(width_) + size_t(cx)] = grey_.row(r)[c];
                ++covered_[size_t(cy) * size_t(width_) + size_t(cx)];
            }
        }
    }
    ++next_;
    ++done_;
    // True while frames remain, so the caller keeps stepping until the last frame has been added.
    return next_ < last_;
}

bool FlowImageRun::finish() {
    // Makes a document only after every frame of the range was read without error or cancel;
    // started_ is cleared in any case, so a second finish() returns false.
    const bool ok = started_ && !cancelled_ && error_.empty() && next_ >= last_;
    started_ = false;
    if (!ok) return false;
    result_ = kind_ == Kind::RmsOfSequence ? makeRms()
              : kind_ == Kind::SpeedByRms  ? makeSpeed()
                                           : makeFftSpeed();
    // The large buffers are released once the result has been made from them.
    sum_.clear();
    sumSquares_.clear();
    stack_.clear();
    return result_ != nullptr;
}

std::unique_ptr<ZBasicDoc> FlowImageRun::makeRms() {
    auto doc = std::make_unique<ZBasicDoc>();
    doc->quiet = video_.quiet;
    doc->OnNewDocument();
    copyCalibration(video_, *doc);
    doc->image = std::make_unique<CZRimage>();
    if (!doc->image->resizedata(width_, height_, 1)) return nullptr;
    const double n = double(last_ - first_);
    for (int y = 0; y < height_; ++y) {
        uint8_t* out = doc->image->row(y);
        for (int x = 0; x < width_; ++x) {
            const size_t i = size_t(y) * size_t(width_) + size_t(x);
            // The per-pixel value comes from the sum of squares, the sum and the frame count,
            // clamped to a byte.
            out[x] = clampByte(FcfAccumulator::spread(double(sumSquares_[i]), double(sum_[i]), n));
        }
    }
    doc->imageChanged = 1;
    // With first_ 10 and last_ 50 the title gains " rms 10 to 50".
    doc->SetTitle(video_.GetTitle() + formatted(" rms %i to %i", first_, last_));
    doc->SetModifiedFlag();
    return doc;
}

std::unique_ptr<ZBasicDoc> FlowImageRun::makeSpeed() {
    auto doc = std::make_unique<fcfdoc>();
    doc->quiet = video_.quiet;
    doc->OnNewDocument();
    doc->initFrom(video_);
    doc->threshold = rms_.threshold;
    doc->gain = rms_.gain;
    // The maps also give the document its canvas image, placed at the canvas origin; that image is
    // filled below.
    if (!doc->setMaps(accumulator_.maps(), minX_, minY_)) return nullptr;
    for (int y = 0; y < height_; ++y) {
        uint8_t* out = doc->image->row(y);
        for (int x = 0; x < width_; ++x) {
            double sdI = 0, sdD = 0;
            accumulator_.spreads(size_t(y) * size_t(width_) + size_t(x), sdI, sdD);
            // A pixel whose intensity spread is at most the threshold shows 0; otherwise the ratio
            // is scaled by the gain: threshold 2, gain 5, sdI 4, sdD 10 gives 12.5, shown as 12.
            out[x] = sdI <= rms_.threshold ? 0 : clampByte(sdD * rms_.gain / sdI);
        }
    }
    doc->SetTitle(video_.GetTitle() + formatted("SpeedBy-rms%ito%i", first_, last_));
    doc->SetModifiedFlag();
    return doc;
}

std::unique_ptr<ZBasicDoc> FlowImageRun::makeFftSpeed() {
    const int n = fft_.nfftpts;
    // Bin 0 is never summed, and the upper cutoff cannot pass n, so bins lf to hf - 1 are used.
    const int lf = std::max(fft_.lfCutoff, 1), hf = std::min(fft_.hfCutoff, n);
    const size_t plane = size_t(width_) * size_t(height_);
    FcfMaps maps;
    maps.width = width_;
    maps.height = height_;
    maps.flux.assign(plane, 0); // the spectrum's mean frequency M
    maps.conc.assign(plane, 0); // S / n
    maps.rms.assign(plane, 0);  // the speed
    // One plan and one pair of buffers serve every pixel.
    RadixFft fft(n);
    std::vector<uint8_t> samples(size_t(2 * n));
    std::vector<double> power(static_cast<size_t>(n));
    for (size_t i = 0; i < plane; ++i) {
        // Pixels that some frame did not reach keep 0 in all three maps.
        if (covered_[i] < 2 * n) continue; // only pixels every frame covers
        for (int f = 0; f < 2 * n; ++f) samples[size_t(f)] = stack_[size_t(f) * plane + i];
        fft.powerSpectrum(samples, power);
        double s = 0, m = 0;
        for (int k = lf; k < hf; ++k) {
            s += power[size_t(k)];
            m += k * power[size_t(k)];
        }
        // Worked case with n = 16 and all the power in bin 4, P = 8: s = 8, m = 32 × 2 / 256 =
        // 0.25, conc = 0.5, and the speed is 0.25 / 0.5 × 255 = 127.5, shown as 127. The speed is
        // therefore 255 × 2/n times the power-weighted mean bin.
        m *= 2.0 / (double(n) * n);
        const double conc = s / n;
        maps.flux[i] = m;
        maps.conc[i] = conc;
        maps.rms[i] = conc <= fft_.threshold ? 0 : m / conc * 255;
    }
    auto doc = std::make_unique<fcfdoc>();
    doc->quiet = video_.quiet;
    doc->OnNewDocument();
    doc->initFrom(video_);
    // The speed is copied before the maps are moved into the document, because the displayed bytes
    // are filled from it after setMaps.
    const std::vector<double> speed = maps.rms;
    if (!doc->setMaps(std::move(maps), minX_, minY_)) return nullptr;
    for (int y = 0; y < height_; ++y) {
        uint8_t* out = doc->image->row(y);
        for (int x = 0; x < width_; ++x) out[x] = clampByte(speed[size_t(y) * size_t(width_) + size_t(x)]);
    }
    doc->SetTitle("FCF of " + video_.GetTitle());
    doc->SetModifiedFlag();
    return doc;
}

// ---- FftPerPixelRun --------------------------------------------------------------

std::string fftPerPixelRefusal(CDidoRedDoc& video, int n) {
    // The checks run in this order, and the first that fails gives the message; the frames are
    // counted from the current frame to the end of the movie.
    if (!video.hasFrames()) return VideoDocText::NoMovie;
    if (!RadixFft::validSize(n)) return "The number of FFT points must be a power of 4 from 4 to 4096.";
    const int from = video.currentFrame(), left = video.frameCount() - from;
    if (left < 2 * n)
        return "This needs " + std::to_string(2 * n) + " frames from the current one; there are " +
               std::to_string(left) + ".";
    const CZRimage& frame = video.movie->currentImage();
    if (frame.bytesPerPixel != 1) return "The spectra are made of grey frames only.";
    // One byte per pixel for each of the 2n grey frames.
    const uint64_t needed = uint64_t(2 * n) * uint64_t(frame.width) * uint64_t(frame.height);
    if (!fits(needed))
        return "The " + std::to_string(2 * n) + " frames do not fit in the memory available (" +
               megabytes(needed) + " needed, " + megabytes(availableMemory()) + " available).";
    return {};
}

std::unique_ptr<FftPerPixelRun> askFftPerPixelRun(CDidoRedDoc& video) {
    const std::optional<double> n = video.prompts().askNumber("Input", FftPointsQuestion, 64);
    if (!n) return nullptr;
    // Non-finite or huge answers become 0, which validSize rejects; others are truncated, so 64.9
    // asks for 64 points.
    const int points = std::isfinite(*n) && std::abs(*n) < 1e6 ? int(*n) : 0;
    const std::string refusal = fftPerPixelRefusal(video, points);
    if (!refusal.empty()) {
        video.prompts().message(refusal);
        return nullptr;
    }
    return std::make_unique<FftPerPixelRun>(video, points);
}

FftPerPixelRun::FftPerPixelRun(CDidoRedDoc& video, int n) : VideoRun(video), n_(n) {}

bool FftPerPixelRun::start() {
    // The checks are repeated because the current frame or the movie may have changed since the
    // question was asked.
    error_ = fftPerPixelRefusal(doc_, n_);
    if (!error_.empty()) return false;
    first_ = doc_.currentFrame();
    last_ = first_ + 2 * n_;
    const CZRimage& frame = movie().currentImage();
    width_ = frame.width;
    height_ = frame.height;
    try {
        frames_.assign(size_t(2 * n_) * size_t(width_) * size_t(height_), 0);
    } catch (const std::bad_alloc&) {
        error_ = "Not enough memory for the frames.";
        return false;
    }
    reading_ = true;
    index_ = 0;
    // 2n read steps, one more count when the last read also prepares the first written frame, and
    // 2n - 1 further write steps: 4n in all.
    total_ = 4 * n_;
    done_ = 0;
    return true;
}

void FftPerPixelRun::transformAll() {
    const size_t plane = size_t(width_) * size_t(height_);
    RadixFft fft(n_);
    std::vector<uint8_t> samples(size_t(2 * n_));
    std::vector<double> power(static_cast<size_t>(n_));
    for (size_t i = 0; i < plane; ++i) {
        // A pixel's 2n samples are copied out before its first n planes are overwritten, so
        // writing in place over frames_ never changes another pixel's input.
        for (int f = 0; f < 2 * n_; ++f) samples[size_t(f)] = frames_[size_t(f) * plane + i];
        fft.powerSpectrum(samples, power);
        for (int k = 0; k < n_; ++k) frames_[size_t(k) * plane + i] = clampByte(power[size_t(k)]);
    }
}

bool FftPerPixelRun::step() {
    if (cancelled_) return false;
    CZRMovie& m = movie();
    const size_t plane = size_t(width_) * size_t(height_);
    if (reading_) {
        // Every frame must match the first frame's size and be grey, since frames_ holds
        // fixed-size one-byte planes.
        CZRimage frame;
        if (m.getImage(first_ + index_, frame) < 0 || frame.width != width_ || frame.height != height_ ||
            frame.bytesPerPixel != 1) {
            error_ = "Cannot read image " + std::to_string(first_ + index_) + ".";
            return false;
        }
        uint8_t* out = frames_.data() + size_t(index_) * plane;
        for (int y = 0; y < height_; ++y) std::copy_n(frame.row(y), width_, out + size_t(y) * size_t(width_));
        ++done_;
        // After the last read, the spectra are computed and the output opened, and the same step
        // goes on to set up the first frame to write.
        if (++index_ < 2 * n_) return true;
        transformAll();
        if (!openOutput(first_, false)) {
            error_ = "Cannot open the processing output.";
            return false;
        }
        reading_ = false;
        index_ = 0;
    } else {
        // Frames from n on are not copied into, so they are written as the movie already holds
        // them.
        m.selectImage(first_ + index_); // writes the frame before
        doc_.syncImage();
    }
    if (index_ < n_) {
        CZRimage& frame = m.currentImage();
        const uint8_t* in = frames_.data() + size_t(index_) * plane;
        for (int y = 0; y < height_; ++y) std::copy_n(in + size_t(y) * size_t(width_), width_, frame.row(y));
    }
    ++done_;
    ++index_;
    return index_ < 2 * n_ && !m.processingFailed();
}

bool FftPerPixelRun::finish() {
    frames_.clear();
    if (!started_) return false;
    CZRMovie& m = movie();
    // The write is complete only after all 2n frames have been stepped through; selectImage writes
    // each frame when the next is selected, so the current one is written here.
    const bool complete = !reading_ && index_ >= 2 * n_;
    if (!complete) cancelled_ = true; // an unfinished write keeps the old movie
    if (!cancelled_ && !m.processingFailed()) m.writeCurrentFrame();
    const bool ok = closeOutput();
    if (ok) {
        // The new movie replaces the old one only when the output closed without error.
        adoptOutput(true);
        doc_.noteProcessed("FFT per pixel sequence " + std::to_string(n_) + " points from image " +
                           std::to_string(first_) + "\r\n");
    }
    doc_.UpdateAllViews(nullptr);
    return ok;
}

// ---- FCD by line drawing ------------------------------------------------------

double functionalCapillaryDensity(const ZBasicDoc& doc, double calibratedLength) {
    double width = 0, height = 0;
    if (doc.hasRoi()) {
        width = doc.roi.right - doc.roi.left;
        height = doc.roi.bottom - doc.roi.top;
    } else if (doc.image) {
        width = doc.image->width;
        height = doc.image->frameHeight();
    }
    const bool scaled = doc.calibrated != 0;
    // Calibrated documents measure the area in user units squared; the others in pixels.
    const double area = width * height * (scaled ? doc.xScale * doc.yScale : 1.0);
    // A length of 500 over an uncalibrated 100 × 100 region gives 500 × 1000 / 10000 = 50; an
    // empty area gives 0.
    return area > 0 ? calibratedLength * 1000.0 / area : 0;
}

std::string functionalCapillaryDensityText(double density) {
    char text[80];
    std::snprintf(text, sizeof text, "functional capillary density = %.1f ", density);
    return text;
}

std::optional<double> densityOfLastFcdLine(const ZBasicDoc& doc) {
    const CDimList& list = doc.lists[ZBasicDoc::FcdList];
    // The last entry of the FCD list; with no dimension there the result is nullopt.
    const CDim* last = list.at(list.GetCount() - 1);
    if (!last) return std::nullopt;
    const bool scaled = doc.calibrated != 0;
    return functionalCapillaryDensity(doc,
                                      last->Length(scaled ? doc.xScale : 1.0, scaled ? doc.yScale : 1.0));
}

int fcdToolType() {
    return settings().getInt("auto", "FCDtype", 11);
}
