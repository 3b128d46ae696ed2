#pragma once
// The chart windows an image window opens from its Analysis menu: the
// grey-level profile of its current line (made anew whenever the line or the
// picture changes), the grey-level histogram, and a line scan along the
// current line (one row per frame shown, so a playing or stepped video fills it).

class ZBasicView;
class ZchartView;
class ZlineScanView;

// Opens the profile window of `image`, or brings it forward when it is open.
// Null (the user told) when the current dimension is not a line.
ZchartView* showGreyLevelProfile(ZBasicView& image);
// The histogram of the image's grey levels (its ROI when it has one).
ZchartView* showHistogram(ZBasicView& image);
// A line-scan window fed by `image` from the frame shown on. The live view
// feeds it one row per frame while the camera runs, until the camera stops;
// asked again while that scan runs, its window comes forward.
ZlineScanView* showLineScan(ZBasicView& image);
