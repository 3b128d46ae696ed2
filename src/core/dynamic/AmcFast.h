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

// The images and regions of one pyramid level. `clip`, when above 0, is the
// largest pixel difference the search counts in full (see amcCost).
struct AmcLevel {
    const CZRimage& base;
    const CZRimage& frame;
    const std::vector<AmcRegion>& regions;
    int divisor = 1;
    int clip = 0;
};

// Mean squared difference of the regions that lie wholly inside the frame when
// shifted by (dx, dy), each pixel's squared difference capped at clip² when
// the level has a clip: pixels whose content moved on its own (red cells
// flowing along a vessel, a passing reflection) then add a bounded amount
// whatever the offset. AmcWorstCost with AmcFailure::NoRects set in `flags`
// when no region fits. With a log, each region's share is written.
double amcCost(const AmcLevel& level, int dx, int dy, uint32_t& flags, std::ostream* log = nullptr);

// Descent from (x, y), which is left at the offset reached: each move goes to
// the neighbour of lowest cost while one is better. Returns the plain mean
// squared difference there (the figure the threshold is set for), or AmcWorstCost with AmcFailure::Wandered
// set when the moves reach the level's width + height.
double amcDescend(const AmcLevel& level, int& x, int& y, uint32_t& flags, std::ostream* log = nullptr);

// Every offset at which all regions fit; (x, y) becomes the one of smallest
// rms (the first of equals). Returns its plain mean squared difference;
// AmcWorstCost with AmcFailure::NoRects set (and x, y unchanged) when there is
// no such offset.
double amcExhaustive(const AmcLevel& level, int& x, int& y, uint32_t& flags);

// The standard deviation of the pixel noise of a grey image: the median
// response to a mask that cancels planes and smooth shading, so edges and
// small dark cells (a minority of pixels) do not count.
double amcNoiseLevel(const CZRimage& image);

// The base's pyramid (1/2, 1/4, 1/8) and the clip of each level (full size
// first). Every level counts a difference in full up to 2.5 standard
// deviations of the difference of two noisy pictures (at least 8 grey
// levels): at 1/8 a vessel segment a fraction of a coarse pixel off weighs
// more than all the skin round it, and the descent would settle where cells
// or vessel edges line up rather than where the picture does; at full size
// the gaps flowing in the blood columns would outweigh the stationary walls
// and skin that decide the last pixel.
bool amcPrepareBase(AmcSettings& settings);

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
