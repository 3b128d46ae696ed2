/*
 * Applies a 3 x 3 integer-weighted sum to each byte plane, choosing the arithmetic from bounds on
 * the weights. forEach3x3Row supplies padded rows. For each row, either IntegerRow writes clamped
 * bytes directly, or WeightedSums fills a row of sums that scaleRow scales, offsets and clamps.
 * The sums are int32 unless the largest possible sum needs int64.
 */
#include "core/analysis/filters/Kernel3x3.h"

#include "core/analysis/filters/Neighbourhood3x3.h"
#include "core/image/SimdLanes.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The weighted sums of one row; Sum is wide enough for any weights given.
struct WeightedSums {
    template <int L, class Sum>
    [[gnu::always_inline]] static void run(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int w,
                                           const int32_t* k, Sum* sums) {
        // The weights are converted to Sum first, so each product is formed in the wide type; with
        // int64 sums, 255 times a large weight cannot overflow.
        const Sum k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3], k4 = k[4], k5 = k[5], k6 = k[6], k7 = k[7],
                  k8 = k[8];
        for (int x = 0; x < w; ++x)
            sums[x] = k0 * up[x - 1] + k1 * up[x] + k2 * up[x + 1] + k3 * mid[x - 1] + k4 * mid[x] +
                      k5 * mid[x + 1] + k6 * down[x - 1] + k7 * down[x] + k8 * down[x + 1];
    }
};

// Factor 1 with sums and offset far from the int32 limits: integers only.
struct IntegerRow {
    template <int L>
    [[gnu::always_inline]] static void run(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int w,
                                           const int32_t* k, int32_t offset, uint8_t* out) {
        const int32_t k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3], k4 = k[4], k5 = k[5], k6 = k[6], k7 = k[7],
                      k8 = k[8];
        for (int x = 0; x < w; ++x) {
            int32_t v = k0 * up[x - 1] + k1 * up[x] + k2 * up[x + 1] + k3 * mid[x - 1] + k4 * mid[x] +
                        k5 * mid[x + 1] + k6 * down[x - 1] + k7 * down[x] + k8 * down[x + 1] + offset;
            // v cannot overflow here, because the caller takes this path only when the weight
            // magnitudes times 255, plus the offset, stay below 2^31.
            out[x] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    }
};

template <class Sum> void scaleRow(const Sum* sums, int w, double factor, double offset, uint8_t* out) {
    for (int x = 0; x < w; ++x) {
        double v = double(sums[x]) * factor + offset;
        // !(v > 0) sends negatives and NaN to 0, and anything else is truncated: sum 100, factor
        // 0.5, offset 3 gives 53, and 254.9 gives 254.
        out[x] = !(v > 0) ? 0 : v >= 255 ? 255 : uint8_t(v);
    }
}

} // namespace

void convolve3x3Plane(const PlaneView& target, const PlaneView& source, const Kernel3x3Weights& weights,
                      double factor, int32_t offset) {
    long long weightMagnitude = 0;
    for (int32_t k : weights) weightMagnitude += std::llabs(k);
    // Pixels lie in 0..255, so no sum can exceed the weight magnitudes times 255; the Laplacian's
    // magnitude of 12 gives 3060.
    const long long largestSum = weightMagnitude * 255;
    const int32_t* k = weights.data();
    // Only factor 1 can skip the double scaling. The offset counts in the bound because IntegerRow
    // adds it before clamping.
    if (factor == 1.0 && largestSum + std::llabs(offset) < (1LL << 31)) {
        forEach3x3Row(target, source,
                      [&](uint8_t* out, const uint8_t* up, const uint8_t* mid, const uint8_t* down, int w) {
                          simd::runWidest<IntegerRow>(up, mid, down, w, k, offset, out);
                      });
    } else if (largestSum < (1LL << 31)) {
        // One row of sums is reused for every row; forEach3x3Row passes w = source.width.
        std::vector<int32_t> sums(size_t(source.width));
        forEach3x3Row(target, source,
                      [&](uint8_t* out, const uint8_t* up, const uint8_t* mid, const uint8_t* down, int w) {
                          simd::runWidest<WeightedSums>(up, mid, down, w, k, sums.data());
                          scaleRow(sums.data(), w, factor, double(offset), out);
                      });
    } else {
        // Nine weights of 10^7 give 2.295e10, which is past 2^31, so these sums are int64.
        std::vector<int64_t> sums(size_t(source.width));
        forEach3x3Row(target, source,
                      [&](uint8_t* out, const uint8_t* up, const uint8_t* mid, const uint8_t* down, int w) {
                          simd::runWidest<WeightedSums>(up, mid, down, w, k, sums.data());
                          scaleRow(sums.data(), w, factor, double(offset), out);
                      });
    }
}

void Convolve3x3(CZRimage& region, const Kernel3x3Weights& weights, double factor, int32_t offset) {
    if (!region.data || region.width <= 0 || region.height <= 0) return;
    if (region.bytesPerPixel == 1) {
        // A one-byte region is filtered as its own plane: forEach3x3Row reads from padded copies,
        // so writing the same rows is allowed.
        PlaneView r{region.data, region.stride, region.width, region.height};
        convolve3x3Plane(r, r, weights, factor, offset);
        return;
    }
    forEachPlaneInPlace(region, [&](const PlaneView& t, const PlaneView& s) {
        convolve3x3Plane(t, s, weights, factor, offset);
    });
}

void Laplacian(CZRimage& region) {
    // The weights add up to zero, so a uniform area gives 0, and negative responses clamp to 0.
    Convolve3x3(region, LaplacianWeights, 1.0, 0);
}
