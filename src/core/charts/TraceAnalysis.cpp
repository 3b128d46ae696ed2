/*
 * Derives new traces and statistics from a one-dimensional trace, read in time order through
 * rawValues, userValue and sampleX. The derivative, moving average and low-pass filter work on raw
 * values and build their result with doubleTraceLike. The average and the filter keep the source's
 * y factor and offset, so their user units stay the same. traceStats and goldenSearchTrace convert
 * each raw value to user units. Failures return null; the low-pass instead returns a FilterOutcome
 * carrying a message.
 */
#include "core/charts/TraceAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

bool isOneDimensional(const ZRTrace& trace) {
    return trace.vector && trace.vector->width() == 1;
}

std::unique_ptr<ZRTrace> differentiateTrace(const ZRTrace& trace) {
    std::vector<double> y = rawValues(trace);
    const size_t n = y.size();
    if (n < 2 || !isOneDimensional(trace)) return nullptr;
    std::vector<double> d(n);
    d[0] = y[1] - y[0];
    // Each interior value is half the forward difference plus half the previous value. For y = 0,
    // 2, 4, 4 this gives d = 2, 2, 1, 0.
    for (size_t i = 1; i + 1 < n; ++i) d[i] = ((y[i + 1] - y[i]) + d[i - 1]) * 0.5;
    d[n - 1] = y[n - 1] - y[n - 2];
    auto result = doubleTraceLike(trace, d);
    result->name = "dy/dx of " + trace.name;
    result->yZero = 0.0; // an offset has no slope
    // Example: a y factor of 0.5 and a step of 0.01 give 50 user units per x unit. A zero or
    // non-finite step keeps the copied factor.
    if (trace.xStep != 0 && std::isfinite(trace.xStep)) result->yFactor = trace.yFactor / trace.xStep;
    // Either unit alone still produces a slash: "mV/s", or "mV/" when there are no x units.
    if (!trace.yUnits.empty() || !trace.xUnits.empty()) result->yUnits = trace.yUnits + "/" + trace.xUnits;
    return result;
}

std::unique_ptr<ZRTrace> smoothTrace(const ZRTrace& trace, int window) {
    if (window < 1 || !isOneDimensional(trace) || trace.size() == 0) return nullptr;
    const std::vector<double> y = rawValues(trace);
    const ptrdiff_t n = ptrdiff_t(y.size());
    // An even window rounds up, since window 4 gives half = 2 and spans 5 samples. Capping half at
    // n keeps i + half + 1 within range.
    const ptrdiff_t half = std::min<ptrdiff_t>(window / 2, n);
    // Prefix sums keep the cost independent of the window.
    std::vector<double> prefix(size_t(n) + 1, 0.0);
    for (ptrdiff_t i = 0; i < n; ++i) prefix[size_t(i) + 1] = prefix[size_t(i)] + y[size_t(i)];
    std::vector<double> out(y.size());
    for (ptrdiff_t i = 0; i < n; ++i) {
        // Near the ends the window is clipped: n = 10, window 5 and i = 0 give a = 0 and b = 3,
        // the mean of 3 samples.
        const ptrdiff_t a = std::max<ptrdiff_t>(0, i - half), b = std::min(n, i + half + 1);
        out[size_t(i)] = (prefix[size_t(b)] - prefix[size_t(a)]) / double(b - a);
    }
    auto result = doubleTraceLike(trace, out);
    result->name = "smoothed " + trace.name;
    return result;
}

std::vector<double> lowPassTaps(double fc) {
    // Four periods of the cut-off, odd so the filter has a centre tap.
    const double span = std::ceil(4.0 / fc);
    // Example: fc = 0.05 gives span 80, and the even count becomes 81 taps.
    int taps = int(std::clamp(span, 3.0, 1001.0));
    if (taps % 2 == 0) ++taps;
    const int m = taps - 1;
    std::vector<double> h(static_cast<size_t>(taps));
    double sum = 0;
    for (int i = 0; i < taps; ++i) {
        const double k = i - m / 2.0;
        const double sinc =
            k == 0 ? 2 * fc : std::sin(2 * std::numbers::pi * fc * k) / (std::numbers::pi * k);
        const double hamming = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / m);
        h[size_t(i)] = sinc * hamming;
        sum += h[size_t(i)];
    }
    // Dividing by the sum makes the taps add up to 1, so a constant trace passes unchanged.
    for (double& v : h) v /= sum;
    return h;
}

