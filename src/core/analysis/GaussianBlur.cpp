#include "core/analysis/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The vector helpers below are always inlined, into each target clone: called
// across clones they would pass 32-byte vectors with different conventions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// Eight lanes; on machines without wide registers the compiler splits them.
typedef float Floats8 __attribute__((vector_size(32)));
typedef int32_t Ints8 __attribute__((vector_size(32)));
typedef uint8_t Bytes8 __attribute__((vector_size(8)));

[[gnu::always_inline]] inline Floats8 load8(const float* p) {
    Floats8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
[[gnu::always_inline]] inline void store8(float* p, Floats8 v) {
    std::memcpy(p, &v, sizeof v);
}
[[gnu::always_inline]] inline Floats8 splat8(float f) {
    return Floats8{} + f; // a broadcast, where a lane-by-lane build is slow
}

inline float truncateToByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return float(int(v));
}

// One position of a line, in the documented order.
inline float blurAt(const float* a, int len, int i, const GaussianKernel& g) {
    const float* k = g.weight.data();
    float sum = k[0] * a[i];
    for (int j = 1; j < g.n; ++j) {
        bool left = i - j >= 0, right = i + j < len;
        if (left && right)
            sum += k[j] * (a[i - j] + a[i + j]);
        else if (right)
            sum += k[j] * a[i + j];
        else if (left)
            sum += k[j] * a[i - j];
    }
    if (i < g.n) sum += g.tail[size_t(i)] * a[0];
    if (i >= len - g.n) sum += g.tail[size_t(len - 1 - i)] * a[len - 1];
    return sum;
}

// A whole line into `out` (bytes as floats). The interior runs eight positions
// at a time with the same per-position order as blurAt.
__attribute__((target_clones("avx2", "default"))) void blurLine(const float* a, int len, float* out,
                                                                const GaussianKernel& g) {
    const int n = g.n;
    const float* k = g.weight.data();
    int i = 0;
    for (; i < n; ++i) out[i] = truncateToByte(blurAt(a, len, i, g));
    const Floats8 k0 = splat8(k[0]), zero = splat8(0), top = splat8(255);
    for (; i + 8 <= len - n; i += 8) {
        Floats8 sum = k0 * load8(a + i);
        for (int j = 1; j < n; ++j) sum += splat8(k[j]) * (load8(a + i - j) + load8(a + i + j));
        Floats8 clamped = sum < zero ? zero : (sum > top ? top : sum);
        store8(out + i, __builtin_convertvector(__builtin_convertvector(clamped, Ints8), Floats8));
    }
    for (; i < len; ++i) out[i] = truncateToByte(blurAt(a, len, i, g));
}

// Columns: all of a row's columns at once, rows as the line positions.
__attribute__((target_clones("avx2", "default"))) void blurColumnsRow(const float* const* rows, int width,
                                                                      int height, int y,
                                                                      const GaussianKernel& g, uint8_t* out) {
    const int n = g.n;
    const float* k = g.weight.data();
    auto rowAt = [&](int r) { return rows[r]; };
    const float* first = rowAt(0);
    const float* last = rowAt(height - 1);
    const bool leftEnd = y < n, rightEnd = y >= height - n;
    const float tLeft = leftEnd ? g.tail[size_t(y)] : 0,
                tRight = rightEnd ? g.tail[size_t(height - 1 - y)] : 0;
    auto column = [&](int x) {
        float sum = k[0] * rowAt(y)[x];
        for (int j = 1; j < n; ++j) {
            bool up = y - j >= 0, down = y + j < height;
            if (up && down)
                sum += k[j] * (rowAt(y - j)[x] + rowAt(y + j)[x]);
            else if (down)
                sum += k[j] * rowAt(y + j)[x];
            else if (up)
                sum += k[j] * rowAt(y - j)[x];
        }
        if (leftEnd) sum += tLeft * first[x];
        if (rightEnd) sum += tRight * last[x];
        return sum;
    };
    int x = 0;
    if (!leftEnd && !rightEnd) {
        const Floats8 k0 = splat8(k[0]), zero = splat8(0), top = splat8(255);
        for (; x + 8 <= width; x += 8) {
            Floats8 sum = k0 * load8(rowAt(y) + x);
            for (int j = 1; j < n; ++j)
                sum += splat8(k[j]) * (load8(rowAt(y - j) + x) + load8(rowAt(y + j) + x));
            Floats8 clamped = sum < zero ? zero : (sum > top ? top : sum);
            Bytes8 bytes = __builtin_convertvector(__builtin_convertvector(clamped, Ints8), Bytes8);
            std::memcpy(out + x, &bytes, sizeof bytes);
        }
    }
    for (; x < width; ++x) out[x] = uint8_t(truncateToByte(column(x)));
}

} // namespace

