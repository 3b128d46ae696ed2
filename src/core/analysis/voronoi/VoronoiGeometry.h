#pragma once
// Voronoi cells and Delaunay triangles of points in the plane, computed by
// Qhull in-process. The exchange texts keep the layouts of the qvoronoi program:
// the points file ("2", the count, one "x y" line per point) and its output with
// the options "i" and "o" (Delaunay triangles, then the OFF block of vertices and
// one region per input point).

#include <array>
#include <string>
#include <vector>

struct VoronoiPoint {
    double x = 0, y = 0;
};

struct VoronoiDiagram {
    // Each Delaunay triangle as three 0-based point indices.
    std::vector<std::array<int, 3>> triangles;
    // Voronoi vertices; vertex 0 stands for the point at infinity.
    std::vector<VoronoiPoint> vertices;
    // One region per input point, in input order: indices into `vertices`.
    std::vector<std::vector<int>> regions;
};

// The points file text: "2", the count, then "x y" per point.
std::string formatVoronoiPoints(const std::vector<VoronoiPoint>& points);

// Runs Qhull's Voronoi on the points and returns the text qvoronoi writes with
// "Pp i o" plus triangulated output, so every Delaunay region is a triple.
// False with `error` set when Qhull refuses the input (too few or degenerate points).
bool computeVoronoiText(const std::vector<VoronoiPoint>& points, std::string& text, std::string& error);

// Reads that text back. False when it is truncated or inconsistent; indices
// are checked against the counts given in the text.
bool parseVoronoiText(const std::string& text, VoronoiDiagram& diagram);
