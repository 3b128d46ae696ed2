/*
 * Computes the modified Laplacian row by row through the shared 3x3 drivers, with the row kernel
 * dispatched to the widest SIMD lane width. The sum form first writes the measure of each plane
 * into its own buffer. It then low-pass box filters that buffer into the target.
 */
#include "core/analysis/filters/FocusMeasures.h"

#include "core/analysis/filters/BoxFilter.h"
#include "core/analysis/filters/Neighbourhood3x3.h"
#include "core/image/SimdLanes.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct ModifiedLaplacianRow {
    template <int L>
    [[gnu::always_inline]] static void run(uint8_t* out, const uint8_t* up, const uint8_t* mid,
                                           const uint8_t* down, int w) {
        for (int x = 0; x < w; ++x) {
            int p2 = 2 * mid[x];
            // For p = 100, l = 90, r = 120 and u = d = 100, this is |200 - 210| + |200 - 200| =
            // 10.
            int v = std::abs(p2 - mid[x - 1] - mid[x + 1]) + std::abs(p2 - up[x] - down[x]);
            // The sum can reach 1020, so it is capped at 255 to fit a byte.
            out[x] = uint8_t(std::min(v, 255));
        }
    }
};

void modifiedLaplacianRow(uint8_t* out, const uint8_t* up, const uint8_t* mid, const uint8_t* down, int w) {
    simd::runWidest<ModifiedLaplacianRow>(out, up, mid, down, w);
}

} // namespace

void modifiedLaplacianPlane(const PlaneView& target, const PlaneView& source) {
    forEach3x3Row(target, source, modifiedLaplacianRow);
}

void ModifiedLaplacian(CZRimage& region) {
    apply3x3(region, modifiedLaplacianRow);
}

void SumModifiedLaplacian(CZRimage& region, int window) {
    window = std::abs(window);
    forEachPlaneInPlace(region, [&](const PlaneView& t, const PlaneView& s) {
        // The measure gets its own buffer per plane, because the box filter reads all of it while
        // it writes t.
        PlaneBuffer measure(s.width, s.height);
        modifiedLaplacianPlane(measure.view(), s);
        boxFilterPlane(t, measure.view(), false, window);
    });
}
