#include "core/analysis/BoxFilter.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>
#include <vector>

namespace {

// Sums are kept per column over the window's rows; each output row then takes
// the running prefix of the column sums, so a window sum is one subtraction.
// Acc must hold 255 * k * k (unsigned wrap-around keeps prefix differences
// exact); Real must divide S by n exactly after truncation: float is exact
// while n < 65536 (S < 2^24 and 1/n above half a float step at 256).
template <class Acc, class Real>
__attribute__((target_clones("avx2", "default"))) void
boxRows(const PlaneView& target, const PlaneView& source, bool highPass, int half) {
    const int w = source.width, h = source.height, k = 2 * half + 1;
    // Window sums fit the signed type too, which converts to floating point fast.
    using Signed = std::make_signed_t<Acc>;
    std::vector<Acc> columns(size_t(w), 0), prefix(size_t(w) + 1, 0);
    auto addRow = [&](int y, bool add) {
        const uint8_t* s = source.row(y);
        Acc* c = columns.data();
        if (add)
            for (int x = 0; x < w; ++x) c[x] += s[x];
        else
            for (int x = 0; x < w; ++x) c[x] -= s[x];
    };
    for (int y = 0; y <= half && y < h; ++y) addRow(y, true);

    for (int y = 0; y < h; ++y) {
        const int ny = std::min(y + half, h - 1) - std::max(y - half, 0) + 1;
        Acc* p = prefix.data();
        Acc running = 0;
        for (int x = 0; x < w; ++x) {
            running += columns[size_t(x)];
            p[x + 1] = running;
        }
        const uint8_t* s = source.row(y);
        uint8_t* d = target.row(y);
        auto edgePixel = [&](int x) {
            int lo = std::max(x - half, 0), hi = std::min(x + half + 1, w);
            Acc sum = p[hi] - p[lo];
            Acc n = Acc(hi - lo) * Acc(ny);
            if (!highPass) {
                d[x] = uint8_t(sum / n);
            } else {
                int v = n > 1 ? int(s[x]) - int((sum - s[x]) / (n - 1)) + 128 : 128;
                d[x] = uint8_t(std::clamp(v, 0, 255));
            }
        };
        const int interiorEnd = w - half;
        for (int x = 0; x < std::min(half, w); ++x) edgePixel(x);
        const Real n = Real(k) * Real(ny);
        if (!highPass) {
            for (int x = half; x < interiorEnd; ++x)
                d[x] = uint8_t(int(Real(p[x + half + 1] - p[x - half]) / n));
        } else if (k * ny > 1) {
            const Real n1 = n - 1;
            for (int x = half; x < interiorEnd; ++x) {
                Signed others = Signed(p[x + half + 1] - p[x - half] - s[x]);
                int v = int(s[x]) - int(Real(others) / n1) + 128;
                d[x] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        } else {
            for (int x = half; x < interiorEnd; ++x) d[x] = 128;
        }
        for (int x = std::max(interiorEnd, half); x < w; ++x) edgePixel(x);

        if (y + half + 1 < h) addRow(y + half + 1, true);
        if (y - half >= 0) addRow(y - half, false);
    }
}

} // namespace

void boxFilterPlane(const PlaneView& target, const PlaneView& source, bool highPass, int window) {
    if (window < 0) {
        highPass = false;
        window = -window;
    }
    if (window == 0 || source.empty() || window >= std::min(source.width, source.height)) return;
    const int half = window / 2;
    const long long k = 2LL * half + 1;
    if (k * k < 65536)
        boxRows<uint32_t, float>(target, source, highPass, half);
    else if (255 * k * k < (1LL << 31))
        boxRows<uint32_t, double>(target, source, highPass, half);
    else
        boxRows<uint64_t, double>(target, source, highPass, half);
}

void BoxFilter(CZRimage& region, bool highPass, int window) {
    forEachPlaneInPlace(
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
