/*
 * Finds local minima in two ways. FindMinimaTolerance collects hex-grid candidates, sorts them
 * lowest first and grows each one's plateau breadth-first. Its growth numbers and claim flags are
 * shared across candidates, so earlier, lower minima block later ones. FindMinimaWindow takes a
 * separable sliding minimum, rows then columns, compares each pixel with it and merges equal
 * touching minima by an 8-connected fill.
 */
#include "core/analysis/capillaries/Minima.h"

#include <algorithm>
#include <cstdint>
#include <deque>

namespace {
// The six neighbours on the hexagonal grid: left, right, two above, two below.
int hexNeighbours(int x, int y, int (&nx)[6], int (&ny)[6]) {
    // Example: for (4, 3) the row above gives (4, 2) and (5, 2); for (4, 2) it gives (3, 1) and
    // (4, 1).
    const int shift = (y % 2 == 1) ? 1 : 0; // odd rows lie half a pixel to the right
    const int xs[6] = {x - 1, x + 1, x - 1 + shift, x + shift, x - 1 + shift, x + shift};
    const int ys[6] = {y, y, y - 1, y - 1, y + 1, y + 1};
    for (int i = 0; i < 6; ++i) {
        nx[i] = xs[i];
        ny[i] = ys[i];
    }
    return 6;
}

// Sliding minimum over a window [i - before, i + after] of a line, clipped.
void slidingMinimum(const int* in, int* out, int length, int before, int after, ptrdiff_t step) {
    // The front holds the minimum; each index enters and leaves the deque once.
    std::deque<int> window; // indices with increasing values
    int next = 0;
    for (int i = 0; i < length; ++i) {
        // step is the stride between elements: 1 along a row, the width down a column. Example:
        // with length 10 and after 2, at i = 9 last clips to 9.
        const int last = std::min(length - 1, i + after);
        for (; next <= last; ++next) {
            while (!window.empty() && in[window.back() * step] >= in[next * step]) window.pop_back();
            window.push_back(next);
        }
        while (window.front() < i - before) window.pop_front();
        out[i * step] = in[window.front() * step];
    }
}
} // namespace

std::vector<MinimumPoint> FindMinimaTolerance(const CZRimage& image, int threshold, int tolerance) {
    std::vector<MinimumPoint> minima;
    const int w = image.width, h = image.height;
    if (!image.data || w < 3 || h < 3) return minima;
    auto value = [&](int x, int y) { return int(image.row(y)[x]); };
    std::vector<MinimumPoint> candidates;
    int nx[6], ny[6];
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const int v = value(x, y);
            if (v >= threshold) continue;
            hexNeighbours(x, y, nx, ny);
            bool lowest = true;
            // Ties with a neighbour are allowed, so every pixel of a flat plateau may be a
            // candidate; the claims below keep only one of them.
            for (int i = 0; i < 6 && lowest; ++i) lowest = v <= value(nx[i], ny[i]);
            if (lowest) candidates.push_back({x, y, v});
        }
    // The sort is stable, so equal values stay in raster order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const MinimumPoint& a, const MinimumPoint& b) { return a.value < b.value; });

    std::vector<uint8_t> claimed(size_t(w) * size_t(h), 0);
    // A fresh growth number marks this candidate's pixels without clearing the array for each
    // candidate.
    std::vector<uint32_t> seen(size_t(w) * size_t(h), 0); // growth number that listed the pixel
    std::vector<int> grown;
    uint32_t growth = 0;
    for (const MinimumPoint& c : candidates) {
        // A pixel grown by an earlier candidate, whose value is no higher, cannot start its own
        // minimum.
        if (claimed[size_t(c.y) * size_t(w) + size_t(c.x)]) continue;
        ++growth;
        grown.assign(1, c.y * w + c.x);
        seen[size_t(grown[0])] = growth;
        bool accepted = true;
        for (size_t i = 0; i < grown.size() && accepted; ++i) {
            const int x = grown[i] % w, y = grown[i] / w;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) continue; // border pixels do not grow
            hexNeighbours(x, y, nx, ny);
            for (int k = 0; k < 6; ++k) {
                const int at = ny[k] * w + nx[k];
                const int v = value(nx[k], ny[k]);
                if (v < c.value) {
                    accepted = false;
                    break;
                }
                // Example: c.value 10 with tolerance 50 grows over neighbours valued 10..60.
                if (v > c.value + tolerance || seen[size_t(at)] == growth) continue;
                if (claimed[size_t(at)]) {
                    accepted = false;
                    break;
                }
                seen[size_t(at)] = growth;
                grown.push_back(at);
            }
        }
        double sumX = 0, sumY = 0;
        int count = 0;
        // Pixels grown before a rejection are claimed too, so later candidates among them are
        // skipped; only value-v pixels count toward the centroid.
        for (int at : grown) {
            claimed[size_t(at)] = 1;
            if (value(at % w, at / w) == c.value) {
                sumX += at % w;
                sumY += at / w;
                ++count;
            }
        }
        if (!accepted) continue;
        // count is at least 1, because the candidate itself is grown with value v.
        const double cx = sumX / count, cy = sumY / count;
        MinimumPoint best = c;
        double bestDistance = -1;
        for (int at : grown) {
            const int x = at % w, y = at / w;
            if (value(x, y) != c.value) continue;
            const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = {x, y, c.value};
            }
        }
        minima.push_back(best);
    }
    return minima;
}

