/*
 * Feeds video frames into the line-scan traces and works out a velocity for each row. A view first
 * calls setupScan, which sizes the traces and the sampler. It then calls addFrame for each frame;
 * every samplePeriod-th frame's profile goes into the "scan" and "scan2D" ring rows, its two point
 * means into "line1" and "line2", and a high-passed copy into "difference". The ring then
 * advances, and the row's velocity is computed in one of two ways: by correlating the row with the
 * row gap places earlier, or by correlating the two point series. previous1_, previous2_, the line
 * means and average_ carry over from row to row, so rows must be handled in time order.
 * recalculate does this again over all stored rows, and afterRows then builds the charts, the
 * Hough segments and the velocity lines.
 */
#include "core/linescan/ZlineScanDoc.h"

#include "core/charts/TraceSamples.h"
#include "core/charts/TypedVectors.h"
#include "core/image/CZRimage.h"
#include "core/linescan/RowCorrelation.h"

#include <algorithm>
#include <cmath>

namespace {
// Copies the first count values of a row into a new vector. The result is zero-padded when count
// exceeds the row width or the row is outside the trace. The trace's vector must be a CdoubleVect.
std::vector<double> rowValues(const C2DTrace& t, uint32_t row, uint32_t count) {
    std::vector<double> out(count, 0.0);
    const auto& values = static_cast<const CdoubleVect&>(*t.vector).values();
    const size_t w = t.vector->width();
    if (row < t.size())
        std::copy_n(values.begin() + ptrdiff_t(size_t(row) * w), std::min<size_t>(count, w), out.begin());
    return out;
}

// Gives direct access to a row's storage; callers write whole rows through it and must stay within
// the row width.
double* rowAddress(C2DTrace& t, uint32_t row) {
    return static_cast<double*>(t.vector->address(row));
}
} // namespace

ZlineScanDoc::ZlineScanDoc() {
    SetTitle("Linescan");
}

// Example: samplePeriod 2 at 25 fps gives 0.08 s per row, or 0.04 s with field rows and
// useInterlace.
bool ZlineScanDoc::setupScan(const void* owner, const ScanLine& line, double fps, bool fieldRows,
                             std::string& error) {
    // A null owner_ means the scan is free; the same owner may set the scan up again.
    if (owner_ && owner_ != owner) {
        error = LineScanText::InUse;
        return false;
    }
    if (!sampler_.start(line)) {
        error = LineScanText::EmptyLine;
        return false;
    }
    if (!(fps > 0) || !std::isfinite(fps)) {
        error = LineScanText::NoRate;
        return false;
    }
    double seconds = samplePeriod / fps;
    if (fieldRows && useInterlace) seconds /= 2;
    if (!makeTraces(sampler_.points(), seconds, line.unitsPerPoint(), line.units)) {
        error = LineScanText::NoMemory;
        return false;
    }
    line_ = line;
    owner_ = owner;
    frames_ = 0;
    // Zeroed profiles make the first two rows of a subtracting scan subtract nothing.
    previous1_.assign(size_t(sampler_.points()), 0.0);
    previous2_ = previous1_;
    lineMean1_[0] = lineMean1_[1] = lineMean2_[0] = lineMean2_[1] = 0;
    average_.clear();
    manualLines.clear();
    grabbed_ = -1;
    // twoLineVelocity divides this length in calibrated units by the transit time.
    lineDistance = line.pixelLength() * line.unitsPerPoint();
    UpdateAllViews(nullptr, HintTraces);
    return true;
}

// Only the owner that feeds the scan can release it; calls from any other owner are ignored.
void ZlineScanDoc::stopScan(const void* owner) {
    if (owner_ == owner) owner_ = nullptr;
}

bool ZlineScanDoc::addFrame(const void* owner, const CZRimage& frame) {
    if (!owner_ || owner != owner_) return false;
    // frames_ counts every frame from the owner, so with samplePeriod 3 the frames 0, 3, 6 …
    // become rows; max guards against a period of 0 or less.
    if (frames_++ % uint64_t(std::max(samplePeriod, 1)) != 0) return false;
    C2DTrace* scan = scanTrace();
    C2DTrace* image = twoDTrace(LineScanTrace::Scan2D);
    if (!scan || !image) return false;
    // The row is taken before advanceRing moves the ring on.
    const uint32_t row = ringPos_;
    std::vector<double> profile;
    sampler_.sample(frame, profile);
    std::vector<double> written = profile;
    // Subtracts the profile from two rows back; after the shift below, previous2_ holds the
    // profile from one row back and previous1_ holds this one.
    if (subtracting)
        for (size_t i = 0; i < written.size(); ++i) written[i] -= previous2_[i];
    previous2_ = std::move(previous1_);
    previous1_ = std::move(profile);
    std::copy(written.begin(), written.end(), rowAddress(*scan, row));
    std::copy(written.begin(), written.end(), rowAddress(*image, row));
    // A positive x is what marks this ring row as holding data.
    const double x = double(image->vector->width()) / linesPerSample;
    image->xVector->set(row, x);
    scan->xVector->set(row, x);
    if (ZRTrace* l1 = oneDTrace(LineScanTrace::Line1), *l2 = oneDTrace(LineScanTrace::Line2); l1 && l2) {
        const double m1 = sampler_.pointMean(frame, 0), m2 = sampler_.pointMean(frame, 1);
        // lineMean[1] still holds the mean from two rows back here, which matches the profile
        // subtraction; the shift that follows moves both means on by one row.
        l1->vector->set(row, subtracting ? m1 - lineMean1_[1] : m1);
        l2->vector->set(row, subtracting ? m2 - lineMean2_[1] : m2);
        lineMean1_[1] = lineMean1_[0], lineMean1_[0] = m1;
        lineMean2_[1] = lineMean2_[0], lineMean2_[0] = m2;
    }
    // This must run before advanceRing and before the velocity, because rowVelocity reads the
    // difference row when hipass is set.
    if (hipass) differenceRow(row);
    // The ring moves on first, so that the oldest row is known.
    advanceRing();
    if (cbvOn) {
        if (cbvMethod == CbvMethod::TwoLine)
            twoLineVelocity(row);
        else
            rowVelocity(row, true);
    }
    changed(HintTraces);
    return true;
}

