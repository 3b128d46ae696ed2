#pragma once
// Region and path operations of the capillary tools.
//
// CountRegions8: `output` (sized like the source) is cleared to 0; every
// interior pixel still 0 there starts a breadth-first 8-connected flood over
// source pixels of its value, marked 128; a region of one pixel is marked 255.
// Returns the number of regions of two or more pixels.
//
// WalkToMinimum: a descent from (x, y). Directions: 0 down-left, 1 down,
// 2 down-right, 3 right, 4 up-right, 5 up, 6 up-left, 7 left (y grows down).
// The start pixel of `output` becomes 0; the first step takes the first
// neighbour in the order 2, 3, 1, 0, 4, 7, 5, 6 not above the current value.
// Then, until the border is reached or width * height steps were made, the
// step count is written at the position and the walk keeps its direction d when
// that neighbour is not above the current value, else tries d+1, d-1, d+2, d+3,
// d-3; it ends when none is. Returns the number of steps.
//
// TraceFromPoint: an 8-connected flood from (x, y) over pixels not above the
// local automatic threshold (intermeans of the "tracewin" square around the
// pixel it comes from); the visited pixels are darkened by AND-ing them with
// their path codes 0..8. No stack: the path is kept in a mask.

#include "core/image/CZRimage.h"

int CountRegions8(const CZRimage& source, CZRimage& output);
int WalkToMinimum(const CZRimage& source, int x, int y, CZRimage& output);
// Works in the coordinates of `region` (an image or child view). Returns the
// number of pixels visited, 0 when the point lies outside.
int TraceFromPoint(CZRimage& region, int x, int y, int traceWindow);
