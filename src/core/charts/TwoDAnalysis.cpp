// The correlogram and the spectrum of a two-dimensional trace.

#include "core/charts/C2DTrace.h"

#include <algorithm>
#include <cmath>
#include <fftw3.h>

namespace {
// The values of the k-th sample in time order.
std::vector<double> rowOf(const ZRTrace& t, uint32_t k) {
    // All values of the k-th oldest sample are read from its stored index.
    const uint16_t width = t.vector->width();
    std::vector<double> row(width);
    const uint32_t i = storedIndex(t, k);
    for (uint16_t v = 0; v < width; ++v) row[v] = t.vector->getDouble(i, v);
    return row;
}

// 1000 x r^2 of a[0 .. h) against b[k .. k + h) wrapping round b.
double matchOf(const std::vector<double>& a, const std::vector<double>& b, size_t h, size_t k) {
    // The result is the squared correlation coefficient scaled to 0 ... 1000. Identical windows
    // such as 1, 2, 3 against 1, 2, 3 give 1000.
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (size_t j = 0; j < h; ++j) {
        // Only the first h values of a are used, while b is read cyclically from k over its full
        // width.
        const double x = a[j], y = b[(k + j) % b.size()];
        sa += x, sb += y, saa += x * x, sbb += y * y, sab += x * y;
    }
    const double n = double(h);
    // Each term is n² times a variance, and the factors cancel in the ratio.
    const double varA = n * saa - sa * sa, varB = n * sbb - sb * sb;
    // A flat window matches nothing.
    if (!(varA > 0) || !(varB > 0)) return 0.0;
    const double cov = n * sab - sa * sb;
    return 1000.0 * cov * cov / (varA * varB);
}

std::unique_ptr<C2DTrace> resultLike(const C2DTrace& source, SampleRange range, uint16_t width) {
    auto result = std::make_unique<C2DTrace>();
    result->ZRTrace::copyAttributes(source);
    result->circular = 0;
    result->origin = 0;
    // The first sample's x in seconds becomes the start in milliseconds.
    result->startMs = int32_t(std::lround(sampleX(source, range.first) * 1000.0));
    auto values = std::make_unique<Cdouble2DVect>(width);
    // The result has one row per sample in the range; if they cannot be allocated, no trace is
    // returned.
    if (!values->resize(range.count())) return nullptr;
    result->vector = std::move(values);
    result->xVector = std::make_unique<CdoubleVect>();
    // If the x vector cannot be sized, the trace is still returned without x values.
    if (result->xVector->resize(range.count()))
        for (uint32_t k = 0; k < range.count(); ++k)
            result->xVector->set(k, sampleX(source, range.first + k));
    return result;
}

struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
struct PlanDeleter {
    void operator()(fftw_plan_s* plan) const { fftw_destroy_plan(plan); }
};
} // namespace

std::unique_ptr<C2DTrace> C2DTrace::correlogram(SampleRange range, int gap) const {
    range.last = std::min(range.last, size());
    // At least 4 values are required so the half width h is at least 2.
    if (!vector || vector->width() < 4 || range.empty() || gap < 1) return nullptr;
    const size_t h = vector->width() / 2;
    auto result = resultLike(*this, range, uint16_t(h));
    if (!result) return nullptr;
    for (uint32_t k = range.first; k < range.last; ++k) {
        if (k < uint32_t(gap)) continue; // no earlier sample: a zero row
        // Row k is compared with the row gap samples earlier, at every shift from 0 to h - 1.
        const std::vector<double> a = rowOf(*this, k - uint32_t(gap)), b = rowOf(*this, k);
        for (size_t shift = 0; shift < h; ++shift)
            result->vector->set(k - range.first, matchOf(a, b, h, shift), uint32_t(shift));
    }
    result->name = "correlogram of " + name;
    result->yUnits = yUnits + "/" + xUnits;
    result->xUnits = xUnits;
    result->yZero = 0.0;
    // A shift is a distance in y per gap × xStep of time, matching the y/x units set above.
    result->yFactor = xStep != 0 && std::isfinite(xStep) ? yFactor / (gap * xStep) : yFactor;
    // p1 = 1000 is the largest value matchOf can return; as full scale, with p5 as floor, it maps
    // a perfect match to the top grey level.
    result->p1 = 1000.0, result->p2 = 1.25, result->p3 = 10.0, result->p4 = 65535.0, result->p5 = 0.0;
    return result;
}

std::unique_ptr<C2DTrace> C2DTrace::fft(SampleRange range) const {
    range.last = std::min(range.last, size());
    if (!vector || vector->width() < 2 || range.empty()) return nullptr;
    const int w = vector->width();
    const int bins = w / 2 + 1;
    auto result = resultLike(*this, range, uint16_t(bins));
    if (!result) return nullptr;
    std::unique_ptr<double, FftwFree> in(static_cast<double*>(fftw_malloc(sizeof(double) * size_t(w))));
    std::unique_ptr<fftw_complex, FftwFree> out(
        static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * size_t(bins))));
    if (!in || !out) return nullptr;
    std::unique_ptr<fftw_plan_s, PlanDeleter> plan(
        fftw_plan_dft_r2c_1d(w, in.get(), out.get(), FFTW_ESTIMATE));
    if (!plan) return nullptr;
    // Only this first input pointer is handed to the plan; every row is copied into it before
    // execute, so one plan serves every row.
    double largest = 0;
    for (uint32_t k = range.first; k < range.last; ++k) {
        const std::vector<double> row = rowOf(*this, k);
        std::copy(row.begin(), row.end(), in.get());
        fftw_execute(plan.get());
        for (int b = 0; b < bins; ++b) {
            // Bin 0 and, for an even width, bin w / 2 have no mirror image, so they are not
            // doubled.
            const bool single = b == 0 || (w % 2 == 0 && b == w / 2);
            // Example: a row of 8 ones gives |X0| = 8 and amplitude 1.
            const double amplitude = std::hypot(out.get()[b][0], out.get()[b][1]) * (single ? 1.0 : 2.0) / w;
            result->vector->set(k - range.first, amplitude, uint32_t(b));
            largest = std::max(largest, amplitude);
        }
    }
    result->name = "FFT of " + name;
    result->yZero = 0.0;
    result->yFactor = yFactor != 0 && std::isfinite(yFactor) ? 1.0 / (w * yFactor) : 1.0 / w;
    result->yUnits = yUnits.empty() ? "cycles per point" : "1/" + yUnits;
    // The largest amplitude becomes full scale, so the strongest bin shows brightest. An all-zero
    // result uses 1 instead of 0 as the divisor.
    result->p1 = largest > 0 ? largest : 1.0;
    result->p5 = 0.0;
    return result;
}
