#pragma once
// Helpers of the line-scan tests: a private settings file, recorded messages
// and small frames in which a pattern of cells moves along one row.

#include "core/image/CZRimage.h"
#include "core/linescan/ZlineScanDoc.h"
#include "core/shell/UserPrompts.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

struct LineScanFixture : ::testing::Test {
    TempDir dir;
    DefaultPrompts prompts;
    ProcessStateGuard guard;
    void SetUp() override {
        useTestSettings(dir);
        setUserPrompts(&prompts);
    }
};

// Grey level at position x of a fixed pattern of dark cells on a bright
// background (cells about every 9 points, of varied depth and spacing).
inline double cellPattern(double x) {
    double value = 200;
    const int near = int(std::floor(x / 9.0));
    for (int k = near - 3; k <= near + 3; ++k) {
        const double centre = k * 9.0 + 3.0 * std::sin(k * 1.7);
        const double depth = 90 + 50 * std::sin(k * 2.3);
        value -= depth * std::exp(-0.5 * (x - centre) * (x - centre) / 2.0);
    }
    return std::max(0.0, value);
}

// A 64 x 48 grey frame whose row `y` shows the pattern moved by `shift`
// points (positive: towards larger x); the other rows are mid-grey.
inline void patternFrame(CZRimage& frame, double shift, int y = 20, int width = 64, int height = 48) {
    frame.resize(width, height);
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x)
            frame.row(r)[x] = uint8_t(r == y ? std::lround(cellPattern(x - shift)) : 128);
}

// A line along row y of a 64-wide frame, uncalibrated.
inline ScanLine rowLine(int y = 20, int width = 64) {
    ScanLine line;
    line.x0 = 0, line.y0 = y, line.x1 = width - 1, line.y1 = y;
    return line;
}

// Feeds frames whose pattern moves `speed` points per frame.
inline void feedStreak(ZlineScanDoc& doc, const void* owner, double speed, int frames) {
    CZRimage frame;
    for (int i = 0; i < frames; ++i) {
        patternFrame(frame, speed * i);
        doc.addFrame(owner, frame);
    }
}
