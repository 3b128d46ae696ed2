/*
 * Computes the power spectral density of a range. powerSpectrum validates the range, picks the
 * segment length and converts samples to user units. It windows each half-overlapping segment,
 * runs one FFTW plan over every segment and sums the squared magnitudes. The sum is then
 * normalised to a one-sided density and returned as a trace whose x axis is frequency. The FFTW
 * buffers and plan are held by unique_ptr with custom deleters, so every early return frees them.
 */
#include "core/charts/TraceSpectrum.h"

#include "core/charts/TraceAnalysis.h"

#include <cmath>
#include <fftw3.h>
#include <memory>
#include <numbers>

namespace {
struct PlanDeleter {
    void operator()(fftw_plan_s* plan) const { fftw_destroy_plan(plan); }
};
struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
} // namespace

SpectrumOutcome powerSpectrum(const ZRTrace& trace, SampleRange range) {
    if (!isOneDimensional(trace)) return {nullptr, "The spectrum needs a one-dimensional trace."};
    range.last = std::min(range.last, trace.size());
    if (range.count() < 8) return {nullptr, "The spectrum needs at least 8 samples."};
    if (!(trace.xStep > 0) || !std::isfinite(trace.xStep))
        return {nullptr, "The trace needs a positive sample interval."};

    uint32_t length = 8;
    while (length * 2 <= std::min(range.count(), MaxSpectrumSegment)) length *= 2;
    // Half the length as hop gives 50 % overlap; a real transform of length L has L / 2 + 1 bins.
    const uint32_t bins = length / 2 + 1, hop = length / 2;

    std::vector<double> y = rawValues(trace, range);
    for (double& v : y) v = userValue(trace, v);

    std::vector<double> window(length);
    double windowPower = 0;
    for (uint32_t i = 0; i < length; ++i) {
        // The divisor is length, not length - 1.
        window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / length);
        windowPower += window[i] * window[i];
    }

    std::unique_ptr<double, FftwFree> in(static_cast<double*>(fftw_malloc(sizeof(double) * length)));
    std::unique_ptr<fftw_complex, FftwFree> out(
        static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * bins)));
    if (!in || !out) return {nullptr, "Low memory.  Save all data & exit."};
    std::unique_ptr<fftw_plan_s, PlanDeleter> plan(
        fftw_plan_dft_r2c_1d(int(length), in.get(), out.get(), FFTW_ESTIMATE));
    if (!plan) return {nullptr, "The spectrum could not be prepared."};

    std::vector<double> density(bins, 0.0);
    uint32_t segments = 0;
    // Samples that do not fill a last segment are dropped: 300 samples with length 256 give one
    // segment and leave 256 to 299 unused.
    for (size_t start = 0; start + length <= y.size(); start += hop, ++segments) {
        double mean = 0;
        for (uint32_t i = 0; i < length; ++i) mean += y[start + i];
        mean /= length;
        // Removing each segment's mean keeps its offset out of bin 0 and its neighbours.
        for (uint32_t i = 0; i < length; ++i) in.get()[i] = (y[start + i] - mean) * window[i];
        fftw_execute(plan.get());
        for (uint32_t k = 0; k < bins; ++k) {
            const double re = out.get()[k][0], im = out.get()[k][1];
            density[k] += re * re + im * im;
        }
    }
    // One-sided density: every bin but 0 and the Nyquist bin carries its mirror too.
    const double sampleRate = 1.0 / trace.xStep;
    for (uint32_t k = 0; k < bins; ++k) {
        // Dividing by the segment count, the sample rate and the window's power turns summed
        // squared magnitudes into a mean density per frequency unit.
        density[k] /= segments * sampleRate * windowPower;
        if (k != 0 && k != bins - 1) density[k] *= 2;
    }

    auto result = doubleTraceLike(trace, density);
    result->name = "PSD of " + trace.name;
    // The bins are fs / length apart: a step of 0.001 and length 256 give 3.90625.
    result->xStep = sampleRate / length;
    result->startMs = 0;
    result->yFactor = 1.0;
    result->yZero = 0.0;
    // Seconds become Hz; other x units become their reciprocal.
    result->xUnits = trace.xUnits == "s" ? "Hz" : (trace.xUnits.empty() ? "" : "1/" + trace.xUnits);
    if (!trace.yUnits.empty())
        result->yUnits = trace.yUnits + "^2" + (result->xUnits.empty() ? "" : "/" + result->xUnits);
    result->dispXScale = result->xStep;
    return {std::move(result), {}};
}