// Keeps an exponential running average per point and stores the row minus that average, offset by
// 64. Example: average 100, value 110 and smoothing 0.05 give 74, and the average becomes 100.5.
// The first row, or a change of width, seeds the average, so that row comes out flat at 64.
void ZlineScanDoc::differenceRow(uint32_t row) {
    C2DTrace* image = twoDTrace(LineScanTrace::Scan2D);
    C2DTrace* diff = twoDTrace(LineScanTrace::Difference);
    if (!image || !diff || diff->vector->width() != image->vector->width()) return;
    const uint32_t w = image->vector->width();
    const std::vector<double> r = rowValues(*image, row, w);
    if (average_.size() != w) average_ = r;
    double* d = rowAddress(*diff, row);
    for (uint32_t i = 0; i < w; ++i) {
        d[i] = (r[i] - average_[i]) + 64.0;
        average_[i] += smoothing * (r[i] - average_[i]);
    }
    // Copying x lets the difference row count as data wherever the image row does.
    if (diff->xVector) diff->xVector->set(row, image->xVector->getDouble(row));
}

// Results are preset to -1, -1 and 0, so a row that yields no peak shows as rejected.
void ZlineScanDoc::rowVelocity(uint32_t row, bool smooth) {
    C2DTrace* image = twoDTrace(LineScanTrace::Scan2D);
    C2DTrace* source = hipass ? twoDTrace(LineScanTrace::Difference) : image;
    ZRTrace* correlation = oneDTrace(LineScanTrace::Correlation);
    ZRTrace* cbv = oneDTrace(LineScanTrace::Cbv);
    ZRTrace* uncut = oneDTrace(LineScanTrace::CbvUncut);
    if (!image || !source || !correlation || !cbv || !uncut || row >= image->size()) return;
    const uint32_t n = correlatedWidth();
    C2DTrace* correl = correlogramTrace();
    if (!correl) return;
    cbv->vector->set(row, -1.0);
    uncut->vector->set(row, -1.0);
    correlation->vector->set(row, 0.0);
    const uint32_t earlier = rowBefore(row, uint32_t(gap));
    std::vector<double> values;
    const double xRow = image->xVector->getDouble(row);
    // A velocity needs both rows to hold data and at least gap rows written before this one, so
    // that the earlier row is not a stale ring slot.
    const bool data =
        rowHasData(row) && rowHasData(earlier) && rowsBefore(row) >= uint32_t(gap) && timePerRow_ > 0;
    if (data) {
        const std::vector<double> a = rowValues(*source, earlier, n), b = rowValues(*source, row, n);
        correlogramRow(a.data(), b.data(), n, values);
    }
    // The correlogram row is written even without data (zeros, x 0), which keeps it aligned with
    // the ring.
    const uint32_t width = correl->vector->width();
    values.resize(width, 0.0);
    // Example: row x 100, gap 1 and 0.04 s per row give 100 × 0.5 / 0.04 = 1250.
    const double xCorrel = data ? (xRow / gap) * 0.5 / timePerRow_ : 0.0;
    // Smoothing is used only while rows arrive live (recalculate passes false), and only when the
    // previous correlogram row holds data.
    if (smooth) {
        const uint32_t before = rowBefore(row, 1);
        if (rowsBefore(row) >= 1 && correl->xVector->getDouble(before) > 0)
            smoothCorrelogram(values, rowValues(*correl, before, width), filter);
    }
    std::copy(values.begin(), values.end(), rowAddress(*correl, row));
    correl->xVector->set(row, xCorrel);
    if (!data) return;
    const CorrelationPeak peak = findCorrelationPeak(values, zeroPeak != 0);
    if (!peak.found) return;
    correlation->vector->set(row, peak.value);
    // A shift of h points over gap rows: xCorrel / h points per second.
    const double h = double((width + 1) / 2);
    const double velocity = peak.shift * xCorrel / h * unitsPerPoint_;
    uncut->vector->set(row, velocity);
    // uncut keeps the raw velocity; cbv keeps what acceptedVelocity returns for it, given the peak
    // value and coefLimit.
    cbv->vector->set(row, acceptedVelocity(velocity, peak.value, coefLimit));
}

