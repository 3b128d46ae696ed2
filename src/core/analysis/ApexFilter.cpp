#include "core/analysis/ApexFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
int32_t truncToInt32(double value) {
    if (!(value == value)) return 0;
    value = std::clamp(value, double(std::numeric_limits<int32_t>::min()),
                       double(std::numeric_limits<int32_t>::max()));
    return int32_t(value);
}

// Sums of the kernel weights over rectangles, for the cut kernels at the edges.
class KernelSums {
public:
    explicit KernelSums(const ApexKernel& k)
        : side_(k.side()), sums_(size_t(side_ + 1) * size_t(side_ + 1), 0) {
        for (int j = 0; j < side_; ++j)
            for (int i = 0; i < side_; ++i)
                at(i + 1, j + 1) = k.weights[size_t(j * side_ + i)] + at(i, j + 1) + at(i + 1, j) - at(i, j);
    }
    // Columns i0..i1-1, rows j0..j1-1 in kernel index space 0..side.
    int64_t rect(int i0, int i1, int j0, int j1) const {
        return at(i1, j1) - at(i0, j1) - at(i1, j0) + at(i0, j0);
    }

private:
    int64_t& at(int i, int j) { return sums_[size_t(j) * size_t(side_ + 1) + size_t(i)]; }
    int64_t at(int i, int j) const { return sums_[size_t(j) * size_t(side_ + 1) + size_t(i)]; }
    int side_;
    std::vector<int64_t> sums_;
};

// One output row: acc[x] = sum over the kernel of K * p, with the rows already
// folded (folded[r] holds p(y + r) + p(y - r) for r > 0) and the columns folded
// here, because the kernel is symmetric in both directions. `Acc` is int32_t
// when the sums are known to fit, else int64_t.
template <class Acc>
__attribute__((target_clones("avx2", "default"))) void
convolveFoldedRow(Acc* acc, const int32_t* const* folded, const int32_t* weights, int half, int width) {
    const int side = 2 * half + 1;
    for (int x = 0; x < width; ++x) acc[x] = 0;
    for (int r = 0; r <= half; ++r) {
        const int32_t* row = folded[r] + half; // column x of the region
        const int32_t* w = weights + size_t(half + r) * size_t(side) + half;
        const Acc centre = w[0];
        for (int x = 0; x < width; ++x) acc[x] += centre * Acc(row[x]);
        for (int c = 1; c <= half; ++c) {
            const Acc k = w[c];
            const int32_t* right = row + c;
            const int32_t* left = row - c;
            for (int x = 0; x < width; ++x) acc[x] += k * Acc(right[x] + left[x]);
        }
    }
}

template <class Acc>
void filterRegion(CZRimage& region, const ApexKernel& kernel, double factor, int offset) {
    const int width = region.width, height = region.height, half = kernel.half;
    const int paddedWidth = width + 2 * half;
    // A zero-padded copy: positions outside the region add nothing to S.
    std::vector<int32_t> padded(size_t(paddedWidth) * size_t(height + 2 * half), 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = region.row(y);
        int32_t* dst = &padded[size_t(y + half) * size_t(paddedWidth) + size_t(half)];
        for (int x = 0; x < width; ++x) dst[x] = src[x];
    }
    std::vector<int32_t> foldedRows(size_t(half + 1) * size_t(paddedWidth));
    std::vector<const int32_t*> folded(size_t(half + 1));
    std::vector<Acc> acc(static_cast<size_t>(width));
    std::vector<int64_t> weight(static_cast<size_t>(width));
    KernelSums sums(kernel);
    const int side = kernel.side();
    for (int y = 0; y < height; ++y) {
        const int32_t* centre = &padded[size_t(y + half) * size_t(paddedWidth)];
        folded[0] = centre;
        for (int r = 1; r <= half; ++r) {
            const int32_t* below = centre + ptrdiff_t(r) * paddedWidth;
            const int32_t* above = centre - ptrdiff_t(r) * paddedWidth;
            int32_t* out = &foldedRows[size_t(r) * size_t(paddedWidth)];
            for (int x = 0; x < paddedWidth; ++x) out[x] = below[x] + above[x];
            folded[size_t(r)] = out;
        }
        convolveFoldedRow<Acc>(acc.data(), folded.data(), kernel.weights.data(), half, width);

        // The kernel rows and columns that fall inside the region.
        const int j0 = std::max(0, half - y), j1 = std::min(side, half + height - y);
        for (int x = 0; x < width; ++x) {
            const int i0 = std::max(0, half - x), i1 = std::min(side, half + width - x);
            weight[size_t(x)] = sums.rect(i0, i1, j0, j1);
        }
        uint8_t* out = region.row(y);
        for (int x = 0; x < width; ++x)
            out[x] = apexResult(acc[size_t(x)], weight[size_t(x)], factor, offset);
    }
}
} // namespace

ApexKernel makeApexKernel(const ProcessingArgs& args, int limit) {
    ApexKernel k;
    const int fullHalf = std::max(0, args.apexw / 2);
    k.half = std::clamp(fullHalf, 0, std::max(0, limit));
    const int side = k.side();
    k.weights.resize(size_t(side) * size_t(side));
    const double spread = args.stddev * fullHalf;
    const double denominator = 2 * spread * spread;
    for (int j = -k.half; j <= k.half; ++j)
        for (int i = -k.half; i <= k.half; ++i) {
            const double g = (i == 0 && j == 0) ? 1.0 : std::exp(-double(i * i + j * j) / denominator);
            k.weights[size_t((j + k.half) * side + (i + k.half))] = truncToInt32(args.gpeak - args.ggain * g);
        }
    return k;
}

uint8_t apexResult(int64_t sum, int64_t weight, double factor, int offset) {
    double t;
    if (weight == 0) {
        const double numerator = double(sum) * factor;
        t = numerator > 0 ? 255.0 : numerator < 0 ? 0.0 : double(offset);
    } else {
        t = double(sum) * factor / double(weight) + double(offset);
    }
    if (t >= 255.0) return 255;
    return t > 0 ? uint8_t(t) : 0;
}

void ApexFilter(CZRimage& region, const ProcessingArgs& args) {
    ApexFilter(region, makeApexKernel(args, std::max(region.width, region.height)), args.apexfactor,
               args.apexoffset);
}

void ApexFilter(CZRimage& region, const ApexKernel& kernel, double factor, int offset) {
    if (!region.data || region.width <= 0 || region.height <= 0 || kernel.weights.empty()) return;
    // Pixels and folded pairs are at most 510; the int32 sums are exact when the
    // absolute weights times 255 stay below 2^31.
    int64_t magnitude = 0;
    for (int32_t w : kernel.weights) magnitude += w < 0 ? -int64_t(w) : int64_t(w);
    if (magnitude * 255 < (int64_t(1) << 31) - 1)
        filterRegion<int32_t>(region, kernel, factor, offset);
    else
        filterRegion<int64_t>(region, kernel, factor, offset);
}
