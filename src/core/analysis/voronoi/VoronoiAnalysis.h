#pragma once
// How marked capillaries spread over the tissue: the Voronoi cell of each
// capillary, the Krogh circle of the cell's area, and the nearest-neighbour lines
// of the Delaunay triangulation, with the summary row of the "Voronoi-Results"
// table. The exchange files "cappts.txt" and "voronoi.txt" are written in the
// analysis folder so every run can be traced.

#include "core/db/CResultDoc.h"
#include "core/dimensions/CDimList.h"

#include <string>

struct VoronoiInput {
    const CDimList* sites = nullptr; // one site per dimension, at its centre
    int imageWidth = 0;
    int imageHeight = 0;
    DimRect region;     // the ROI, or the whole image
    bool round = false; // the region is the circle inscribed in it
    double sx = 1.0, sy = 1.0;
    std::string folder; // where the exchange files go, ending with '/'
};

struct VoronoiStats {
    double roiWidth = 0, roiHeight = 0, roiArea = 0;
    int caps = 0;
    double density = 0;
    int regions = 0;
    double averageArea = 0;
    int nnLines = 0;
    double averageNN = 0;
    double averageKrogh = 0;
};

struct VoronoiResult {
    enum class Status { Done, NoPointsFile, NoOutput } status = Status::NoOutput;
    std::string message; // for the user when the run could not start
    VoronoiStats stats;
};

// Fills `nn` (list 4), `cells` (list 5) and `krogh` (list 6), which are emptied first.
VoronoiResult runVoronoiAnalysis(const VoronoiInput& input, CDimList& nn, CDimList& cells, CDimList& krogh);

// A point lies in the round region when it is in the rectangle and within the
// circle about its centre whose radius is half the smaller side.
bool pointInVoronoiRegion(DimPoint p, const DimRect& region, bool round);

// The "Voronoi-Results" table: its title, its twelve columns, and one row.
inline constexpr const char* VoronoiResultsTitle = "Voronoi-Results";
void setVoronoiColumns(CResultDoc& table);
ResultRowRecord voronoiRow(const VoronoiStats& stats, const std::string& fileName, const std::string& units);

inline constexpr const char* NoPointsFileText = "Unable to create pts file";
inline constexpr const char* NoQvoronoiText = "Unable run qvoronoi";
