#include "core/analysis/filters/BoxFilter.h"

#include "core/analysis/filters/ExactReciprocal.h"
#include "core/image/SimdLanes.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

using namespace simd;

// Windows up to this side add their column sums directly; wider ones take the
// difference of two running (prefix) sums of the columns.
constexpr int DirectSumMaxSide = 15;

template <class Acc> [[gnu::always_inline]] inline void addRow(Acc* c, const uint8_t* in, int w) {
    for (int x = 0; x < w; ++x) c[x] += in[x];
}
// Slides the column sums down one row (unsigned wrap-around cancels out).
template <class Acc>
[[gnu::always_inline]] inline void slideRow(Acc* c, const uint8_t* in, const uint8_t* out, int w) {
    for (int x = 0; x < w; ++x) c[x] += Acc(in[x]) - Acc(out[x]);
}

[[gnu::always_inline]] inline void widenRow(int32_t* __restrict out, const uint8_t* __restrict in, int w) {
    for (int x = 0; x < w; ++x) out[x] = in[x];
}

// p[x + 1] = c[0] + ... + c[x], L columns at a time.
template <int L, class Acc> [[gnu::always_inline]] inline void runningSums(const Acc* c, Acc* p, int w) {
    p[0] = 0;
    Vec<Acc, L> carry{};
    int x = 0;
    for (; x + L <= w; x += L) {
        Vec<Acc, L> v = inclusivePrefix<L, Acc>(load<L>(c + x)) + carry;
        store(p + x + 1, v);
        carry = splat<L>(v[L - 1]);
    }
    for (; x < w; ++x) p[x + 1] = p[x] + c[x];
}

// The window sums of L neighbouring pixels of the interior.
template <int L, class Acc>
[[gnu::always_inline]] inline Vec<Acc, L> windowSums(const Acc* c, const Acc* p, int x, int half,
                                                     bool direct) {
    if (!direct) return load<L>(p + x + half + 1) - load<L>(p + x - half);
    Vec<Acc, L> sum = load<L>(c + x - half);
    for (int i = x - half + 1; i <= x + half; ++i) sum += load<L>(c + i);
    return sum;
}

// trunc(s * r): s / n for r = reciprocalAbove(n). The sums fit the signed
// type, which converts to floating point fast.
template <int L, class Acc, class Real>
[[gnu::always_inline]] inline Vec<int32_t, L> quotients(Vec<Acc, L> s, Real r) {
    using Signed = std::make_signed_t<Acc>;
    return __builtin_convertvector(__builtin_convertvector((Vec<Signed, L>)s, Vec<Real, L>) * r,
                                   Vec<int32_t, L>);
}

