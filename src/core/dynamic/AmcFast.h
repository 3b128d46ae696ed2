#pragma once
// The fast movement-correction engine: reference regions of the base compared
// with a frame over a pyramid of 2 x 2 binned images, coarse to fine, by a
// descent over the eight neighbours from the previous frame's offset.
//
// An offset (dx, dy) lays the frame over the base: base pixel (x, y) is
// compared with frame pixel (x - dx, y - dy). Region coordinates are base
// coordinates at full size; a level of divisor d uses them divided by d.

#include "core/dynamic/AmcSettings.h"

#include <ostream>
#include <vector>

class CZRimage;

// The images and regions of one pyramid level.
struct AmcLevel {
    const CZRimage& base;
    const CZRimage& frame;
    const std::vector<AmcRegion>& regions;
    int divisor = 1;
};

// Mean squared difference of the regions that lie wholly inside the frame when
// shifted by (dx, dy); AmcWorstCost with AmcFailure::NoRects set in `flags`
// when none does. With a log, each region's share is written.
double amcCost(const AmcLevel& level, int dx, int dy, uint32_t& flags, std::ostream* log = nullptr);

// Descent from (x, y), which is left at the offset reached: each move goes to
// the best of the eight neighbours while one is better. Returns the cost
// there, or AmcWorstCost with AmcFailure::Wandered set when the moves reach
// the level's width + height.
double amcDescend(const AmcLevel& level, int& x, int& y, uint32_t& flags, std::ostream* log = nullptr);

// Every offset at which all regions fit; (x, y) becomes the one of smallest
// rms (the first of equals). Returns its cost; AmcWorstCost with
// AmcFailure::NoRects set (and x, y unchanged) when there is no such offset.
double amcExhaustive(const AmcLevel& level, int& x, int& y, uint32_t& flags);

// The cost of every offset at which all regions fit, as an image: pixel
// (dx - minX, dy - minY) = min(trunc(4 x rms), 255), so dark is a good fit.
// (zeroX, zeroY) is where the offset (0, 0) lies (it may be outside the map).
// False when no offset fits every region.
bool amcCostSurface(const AmcLevel& level, CZRimage& map, int& zeroX, int& zeroY);

// `source` at half its width and height, each pixel the rounded mean of a
// 2 x 2 block (colour channel by channel). Keeping every second column, as
// the picture command "Bin" does, aliases fine detail and misleads the coarse
// levels.
bool amcBin2x2(CZRimage& out, const CZRimage& source);

// The 1/2, 1/4 and 1/8 binnings of `image`.
bool amcBuildPyramid(const CZRimage& image, CZRimage (&pyramid)[3]);

// Aligns the current frame `frame` with the run's base (settings.base and its
// pyramid, settings.regions, thresholdsq, last offset dx, dy). On success the
// frame's origin becomes the base's plus the offset found, the last offset
// follows and `frameIndex` becomes the last good match; on failure the frame
// is placed at the base's plus the last offset. settings.failFlags tells why.
bool amcFastAlign(AmcSettings& settings, CZRimage& frame, int frameIndex, std::ostream* log);