// Correlates the two point-mean series over a window of 2 × noOfPoints rows ending at row, oldest
// first. With noOfPoints 10 the span is 20, so the row needs 19 rows before it, and all of them
// must hold data.
void ZlineScanDoc::twoLineVelocity(uint32_t row) {
    ZRTrace* l1 = oneDTrace(LineScanTrace::Line1);
    ZRTrace* l2 = oneDTrace(LineScanTrace::Line2);
    ZRTrace* correlation = oneDTrace(LineScanTrace::Correlation);
    ZRTrace* cbv = oneDTrace(LineScanTrace::Cbv);
    ZRTrace* uncut = oneDTrace(LineScanTrace::CbvUncut);
    if (!l1 || !l2 || !correlation || !cbv || !uncut || row >= l1->size()) return;
    cbv->vector->set(row, -1.0);
    uncut->vector->set(row, -1.0);
    correlation->vector->set(row, 0.0);
    const uint32_t window = uint32_t(noOfPoints);
    const uint32_t span = 2 * window;
    if (rowsBefore(row) + 1 < span || !(timePerRow_ > 0)) return;
    std::vector<double> a(span), b(span);
    for (uint32_t k = 0; k < span; ++k) {
        const uint32_t r = rowBefore(row, span - 1 - k);
        if (!rowHasData(r)) return;
        a[k] = l1->vector->getDouble(r);
        b[k] = l2->vector->getDouble(r);
    }
    std::vector<double> values;
    correlogramRow(a.data(), b.data(), span, values);
    const CorrelationPeak peak = findCorrelationPeak(values, true);
    if (!peak.found) return;
    correlation->vector->set(row, peak.value);
    // A transit of k steps between the two points; no transit is no velocity.
    if (std::fabs(peak.shift) < 1e-9) return;
    // Example: lineDistance 50 um, a shift of 2 and 0.04 s per row give 625 um/s; a negative shift
    // gives a negative velocity.
    const double velocity = lineDistance / (peak.shift * timePerRow_);
    uncut->vector->set(row, velocity);
    cbv->vector->set(row, acceptedVelocity(velocity, peak.value, coefLimit));
}

// Walks all ring slots through storedIndex and keeps only slots that hold data, so slots not yet
// written are left out.
std::vector<uint32_t> ZlineScanDoc::rowsInOrder() const {
    std::vector<uint32_t> out;
    const C2DTrace* image = twoDTrace(LineScanTrace::Scan2D);
    if (!image) return out;
    const uint32_t n = image->size();
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t r = storedIndex(*image, k);
        if (rowHasData(r)) out.push_back(r);
    }
    return out;
}

std::vector<double> ZlineScanDoc::velocities() const {
    std::vector<double> out;
    const ZRTrace* cbv = oneDTrace(LineScanTrace::Cbv);
    if (!cbv) return out;
    for (uint32_t r : rowsInOrder()) out.push_back(cbv->vector->getDouble(r));
    return out;
}

std::vector<double> ZlineScanDoc::correlations() const {
    std::vector<double> out;
    const ZRTrace* c = oneDTrace(LineScanTrace::Correlation);
    if (!c) return out;
    for (uint32_t r : rowsInOrder()) out.push_back(c->vector->getDouble(r));
    return out;
}

void ZlineScanDoc::recalculate() {
    // The correlation trace is cleared too; each processed row sets its own value again.
    for (const char* name : {LineScanTrace::Cbv, LineScanTrace::CbvUncut, LineScanTrace::Correlation})
        if (ZRTrace* t = oneDTrace(name))
            for (uint32_t i = 0; i < t->size(); ++i) t->vector->set(i, -1.0);
    const std::vector<uint32_t> order = rowsInOrder();
    if (hipass) {
        // Clearing the average makes differenceRow reseed it from the first row in time order.
        average_.clear();
        for (uint32_t r : order) differenceRow(r);
    }
    for (uint32_t r : order) {
        if (cbvMethod == CbvMethod::TwoLine)
            twoLineVelocity(r);
        else
            rowVelocity(r, false);
    }
    afterRows();
}

// Both charts are reset first, so a chart that is switched off ends up null.
void ZlineScanDoc::afterRows() {
    cbvVsCoefChart.reset();
    cbvVsCorrelChart.reset();
    if (showCbvVCoef) makeCbvVsCoefChart();
    if (showCbvCorrel) makeCbvVsCorrelChart();
    if (doHough) {
        runHough();
    } else if (ZRTrace* h = twoDTrace(LineScanTrace::Hough)) {
        h->hidden = 1;
    }
    if (correlToVelo) correlationLines();
    UpdateAllViews(nullptr, HintTraces);
}