FilterOutcome lowPassTrace(const ZRTrace& trace, double cutoff) {
    if (!isOneDimensional(trace) || trace.size() == 0)
        return {nullptr, "The trace has no samples to filter."};
    if (!(trace.xStep > 0) || !std::isfinite(trace.xStep))
        return {nullptr, "The trace needs a positive sample interval."};
    // Example: a step of 0.001 s gives a limit of 500 cycles per x unit.
    const double nyquist = 0.5 / trace.xStep;
    // The negated comparisons also reject NaN.
    if (!(cutoff > 0) || !(cutoff < nyquist)) {
        char text[160];
        std::snprintf(text, sizeof text, "The cut-off must lie between 0 and %g (half the sample rate).",
                      nyquist);
        return {nullptr, text};
    }
    // The cut-off is converted to cycles per sample: 50 × 0.001 = 0.05.
    const std::vector<double> h = lowPassTaps(cutoff * trace.xStep);
    const std::vector<double> y = rawValues(trace);
    const ptrdiff_t n = ptrdiff_t(y.size()), half = ptrdiff_t(h.size() / 2);
    // Mirrored ends: index -1 reads sample 1, index n reads n - 2.
    auto at = [&](ptrdiff_t i) {
        // A single sample would make the period 0 and the modulo undefined.
        if (n == 1) return y[0];
        // For n = 5 the period is 8: index -1 becomes 7, which reads 8 - 7 = 1, and index 5 reads
        // 8 - 5 = 3 = n - 2.
        const ptrdiff_t period = 2 * (n - 1);
        i %= period;
        if (i < 0) i += period;
        return y[size_t(i < n ? i : period - i)];
    };
    std::vector<double> out(y.size());
    for (ptrdiff_t i = 0; i < n; ++i) {
        double acc = 0;
        // The offset half - j centres the taps on sample i, so the output is not shifted in time.
        for (ptrdiff_t j = 0; j < ptrdiff_t(h.size()); ++j) acc += h[size_t(j)] * at(i + half - j);
        out[size_t(i)] = acc;
    }
    auto result = doubleTraceLike(trace, out);
    result->name = "low-pass of " + trace.name;
    return {std::move(result), {}};
}

std::optional<TraceStats> traceStats(const ZRTrace& trace, SampleRange range) {
    // The end is clipped first, so a range running past the trace still yields the samples that
    // exist.
    range.last = std::min(range.last, trace.size());
    if (range.empty() || !trace.vector) return std::nullopt;
    TraceStats s;
    s.count = range.count();
    const std::vector<double> raw = rawValues(trace, range);
    double sum = 0;
    s.minimum = s.maximum = userValue(trace, raw[0]);
    s.xOfMin = s.xOfMax = sampleX(trace, range.first);
    for (size_t i = 0; i < raw.size(); ++i) {
        const double v = userValue(trace, raw[i]);
        sum += v;
        // The comparison is strict, so the earliest of equal extremes keeps its x.
        if (v < s.minimum) s.minimum = v, s.xOfMin = sampleX(trace, range.first + uint32_t(i));
        if (v > s.maximum) s.maximum = v, s.xOfMax = sampleX(trace, range.first + uint32_t(i));
    }
    s.mean = sum / s.count;
    // Deviations from the mean, so a large offset does not swallow the spread.
    double squares = 0;
    for (double r : raw) squares += (userValue(trace, r) - s.mean) * (userValue(trace, r) - s.mean);
    // The divisor is the count, not count - 1.
    s.sd = std::sqrt(squares / s.count);
    s.xFrom = sampleX(trace, range.first);
    s.xTo = sampleX(trace, range.last - 1);
    // The area uses the rectangle rule over user values.
    s.area = sum * trace.xStep;
    return s;
}

GoldenSearchResult goldenSearchTrace(const ZRTrace& trace) {
    const uint32_t n = trace.size();
    if (n == 0) return {};
    // The last index is kept within int32_t so the probes and the clamp stay in signed range.
    const int32_t last = int32_t(std::min<uint32_t>(n - 1, INT32_MAX));
    auto value = [&](int32_t k) {
        return userValue(trace, rawSample(trace, uint32_t(std::clamp(k, 0, last))));
    };
    GoldenSearch search(1);
    search.init(0, last);
    GoldenSearchResult result;
    // The loop stops when the search repeats its probe, or after 200 evaluations.
    for (int32_t probe = search.probe(); result.evaluations < 200;) {
        ++result.evaluations;
        const int32_t next = search.next(value(probe));
        if (next == probe) break;
        probe = next;
    }
    // On a few samples the golden points truncate onto each other and the
    // search settles early: the samples left in its bracket are compared directly.
    result.position = search.best();
    result.value = search.bestValue();
    for (int32_t k = std::max(search.lo(), 0); k <= std::min(search.hi(), last); ++k) {
        if (k == search.best()) continue;
        ++result.evaluations;
        // The comparison is strict, so a tie keeps the search's own best sample.
        if (const double v = value(k); v > result.value) result.position = k, result.value = v;
    }
    return result;
}