// Column sums over the window's rows, slid down one row per output row; per
// row the window sums come from the column sums, L pixels at a time in the
// interior and one at a time near the left and right edges. Acc must hold
// 255 * k * k; Real must hold the sums exactly and meet ExactReciprocal.h.
template <class Acc, class Real> struct BoxRows {
    template <int L>
    [[gnu::always_inline]] static void run(const PlaneView& target, const PlaneView& source, bool highPass,
                                           int half) {
        using Ints = Vec<int32_t, L>;
        const int w = source.width, h = source.height, k = 2 * half + 1;
        const bool direct = k <= DirectSumMaxSide;
        std::vector<Acc> columns(size_t(w), 0), prefix(direct ? 0 : size_t(w) + 1);
        Acc* c = columns.data();
        const Acc* p = prefix.data();
        // In place, rows already written are read from a copy of the last half + 1 source rows.
        const bool inPlace = target.data == source.data;
        const int ringRows = half + 1;
        std::vector<uint8_t> ring(inPlace ? size_t(ringRows) * size_t(w) : 0);
        // The high pass's own pixels widened by a plain loop, which vectorises better than a vector cast.
        std::vector<int32_t> pixels(highPass ? size_t(w) : 0);
        auto original = [&](int r, int y) -> const uint8_t* {
            return inPlace && r <= y ? ring.data() + size_t(r % ringRows) * size_t(w) : source.row(r);
        };
        for (int r = 0; r <= half && r < h; ++r) addRow(c, source.row(r), w);

        for (int y = 0; y < h; ++y) {
            if (inPlace)
                std::memcpy(ring.data() + size_t(y % ringRows) * size_t(w), source.row(y), size_t(w));
            const uint8_t* s = original(y, y);
            uint8_t* d = target.row(y);
            const int ny = std::min(y + half, h - 1) - std::max(y - half, 0) + 1;
            if (!direct) runningSums<L>(c, prefix.data(), w);

            // One pixel at a time from x0 to x1, the clipped window slid along.
            auto edgeSpan = [&](int x0, int x1) {
                int lo = std::max(x0 - half, 0), hi = std::min(x0 + half + 1, w);
                Acc sum = 0;
                for (int i = lo; i < hi; ++i) sum += c[i];
                for (int x = x0; x < x1; ++x) {
                    for (; hi < std::min(x + half + 1, w); ++hi) sum += c[hi];
                    for (; lo < x - half; ++lo) sum -= c[lo];
                    const Acc n = Acc(hi - lo) * Acc(ny);
                    if (!highPass) {
                        d[x] = uint8_t(sum / n);
                    } else {
                        int v = n > 1 ? int(s[x]) - int((sum - s[x]) / (n - 1)) + 128 : 128;
                        d[x] = uint8_t(std::clamp(v, 0, 255));
                    }
                }
            };
            const int end = w - half; // the interior, where the window is k wide
            if (end - half < L) {
                edgeSpan(0, w);
            } else {
                edgeSpan(0, half);
                const long long n = (long long)k * ny;
                if (!highPass) {
                    const Real r = reciprocalAbove<Real>(n);
                    for (int x = half; x < end; x += L) {
                        const int at = std::min(x, end - L); // the last block overlaps its neighbour
                        storeBytes<L>(d + at,
                                      quotients<L, Acc, Real>(windowSums<L>(c, p, at, half, direct), r));
                    }
                } else if (n > 1) {
                    const Real r = reciprocalAbove<Real>(n - 1);
                    widenRow(pixels.data(), s, w);
                    for (int x = half; x < end; x += L) {
                        const int at = std::min(x, end - L);
                        const Ints own = load<L>(pixels.data() + at);
                        Vec<Acc, L> others =
                            windowSums<L>(c, p, at, half, direct) - __builtin_convertvector(own, Vec<Acc, L>);
                        Ints v = own - quotients<L, Acc, Real>(others, r) + 128;
                        v = v < 0 ? 0 : v;
                        storeBytes<L>(d + at, v > 255 ? 255 : v);
                    }
                } else {
                    std::memset(d + half, 128, size_t(end - half));
                }
                edgeSpan(end, w);
            }

            const bool enters = y + half + 1 < h, leaves = y - half >= 0;
            if (enters && leaves)
                slideRow(c, source.row(y + half + 1), original(y - half, y), w);
            else if (enters)
                addRow(c, source.row(y + half + 1), w);
            else if (leaves)
                for (int x = 0; x < w; ++x) c[x] -= original(y - half, y)[x];
        }
    }
};

} // namespace

void boxFilterPlane(const PlaneView& target, const PlaneView& source, bool highPass, int window) {
    if (window < 0) {
        highPass = false;
        window = -window;
    }
    if (window == 0 || source.empty() || window >= std::min(source.width, source.height)) return;
    const int half = window / 2;
    const long long k = 2LL * half + 1;
    if (k * k <= FloatReciprocalLimit)
        runWidest<BoxRows<uint32_t, float>>(target, source, highPass, half);
    else if (255 * k * k < (1LL << 31))
        runWidest<BoxRows<uint32_t, double>>(target, source, highPass, half);
    else
        runWidest<BoxRows<uint64_t, double>>(target, source, highPass, half);
}

void BoxFilter(CZRimage& region, bool highPass, int window) {
    // The filter keeps the source rows it still needs.
    forEachPlaneSharedSource(
        region, [&](const PlaneView& t, const PlaneView& s) { boxFilterPlane(t, s, highPass, window); });
}

void BoxFilter(CZRimage& region, bool highPass, const CZRimage& source, int window) {
    if (&region == &source || region.data == source.data) {
        BoxFilter(region, highPass, window);
        return;
    }
    forEachPlane(region, source,
                 [&](const PlaneView& t, const PlaneView& s) { boxFilterPlane(t, s, highPass, window); });
}
