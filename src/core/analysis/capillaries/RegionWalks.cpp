/*
 * Implements three pixel walks over images read one byte per pixel through row(y)[x].
 * CountRegions8 labels 8-connected regions of equal value using a breadth-first queue of linear
 * indices. WalkToMinimum follows a path that never climbs and writes its step counts.
 * TraceFromPoint floods by a local intermeans threshold and stores its backtracking path in a
 * per-pixel mask instead of a stack. The three functions share no state.
 */
#include "core/analysis/capillaries/RegionWalks.h"

#include "core/analysis/capillaries/IntermeansThreshold.h"

#include <algorithm>
#include <cstdint>
#include <vector>

int CountRegions8(const CZRimage& source, CZRimage& output) {
    const int w = source.width, h = source.height;
    if (!source.data || w <= 0 || h <= 0) return 0;
    if (output.width != w || output.height != h || output.bytesPerPixel != 1) {
        output.setColourSet(ColourSet::Grey);
        if (!output.resizedata(w, h, 1)) return 0;
    }
    // The output must start at 0 everywhere, because 0 is the "not yet labelled" test used both
    // for choosing seeds and for flooding.
    for (int y = 0; y < h; ++y) std::fill_n(output.row(y), w, uint8_t(0));
    int regions = 0;
    std::vector<int> queue;
    // Only interior pixels seed a flood. A border pixel gets a label only when a flood from inside
    // reaches it; otherwise it stays 0.
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            if (output.row(y)[x] != 0) continue;
            const uint8_t value = source.row(y)[x];
            // Entries are y * w + x, and the queue is read by index without popping. At the end,
            // queue.size() is therefore the region's pixel count.
            queue.assign(1, y * w + x);
            output.row(y)[x] = 128;
            for (size_t i = 0; i < queue.size(); ++i) {
                const int qx = queue[i] % w, qy = queue[i] / w;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = qx + dx, ny = qy + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        if (output.row(ny)[nx] != 0 || source.row(ny)[nx] != value) continue;
                        output.row(ny)[nx] = 128;
                        queue.push_back(ny * w + nx);
                    }
            }
            // Example: an interior pixel whose eight neighbours all differ leaves the queue at
            // size 1. It is marked 255 and not counted.
            if (queue.size() < 2)
                output.row(y)[x] = 255;
            else
                ++regions;
        }
    return regions;
}

namespace {
constexpr int WalkX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int WalkY[8] = {1, 1, 1, 0, -1, -1, -1, 0};
} // namespace

int WalkToMinimum(const CZRimage& source, int x, int y, CZRimage& output) {
    const int w = source.width, h = source.height;
    if (!source.data || x < 0 || y < 0 || x >= w || y >= h) return 0;
    auto inside = [&](int px, int py) { return px >= 0 && py >= 0 && px < w && py < h; };
    auto put = [&](int px, int py, int value) {
        if (output.data && px < output.width && py < output.height) output.row(py)[px] = uint8_t(value);
    };
    // The start is marked before any test, so a walk that cannot move still leaves its mark.
    put(x, y, 0);
    int current = source.row(y)[x];
    int direction = -1;
    // The first step prefers down-right, right, then down. The <= test accepts equal values, so
    // the walk can cross plateaus.
    for (int d : {2, 3, 1, 0, 4, 7, 5, 6}) {
        const int nx = x + WalkX[d], ny = y + WalkY[d];
        if (inside(nx, ny) && source.row(ny)[nx] <= current) {
            direction = d;
            break;
        }
    }
    // A start strictly below every in-image neighbour is a local minimum, and the walk returns 0.
    if (direction < 0) return 0;
    x += WalkX[direction];
    y += WalkY[direction];
    current = source.row(y)[x];
    int steps = 0;
    const int64_t limit = int64_t(w) * h;
    while (x > 0 && y > 0 && x < w - 1 && y < h - 1 && steps < limit) {
        ++steps;
        // put stores a uint8_t, so step 300 is written as 44.
        put(x, y, steps);
        int next = -1;
        for (int turn : {0, 1, -1, 2, 3, -3}) {
            // Adding 8 keeps negative turns in range: direction 0 with turn -1 gives 7.
            const int d = (direction + turn + 8) % 8;
            if (source.row(y + WalkY[d])[x + WalkX[d]] <= current) {
                next = d;
                break;
            }
        }
        if (next < 0) break;
        direction = next;
        x += WalkX[direction];
        y += WalkY[direction];
        current = source.row(y)[x];
    }
    return steps;
}

namespace {
// Path codes: 1 up, 2 up-right, 3 right, 4 down-right, 5 down, 6 down-left, 7 left, 8 up-left.
constexpr int TraceX[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};
constexpr int TraceY[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};

int localThreshold(const CZRimage& region, int x, int y, int half) {
    GreyHistogram histogram{};
    const int x0 = std::max(0, x - half), x1 = std::min(region.width - 1, x + half);
    const int y0 = std::max(0, y - half), y1 = std::min(region.height - 1, y + half);
    for (int py = y0; py <= y1; ++py) {
        const uint8_t* row = region.row(py);
        for (int px = x0; px <= x1; ++px) ++histogram[row[px]];
    }
    return intermeansOfHistogram(histogram).threshold;
}
} // namespace

int TraceFromPoint(CZRimage& region, int x, int y, int traceWindow) {
    const int w = region.width, h = region.height;
    if (!region.data || x < 0 || y < 0 || x >= w || y >= h) return 0;
    // 255 marks an unvisited pixel. A visited pixel holds the code of the step that reached it;
    // the start holds 0.
    std::vector<uint8_t> mask(size_t(w) * size_t(h), 255);
    std::vector<int> level(mask.size(), 0); // 0: not computed yet
    auto at = [w](int px, int py) { return size_t(py) * size_t(w) + size_t(px); };
    // traceWindow 9 gives half 4, a 9x9 square that localThreshold clips at the image edges. A
    // negative or zero window gives a single pixel.
    const int half = std::max(0, traceWindow / 2);
    mask[at(x, y)] = 0;
    int visited = 1;
    for (;;) {
        int& cached = level[at(x, y)];
        // The threshold belongs to the current pixel and judges its neighbours. It is computed
        // once and reused each time backtracking returns here.
        if (cached == 0) cached = localThreshold(region, x, y, half);
        int code = 0;
        // Takes the first unvisited neighbour in code order (up, then clockwise) that is not above
        // the threshold, which makes the flood depth-first.
        for (int c = 1; c <= 8 && code == 0; ++c) {
            const int nx = x + TraceX[c], ny = y + TraceY[c];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            if (mask[at(nx, ny)] == 255 && region.row(ny)[nx] <= cached) code = c;
        }
        if (code != 0) {
            x += TraceX[code];
            y += TraceY[code];
            mask[at(x, y)] = uint8_t(code);
            ++visited;
            continue;
        }
        // Undoes the stored move. Example: a pixel reached by code 3 (right) from (5,5) is at
        // (6,5), and subtracting TraceX[3] = 1 returns to (5,5).
        const int back = mask[at(x, y)];
        if (back == 0) break; // back at the start
        x -= TraceX[back];
        y -= TraceY[back];
    }
    for (int py = 0; py < h; ++py) {
        uint8_t* row = region.row(py);
        // AND with 255 leaves unvisited pixels as they were. Visited pixels become at most 8, and
        // the start becomes 0.
        for (int px = 0; px < w; ++px) row[px] &= mask[at(px, py)];
    }
    return visited;
}
