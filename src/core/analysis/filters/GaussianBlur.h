#pragma once
// Gaussian blur: a separable filter in single precision, rows first, then
// columns, each pass truncating its results to bytes.
//
// The kernel has n = ceil(3 sigma) + 1 one-sided weights exp(-i^2 / (2 sigma^2)),
// its tail tapered toward zero for n > 3, normalised to a total of 1. At the
// ends of a line the weight of the missing samples is given to the end sample.
// A line is left unchanged when 2n is not smaller than its length; a sigma that
// is not positive changes nothing.
//
// Every sum is taken in one fixed order, so results are reproducible to the
// bit: k[0] * a[i], then for j = 1 .. n-1 the term k[j] * (a[i-j] + a[i+j])
// (or the one sample that exists), then the end weights t[i] * a[0] and
// t[len-1-i] * a[len-1] where they apply.
//
// `region` is an image or child view; colour images are blurred per channel.

#include "core/image/CZRimage.h"
#include "core/image/RowDriver.h"

#include <vector>

struct GaussianKernel {
    int n = 0;
    std::vector<float> weight; // k[0] .. k[n-1], normalised
    std::vector<float> tail;   // t[i]: the weight lying beyond offset i on one side
};

// Empty (n = 0) for a sigma that is not positive or absurdly large.
GaussianKernel makeGaussianKernel(float sigma);

void GaussianBlur(CZRimage& region, float sigma);

// The grey kernel; target and source may be the same plane.
void gaussianBlurPlane(const PlaneView& target, const PlaneView& source, const GaussianKernel& kernel);
