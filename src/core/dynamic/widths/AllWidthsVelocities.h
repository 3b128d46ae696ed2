#pragma once
// "Calculate all widths and velocities": for every dimension of the current
// list in turn, the capillary width on the frame shown and the red-cell
// velocity of a line scan along it over the range; the user accepts or
// rejects each result. An accepted capillary gives a record with its flow,
// pi x diameter^2 x velocity / 4.

#include <string>
#include <vector>

class CDidoRedDoc;

namespace AllWidthsText {
inline constexpr const char* Rejected =
    "Velocity rejected. Do you want to change the selected part of the velocity trace?"; // 11015
inline constexpr const char* MarkGoodPart = "Mark good part in linescan, then click on Calculate";
} // namespace AllWidthsText

struct CapillaryRecord {
    int line = 0;            // the dimension's number, from 1
    double diameter = -1.0;  // calibrated units; -1 when no capillary was found
    double velocity = -1.0;  // calibrated units per second
    double flow = 0.0;       // cubic units per second
    double correlation = 0;  // average correlation of the rows used
    double percentGood = 0;  // rows accepted, of all rows
    double from = 0, to = 0; // the part of the velocity trace used, seconds
};

// The result dialog's text for a record.
std::string capillaryResultText(const CapillaryRecord& record);

struct AllWidthsOutcome {
    std::vector<CapillaryRecord> accepted;
    int skipped = 0;
    // The user asked to mark the good part of this line's scan: the run ended there (-1: it did not).
    int stoppedAt = -1;
};

// False when the video has no frames or the list no dimension (nothing ran).
bool allWidthsAndVelocities(CDidoRedDoc& doc, AllWidthsOutcome& outcome);
