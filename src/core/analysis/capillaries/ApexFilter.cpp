/*
 * Runs the apex filter on a grey region in place. makeApexKernel turns the processing arguments
 * into an integer kernel, and ApexFilter picks one of three paths. Each path computes, per pixel,
 * the weighted sum S over a zero-padded copy and the weight sum W of the kernel positions inside
 * the region, and maps them to a byte with apexResult. The scalar paths fold symmetric rows and
 * columns to halve the multiplies, while the AVX2 path packs two kernel rows into each 16-bit
 * multiply-add. W comes from KernelSums, a summed-area table built once per call.
 */
#include "core/analysis/capillaries/ApexFilter.h"

#include "core/image/SimdLanes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#ifdef ORVALIS_SIMD_X86
#include <immintrin.h>
#endif

namespace {
// NaN is the only value unequal to itself and maps to 0. Other values are clamped to the int32
// range before conversion, then truncated toward zero: 3e9 gives 2147483647 and -2.7 gives -2.
int32_t truncToInt32(double value) {
    if (!(value == value)) return 0;
    value = std::clamp(value, double(std::numeric_limits<int32_t>::min()),
                       double(std::numeric_limits<int32_t>::max()));
    return int32_t(value);
}

// Sums of the kernel weights over rectangles, for the cut kernels at the edges.
class KernelSums {
public:
    // The table has an extra zero row and column, so entry (i+1, j+1) is the weight plus the
    // entries to its left and above, minus the diagonal entry that both of those counted.
    explicit KernelSums(const ApexKernel& k)
        : side_(k.side()), sums_(size_t(side_ + 1) * size_t(side_ + 1), 0) {
        for (int j = 0; j < side_; ++j)
            for (int i = 0; i < side_; ++i)
                at(i + 1, j + 1) = k.weights[size_t(j * side_ + i)] + at(i, j + 1) + at(i + 1, j) - at(i, j);
    }
    // Columns i0..i1-1, rows j0..j1-1 in kernel index space 0..side.
    int64_t rect(int i0, int i1, int j0, int j1) const {
        // Uses inclusion-exclusion. For a 3 x 3 kernel, rect(0, 3, 0, 3) is all nine weights, and
        // rect(1, 3, 1, 3) drops the first row and column, as for the region's top-left pixel.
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
void convolveFoldedRow(Acc* acc, const int32_t* const* folded, const int32_t* weights, int half, int width) {
    const int side = 2 * half + 1;
    for (int x = 0; x < width; ++x) acc[x] = 0;
    for (int r = 0; r <= half; ++r) {
        // Folded rows span the padded width, so adding half reaches padded column x + half, which
        // is the column under the kernel centre for output x.
        const int32_t* row = folded[r] + half; // column x of the region
        // Points at K(0, r). By symmetry this equals K(0, -r), so the folded row r covers both
        // kernel rows.
        const int32_t* w = weights + size_t(half + r) * size_t(side) + half;
        const Acc centre = w[0];
        for (int x = 0; x < width; ++x) acc[x] += centre * Acc(row[x]);
        for (int c = 1; c <= half; ++c) {
            const Acc k = w[c];
            const int32_t* right = row + c;
            const int32_t* left = row - c;
            // Adds the columns at +c and -c before a single multiply by K(c, r), which equals
            // K(-c, r). For r > 0, each term therefore covers four kernel positions.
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
    // Slot 0 is never written, because folded[0] points straight at the centre row in padded.
    std::vector<int32_t> foldedRows(size_t(half + 1) * size_t(paddedWidth));
    std::vector<const int32_t*> folded(size_t(half + 1));
    std::vector<Acc> acc(static_cast<size_t>(width));
    std::vector<int64_t> weight(static_cast<size_t>(width));
    KernelSums sums(kernel);
    const int side = kernel.side();
    for (int y = 0; y < height; ++y) {
        const int32_t* centre = &padded[size_t(y + half) * size_t(paddedWidth)];
        folded[0] = centre;
        // Rows y + half - r and y + half + r always exist, because padded has half rows of padding
        // above and below.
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

#ifdef ORVALIS_SIMD_X86
// out = row c + r plus row c - r of the padded picture (row c alone for r = 0).
__attribute__((target("avx2"))) void foldRows(const int16_t* padded, int lineLength, int c, int r,
                                              int16_t* out) {
    const int16_t* centre = padded + ptrdiff_t(c) * lineLength;
    if (r == 0) {
        std::copy_n(centre, lineLength, out);
        return;
    }
    const int16_t* below = centre + ptrdiff_t(r) * lineLength;
    const int16_t* above = centre - ptrdiff_t(r) * lineLength;
    for (int x = 0; x < lineLength; x += 16) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + x));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_add_epi16(a, b));
    }
}

// The same sums with 16-bit lanes: two kernel rows are interleaved so that one
// multiply-add instruction applies two weights to eight pixels at once. Only
// used when every weight fits 16 bits and the sums fit 32 bits.
__attribute__((target("avx2"))) void filterRegionAvx2(CZRimage& region, const ApexKernel& kernel,
                                                      double factor, int offset) {
    const int width = region.width, height = region.height, half = kernel.half, side = kernel.side();
    // With width 10 and half 2, the length 30 is rounded up to a multiple of 16, giving 32. The
    // extra 16 columns keep the 8-pixel loads at x + half +- c inside the line, even when x runs
    // past the width in steps of 8.
    const int lineLength = (width + 2 * half + 16 + 15) & ~15; // room for whole vectors at the right end
    std::vector<int16_t> padded(size_t(lineLength) * size_t(height + 2 * half), 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = region.row(y);
        int16_t* dst = &padded[size_t(y + half) * size_t(lineLength) + size_t(half)];
        for (int x = 0; x < width; ++x) dst[x] = src[x];
    }
    // half = 2 gives 2 pairs: rows (0, 1) and (2, none). half = 3 also gives 2 pairs: rows (0, 1)
    // and (2, 3).
    const int pairs = half / 2 + 1; // kernel rows 0..half in twos; a lone last row gets a zero partner
    std::vector<int32_t> pairWeights(size_t(pairs) * size_t(half + 1));
    for (int p = 0; p < pairs; ++p)
        for (int c = 0; c <= half; ++c) {
            const int r0 = 2 * p, r1 = 2 * p + 1;
            // kernel.at takes the column first, then the row. Going through int16 keeps each
            // weight's two's-complement bits, with w0 in the low half matching the order of the
            // interleaved pixels. As a result, madd computes foldA * K(c, r0) + foldB * K(c, r1)
            // per 32-bit lane.
            const uint16_t w0 = uint16_t(int16_t(kernel.at(c, r0)));
            const uint16_t w1 = r1 <= half ? uint16_t(int16_t(kernel.at(c, r1))) : 0;
            pairWeights[size_t(p) * size_t(half + 1) + size_t(c)] =
                int32_t(uint32_t(w0) | uint32_t(w1) << 16);
        }
    std::vector<int16_t> foldA(static_cast<size_t>(lineLength)), foldB(static_cast<size_t>(lineLength));
    std::vector<int16_t> interleaved(size_t(pairs) * 2 * size_t(lineLength));
    std::vector<int32_t> acc(size_t(width) + 8), weight(size_t(width) + 4);
    KernelSums sums(kernel);
    for (int y = 0; y < height; ++y) {
        for (int p = 0; p < pairs; ++p) {
            foldRows(padded.data(), lineLength, y + half, 2 * p, foldA.data());
            if (2 * p + 1 <= half)
                foldRows(padded.data(), lineLength, y + half, 2 * p + 1, foldB.data());
            else
                std::fill(foldB.begin(), foldB.end(), int16_t(0));
            int16_t* out = &interleaved[size_t(p) * 2 * size_t(lineLength)];
            // Interleaves eight pixels of each folded row, A then B for each pixel, so pixel x of
            // pair p starts at offset 2x of that pair's block.
            for (int x = 0; x < lineLength; x += 8) {
                __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&foldA[size_t(x)]));
                __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&foldB[size_t(x)]));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm_unpacklo_epi16(a, b));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x + 8), _mm_unpackhi_epi16(a, b));
            }
        }
        for (int x = 0; x < width; x += 8) {
            __m256i sum = _mm256_setzero_si256();
            for (int p = 0; p < pairs; ++p) {
                const int16_t* base = &interleaved[size_t(p) * 2 * size_t(lineLength) + 2 * size_t(x + half)];
                const int32_t* w = &pairWeights[size_t(p) * size_t(half + 1)];
                __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base));
                sum = _mm256_add_epi32(sum, _mm256_madd_epi16(v, _mm256_set1_epi32(w[0])));
                for (int c = 1; c <= half; ++c) {
                    // Offsets of 2c values step c pixels. The 16-bit sum of left and right is at
                    // most 1020.
                    __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + 2 * c));
                    __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base - 2 * c));
                    sum = _mm256_add_epi32(
                        sum, _mm256_madd_epi16(_mm256_add_epi16(right, left), _mm256_set1_epi32(w[c])));
                }
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(&acc[size_t(x)]), sum);
        }

        const int j0 = std::max(0, half - y), j1 = std::min(side, half + height - y);
        bool zeroWeight = false;
        for (int x = 0; x < width; ++x) {
            const int i0 = std::max(0, half - x), i1 = std::min(side, half + width - x);
            // The narrowing keeps the value, because any sum of weights is at most the magnitude
            // that ApexFilter checked.
            weight[size_t(x)] = int32_t(sums.rect(i0, i1, j0, j1));
            zeroWeight |= weight[size_t(x)] == 0;
        }
        uint8_t* out = region.row(y);
        int x = 0;
        // A zero W anywhere in the row sends the whole row to apexResult for its sign rule.
        // Otherwise the vector loop, which clamps to 0..255 and then truncates, gives the same
        // bytes as apexResult.
        if (!zeroWeight) {
            // The same double operations as apexResult, four pixels at a time.
            const __m256d f = _mm256_set1_pd(factor), o = _mm256_set1_pd(double(offset));
            const __m256d low = _mm256_setzero_pd(), high = _mm256_set1_pd(255.0);
            alignas(16) int32_t values[4];
            for (; x + 4 <= width; x += 4) {
                __m256d s =
                    _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&acc[size_t(x)])));
                __m256d wv =
                    _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&weight[size_t(x)])));
                __m256d t = _mm256_add_pd(_mm256_div_pd(_mm256_mul_pd(s, f), wv), o);
                t = _mm256_min_pd(_mm256_max_pd(t, low), high);
                _mm_store_si128(reinterpret_cast<__m128i*>(values), _mm256_cvttpd_epi32(t));
                for (int k = 0; k < 4; ++k) out[x + k] = uint8_t(values[k]);
            }
        }
        for (; x < width; ++x) out[x] = apexResult(acc[size_t(x)], weight[size_t(x)], factor, offset);
    }
}
#endif
} // namespace

