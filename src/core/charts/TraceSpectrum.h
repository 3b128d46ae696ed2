#pragma once
// The power spectral density of a trace by Welch's method: segments of a power
// of two samples (at most 1024) overlapping by half, each with its mean removed
// and a Hann window, transformed with FFTW and averaged.

#include "core/charts/TraceSamples.h"

#include <memory>
#include <string>

struct SpectrumOutcome {
    std::unique_ptr<ZRTrace> trace; // "PSD of " + name
    std::string error;
};

// One-sided density in (y units)^2 per (1 / x unit), from 0 to half the sample
// rate; the x step is 1 / (segment length x sample interval). Needs at least 8
// samples and a positive sample interval.
SpectrumOutcome powerSpectrum(const ZRTrace& trace, SampleRange range);

inline constexpr uint32_t MaxSpectrumSegment = 1024;