std::vector<MinimumPoint> FindMinimaWindow(const CZRimage& image, int width, int height, int threshold) {
    std::vector<MinimumPoint> minima;
    const int w = image.width, h = image.height;
    if (!image.data || w <= 0 || h <= 0) return minima;
    // A window of twice the image size already covers the image from any pixel, so the clamp
    // changes no result.
    width = std::clamp(width, 1, 2 * w);
    height = std::clamp(height, 1, 2 * h);
    std::vector<int> pixels(size_t(w) * size_t(h)), rows(pixels.size()), lowest(pixels.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[size_t(y) * size_t(w) + size_t(x)] = image.row(y)[x];
    // Row minima, then column minima of those, give the minimum over the whole rectangle.
    for (int y = 0; y < h; ++y)
        slidingMinimum(&pixels[size_t(y) * size_t(w)], &rows[size_t(y) * size_t(w)], w, width / 2,
                       width - 1 - width / 2, 1);
    for (int x = 0; x < w; ++x)
        slidingMinimum(&rows[size_t(x)], &lowest[size_t(x)], h, height / 2, height - 1 - height / 2, w);

    std::vector<uint8_t> merged(pixels.size(), 0);
    std::vector<int> group;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = size_t(y) * size_t(w) + size_t(x);
            const int v = pixels[at];
            // A pixel is a minimum when it equals the lowest value of its window.
            if (merged[at] || v >= threshold || v != lowest[at]) continue;
            minima.push_back({x, y, v});
            // Mark the touching minimum pixels of the same value as taken.
            group.assign(1, int(at));
            merged[at] = 1;
            while (!group.empty()) {
                const int g = group.back();
                group.pop_back();
                const int gx = g % w, gy = g / w;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int qx = gx + dx, qy = gy + dy;
                        if (qx < 0 || qy < 0 || qx >= w || qy >= h) continue;
                        const size_t q = size_t(qy) * size_t(w) + size_t(qx);
                        if (merged[q] || pixels[q] != v || lowest[q] != v) continue;
                        merged[q] = 1;
                        group.push_back(int(q));
                    }
            }
        }
    // The sort is stable, so ties keep the raster order of their first pixel.
    std::stable_sort(minima.begin(), minima.end(),
                     [](const MinimumPoint& a, const MinimumPoint& b) { return a.value < b.value; });
    return minima;
}
