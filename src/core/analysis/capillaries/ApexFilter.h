#pragma once
// The apex filter: a k x k convolution with a kernel that is negative in the
// middle (an inverted Gaussian below a constant), which sharpens dark blobs of
// the kernel's size, normalised by the sum of the kernel weights it used.
//
// h = apexw / 2, k = 2h + 1, K(i, j) = trunc(gpeak - ggain * exp(-(i^2 + j^2) /
// (2 (stddev * h)^2))). For every pixel S = sum K * p over the kernel positions
// inside the region and W = the sum of K over those positions; the result is
// clamp(trunc(S * apexfactor / W + apexoffset)). Where W is 0 the quotient is
// taken as +-infinity by the sign of S (0 when S is 0 too). Reads a copy.

#include "core/analysis/capillaries/ProcessingArgs.h"
#include "core/image/CZRimage.h"

#include <cstdint>
#include <vector>

struct ApexKernel {
    int half = 0;
    std::vector<int32_t> weights; // (2 half + 1)^2, row by row
    int side() const { return 2 * half + 1; }
    // i across, j down, both in -half..half.
    int32_t at(int i, int j) const { return weights[size_t((j + half) * side() + (i + half))]; }
};

// `limit` caps the half-size (positions further out never lie inside a region
// of that size); the Gaussian keeps the width of the full kernel.
ApexKernel makeApexKernel(const ProcessingArgs& args, int limit = 1 << 20);

// Filters `region` (an image or child view, grey) in place.
void ApexFilter(CZRimage& region, const ProcessingArgs& args);
void ApexFilter(CZRimage& region, const ApexKernel& kernel, double factor, int offset);

// The filter's result for one pixel from the weighted sum and the weight sum.
uint8_t apexResult(int64_t sum, int64_t weight, double factor, int offset);