GaussianKernel makeGaussianKernel(float sigma) {
    GaussianKernel g;
    if (!(sigma > 0) || !(sigma < 1e6f)) return g;
    const int n = int(std::ceil(3.0f * sigma)) + 1;
    std::vector<float> k(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) k[size_t(i)] = std::exp(-0.5f * float(i * i) / (sigma * sigma));
    if (n > 3) {
        // Taper the tail: from the end inward, the smallest sqrt(k[i]) / (n - i).
        float smallest = INFINITY;
        int i = n - 1;
        for (; i > n / 2; --i) {
            float v = std::sqrt(k[size_t(i)]) / float(n - i);
            if (!(v < smallest)) break;
            smallest = v;
        }
        const float smallestSquared = smallest * smallest;
        for (int j = i + 2; j < n; ++j) k[size_t(j)] = float((n - j) * (n - j)) * smallestSquared;
    }
    float sides = 0;
    for (int i = 1; i < n; ++i) sides += k[size_t(i)];
    const float total = k[0] + 2 * sides;
    for (float& w : k) w /= total;
    g.tail.resize(size_t(n));
    float cumulative = 0;
    for (int i = 0; i < n; ++i) {
        cumulative += k[size_t(i)];
        g.tail[size_t(i)] = (k[0] + 1) / 2 - cumulative;
    }
    g.n = n;
    g.weight = std::move(k);
    return g;
}

void gaussianBlurPlane(const PlaneView& target, const PlaneView& source, const GaussianKernel& g) {
    if (g.n <= 0 || source.empty()) return;
    const int w = source.width, h = source.height;
    const bool doRows = 2 * g.n < w, doColumns = 2 * g.n < h;
    if (!doRows && !doColumns) {
        if (target.data != source.data)
            for (int y = 0; y < h; ++y) std::memcpy(target.row(y), source.row(y), size_t(w));
        return;
    }
    // Row-pass results for the rows the column pass can reach: a ring of 2n - 1
    // rows, filled ahead of the output row. Output row y is written only after
    // rows up to y + n - 1 were read, so the source may be the target.
    const int ringRows = 2 * g.n - 1;
    std::vector<float> ring(size_t(ringRows) * size_t(w));
    std::vector<float> line(static_cast<size_t>(w));
    std::vector<const float*> rowAt(size_t(h), nullptr);
    int filled = -1;
    auto fillUpTo = [&](int last) {
        for (; filled < last;) {
            ++filled;
            const uint8_t* s = source.row(filled);
            float* r = ring.data() + size_t(filled % ringRows) * size_t(w);
            if (doRows) {
                for (int x = 0; x < w; ++x) line[size_t(x)] = s[x];
                blurLine(line.data(), w, r, g);
            } else {
                for (int x = 0; x < w; ++x) r[x] = s[x];
            }
            rowAt[size_t(filled)] = r;
        }
    };
    for (int y = 0; y < h; ++y) {
        uint8_t* out = target.row(y);
        if (doColumns) {
            fillUpTo(std::min(y + g.n - 1, h - 1));
            blurColumnsRow(rowAt.data(), w, h, y, g, out);
        } else {
            fillUpTo(y);
            const float* r = rowAt[size_t(y)];
            for (int x = 0; x < w; ++x) out[x] = uint8_t(r[x]);
        }
    }
}

void GaussianBlur(CZRimage& region, float sigma) {
    GaussianKernel g = makeGaussianKernel(sigma);
    if (g.n <= 0) return;
    if (region.bytesPerPixel == 1) {
        if (!region.data || region.width <= 0 || region.height <= 0) return;
        PlaneView r{region.data, region.stride, region.width, region.height};
        gaussianBlurPlane(r, r, g); // reads each source row before it writes it
        return;
    }
    forEachPlaneInPlace(region, [&](const PlaneView& t, const PlaneView& s) { gaussianBlurPlane(t, s, g); });
}
