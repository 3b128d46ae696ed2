#pragma once
// Movies with known movement for the movement-correction tests: frames cut
// from a larger textured world at known positions, held in memory or written
// to a movie file.

#include "core/image/CZRimage.h"
#include "core/movie/CZRMovie.h"
#include "core/movie/MovieAcquisition.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Recording into memory asks the camera layer for its rate and colours.
class StillAcquisition : public MovieAcquisition {
public:
    double framesPerSecond() const override { return 25; }
    int colourSet() const override { return ColourSet::Grey; }
    void startFeeding(CZRMovie&, int, int, int, int, int) override {}
    void stopFeeding(CZRMovie&) override {}
    bool isFeeding(const CZRMovie&) const override { return false; }
};

// A world of texture at two scales (smooth blobs and fine grain), so that
// every shift changes the picture.
class TexturedWorld {
public:
    TexturedWorld(int width, int height, uint32_t seed)
        : width_(width), height_(height), pixels_(size_t(width) * height) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> coarse(40, 220), fine(-25, 25);
        constexpr int Cell = 7;
        const int gw = width / Cell + 2, gh = height / Cell + 2;
        std::vector<int> grid(size_t(gw) * gh);
        for (int& g : grid) g = coarse(random);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int gx = x / Cell, gy = y / Cell, fx = x % Cell, fy = y % Cell;
                auto at = [&](int i, int j) { return grid[size_t(j) * gw + i]; };
                const int top = at(gx, gy) * (Cell - fx) + at(gx + 1, gy) * fx;
                const int bottom = at(gx, gy + 1) * (Cell - fx) + at(gx + 1, gy + 1) * fx;
                const int v = (top * (Cell - fy) + bottom * fy) / (Cell * Cell) + fine(random);
                pixels_[size_t(y) * width + x] = uint8_t(std::clamp(v, 0, 255));
            }
    }
    // The frame whose top-left corner lies at (left, top) of the world.
    void cut(CZRimage& frame, int left, int top, int width, int height) const {
        frame.setColourSet(ColourSet::Grey);
        frame.resizedata(width, height, 1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) frame.row(y)[x] = pixels_[size_t(top + y) * width_ + left + x];
    }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
};

// A movie whose frame i shows the world moved by moves[i]: the header offset
// that lays frame i over frame 0 is moves[i] - moves[0].
struct ShakenMovie {
    static constexpr int Margin = 40;

    ShakenMovie(int width, int height, std::vector<std::pair<int, int>> movesIn, uint32_t seed = 1,
                const std::string& file = {})
        : moves(std::move(movesIn)), world(width + 2 * Margin, height + 2 * Margin, seed) {
        setMovieAcquisition(&acquisition);
        movie.loop = 0;
        movie.dropWhenBehind = false;
        movie.Record(int(moves.size()), file, 0, 0, 0, width, height, false);
        CZRimage frame;
        for (auto [x, y] : moves) {
            world.cut(frame, Margin + x, Margin + y, width, height);
            frame.frameNumber = 2 * movie.count; // as a camera counts fields
            movie.addImage(&frame, FieldMode::Frame, true);
        }
        movie.stopRecording();
        setMovieAcquisition(nullptr);
        if (!file.empty()) movie.open(file);
        movie.selectImage(0);
    }
    // Frame i replaced by an unrelated picture (memory movies only).
    void spoil(int i, uint32_t seed) {
        TexturedWorld other(world.width(), world.height(), seed);
        CZRimage& frame = *movie.selectImage(i);
        CZRimage cut;
        other.cut(cut, Margin, Margin, frame.width, frame.height);
        frame.copyPixels(cut);
        movie.selectImage(0);
    }
    std::pair<int, int> expected(int i) const {
        return {moves[size_t(i)].first - moves[0].first, moves[size_t(i)].second - moves[0].second};
    }
    std::pair<int, int> found(int i) const {
        const FrameHeader h = movie.frameHeader(i);
        return {h.x, h.y};
    }
    int wrongFrames() const {
        int wrong = 0;
        for (int i = 0; i < int(moves.size()); ++i) wrong += found(i) != expected(i);
        return wrong;
    }

    std::vector<std::pair<int, int>> moves;
    StillAcquisition acquisition;
    TexturedWorld world;
    CZRMovie movie;
};

// A random walk of `frames` positions, at most `step` per frame and axis,
// kept within +-reach.
inline std::vector<std::pair<int, int>> randomWalk(int frames, int step, int reach, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> d(-step, step);
    std::vector<std::pair<int, int>> walk{{0, 0}};
    for (int i = 1; i < frames; ++i)
        walk.emplace_back(std::clamp(walk.back().first + d(random), -reach, reach),
                          std::clamp(walk.back().second + d(random), -reach, reach));
    return walk;
}
