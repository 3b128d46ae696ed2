/*
 * Finds dark blobs by flattening the image in place, binarising it to Candidate and Background,
 * and filling each Candidate pixel met in raster order. fillRegion turns one 4-connected region to
 * Filled and reports its size, coordinate sums and box. relabel rewrites only Filled pixels inside
 * that box, which is enough because only one region is Filled at a time. Accepted regions get
 * their holes filled and are parked as Done, not 0, because 0 is Candidate; the last pass turns
 * Done to 0.
 */
#include "core/analysis/capillaries/FindBlobs.h"

#include "core/analysis/capillaries/Flatten.h"
#include "core/analysis/capillaries/IntermeansThreshold.h"

#include <algorithm>

namespace {
constexpr uint8_t Candidate = 0;
constexpr uint8_t Filled = 1;
constexpr uint8_t Done = 254;
constexpr uint8_t Background = 255;
// The fill marks its path with the direction it came from: codes PathBase + d,
// apart from every value a pixel can otherwise hold here (0, 1, 254, 255).
constexpr uint8_t PathBase = 150;
// A path code PathBase + d means the pixel was entered by step d, which is right, down, left or up
// in that order.
constexpr int StepX[4] = {1, 0, -1, 0};
constexpr int StepY[4] = {0, 1, 0, -1};

// Callers seed the box with a member pixel, because add only widens it from there.
struct Region {
    int64_t count = 0, sumX = 0, sumY = 0;
    int left = 0, top = 0, right = 0, bottom = 0; // inclusive
    void add(int x, int y) {
        ++count;
        sumX += x;
        sumY += y;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// Depth-first fill of the 4-connected candidates from (sx, sy) with Filled. No
// stack: each pixel on the path holds the direction back to its predecessor.
Region fillRegion(CZRimage& image, int sx, int sy) {
    Region region{0, 0, 0, sx, sy, sx, sy};
    const int w = image.width, h = image.height;
    int x = sx, y = sy;
    image.row(y)[x] = PathBase;
    for (;;) {
        bool moved = false;
        for (int d = 0; d < 4; ++d) {
            const int nx = x + StepX[d], ny = y + StepY[d];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            uint8_t& next = image.row(ny)[nx];
            if (next != Candidate) continue;
            next = uint8_t(PathBase + d);
            x = nx;
            y = ny;
            moved = true;
            break;
        }
        if (moved) continue;
        uint8_t& here = image.row(y)[x];
        // At a dead end the pixel is final, and its code names the step back. Example: entering
        // (6, 5) from (5, 5) by d = 0 stores 150; on leaving it, back is 0 and x returns to 5.
        const int back = here - PathBase;
        here = Filled;
        region.add(x, y);
        // The start's code is never decoded, because the walk ends as soon as it reaches the start
        // again.
        if (x == sx && y == sy) return region;
        x -= StepX[back];
        y -= StepY[back];
    }
}

void relabel(CZRimage& image, const Region& region, uint8_t from, uint8_t to) {
    for (int y = region.top; y <= region.bottom; ++y) {
        uint8_t* row = image.row(y);
        for (int x = region.left; x <= region.right; ++x)
            if (row[x] == from) row[x] = to;
    }
}

// Pixels that cannot reach the edge of the region's box grown by one, through
// 4-connected pixels outside the region, join the region.
void fillHoles(CZRimage& image, Region& region) {
    // The box grown by one has a rim outside the region; rim cells may lie off the image but are
    // never read from it. Example: a box 10..12 by 20..22 gives w = h = 5, with local (1, 1) being
    // image (10, 20).
    const int left = region.left - 1, top = region.top - 1;
    const int w = region.right - region.left + 3, h = region.bottom - region.top + 3;
    // 0 unknown, 1 region, 2 reaches the edge.
    std::vector<uint8_t> state(size_t(w) * size_t(h), 0);
    std::vector<int> queue;
    for (int y = 1; y < h - 1; ++y) {
        const uint8_t* row = image.row(top + y);
        for (int x = 1; x < w - 1; ++x)
            if (row[left + x] == Filled) state[size_t(y * w + x)] = 1;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x == 0 || y == 0 || x == w - 1 || y == h - 1)) {
                state[size_t(y * w + x)] = 2;
                queue.push_back(y * w + x);
            }
    // Outside cells spread 4-connected from the rim, so a gap between region pixels that is open
    // only diagonally still encloses a hole.
    while (!queue.empty()) {
        const int at = queue.back();
        queue.pop_back();
        const int x = at % w, y = at / w;
        for (int d = 0; d < 4; ++d) {
            const int nx = x + StepX[d], ny = y + StepY[d];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            uint8_t& s = state[size_t(ny * w + nx)];
            if (s != 0) continue;
            s = 2;
            queue.push_back(ny * w + nx);
        }
    }
    // Cells still 0 are enclosed; they are added to the region, so they count toward its area and
    // centroid.
    for (int y = 1; y < h - 1; ++y) {
        uint8_t* row = image.row(top + y);
        for (int x = 1; x < w - 1; ++x)
            if (state[size_t(y * w + x)] == 0) {
                row[left + x] = Filled;
                region.add(left + x, top + y);
            }
    }
}
} // namespace

int FindBlobs(CZRimage& image, std::vector<Blob>& blobs, uint8_t threshold, const ProcessingArgs& args) {
    blobs.clear();
    if (!image.data || image.width <= 0 || image.height <= 0) return 0;
    Flatten(image, args);
    // A threshold of 0 asks for intermeans, taken on the already flattened pixels.
    const uint8_t t = threshold != 0 ? threshold : IntermeansThreshold(image).threshold;
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = image.row(y);
        for (int x = 0; x < image.width; ++x) row[x] = row[x] >= t ? Background : Candidate;
    }
    // Sizes from a single video field are doubled before the umin..umax test, which sees the size
    // before holes are filled.
    const int64_t sizeFactor = image.isField() ? 2 : 1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (image.row(y)[x] != Candidate) continue;
            Region region = fillRegion(image, x, y);
            const int64_t size = region.count * sizeFactor;
            if (size < args.umin || size > args.umax) {
                relabel(image, region, Filled, Background);
                continue;
            }
            fillHoles(image, region);
            relabel(image, region, Filled, Done);
            Blob blob;
            blob.area = int32_t(std::min<int64_t>(region.count * sizeFactor, INT32_MAX));
            blob.x = double(region.sumX) / double(region.count);
            blob.y = double(region.sumY) / double(region.count);
            blobs.push_back(blob);
        }
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = image.row(y);
        for (int x = 0; x < image.width; ++x)
            if (row[x] == Done) row[x] = 0;
    }
    return int(blobs.size());
}
