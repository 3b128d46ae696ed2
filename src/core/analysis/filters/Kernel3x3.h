#pragma once
// 3 x 3 convolution with integer weights (the custom filter and the Laplacian).
//
// The nine weights apply in row order from the top-left neighbour, without
// flipping: result = clamp(trunc(sum * factor + offset)), sum the integer
// weighted sum. Outside the region the nearest region pixel is used (edge
// replication). `region` is an image or child view, changed in place from a
// copy of its pixels; colour images are filtered per channel.

#include "core/image/CZRimage.h"
#include "core/image/RowDriver.h"

#include <array>
#include <cstdint>

using Kernel3x3Weights = std::array<int32_t, 9>;

void Convolve3x3(CZRimage& region, const Kernel3x3Weights& weights, double factor, int32_t offset);

// Centre 4, the eight neighbours -1, factor 1, offset 0.
inline constexpr Kernel3x3Weights LaplacianWeights = {-1, -1, -1, -1, 4, -1, -1, -1, -1};
void Laplacian(CZRimage& region);

// The grey kernel; target and source may be the same plane.
void convolve3x3Plane(const PlaneView& target, const PlaneView& source, const Kernel3x3Weights& weights,
                      double factor, int32_t offset);