// With apexw 29 the full half is 14. A limit of 5 cuts the kernel to 11 x 11, but the spread stays
// 0.7079664 * 14, about 9.9, so the kept weights equal the middle of the full kernel. A negative
// limit gives a 1 x 1 kernel.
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
            // The centre is fixed at g = 1, so it never computes 0 / 0 when the spread is zero. In
            // that case every other position gets exp(-inf) = 0.
            const double g = (i == 0 && j == 0) ? 1.0 : std::exp(-double(i * i + j * j) / denominator);
            k.weights[size_t((j + k.half) * side + (i + k.half))] = truncToInt32(args.gpeak - args.ggain * g);
        }
    return k;
}

// For example, sum 12000, weight 24000, factor 0.5 and offset 128 give 0.25 + 128 = 128.25, stored
// as 128. A zero weight gives 255 or 0 by the sign of sum * factor, and offset when that product
// is 0.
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
    // Offsets beyond the larger side never land inside the region, so capping the half-size there
    // leaves the result unchanged while shrinking the work.
    ApexFilter(region, makeApexKernel(args, std::max(region.width, region.height)), args.apexfactor,
               args.apexoffset);
}

void ApexFilter(CZRimage& region, const ApexKernel& kernel, double factor, int offset) {
    if (!region.data || region.width <= 0 || region.height <= 0 || kernel.weights.empty()) return;
    // Pixels and folded pairs are at most 510; the int32 sums are exact when the
    // absolute weights times 255 stay below 2^31.
    int64_t magnitude = 0;
    for (int32_t w : kernel.weights) magnitude += w < 0 ? -int64_t(w) : int64_t(w);
    if (magnitude * 255 < (int64_t(1) << 31) - 1) {
#ifdef ORVALIS_SIMD_X86
        // The 16-bit multiply-add needs every weight in the int16 range, and the processor check
        // keeps AVX2 instructions off machines that lack them.
        const bool shortWeights = std::all_of(kernel.weights.begin(), kernel.weights.end(),
                                              [](int32_t w) { return w >= -32768 && w <= 32767; });
        if (shortWeights && simd::processorLevel() >= simd::Level::Avx2) {
            filterRegionAvx2(region, kernel, factor, offset);
            return;
        }
#endif
        filterRegion<int32_t>(region, kernel, factor, offset);
    } else {
        filterRegion<int64_t>(region, kernel, factor, offset);
    }
}
