/*
 * Tests the geometry step. computeVoronoiText produces a diagram as text, parseVoronoiText reads
 * it into vertices, regions and triangles, and formatVoronoiPoints writes the point file. Real
 * points come first and four far corners are appended. The corners enclose the real points' cells,
 * and indices below the real count pick those points out. When the qvoronoi program is installed,
 * the output is checked against it.
 */
#include "core/analysis/voronoi/VoronoiGeometry.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

std::vector<VoronoiPoint> squareWithFarCorners() {
    return {{10, 10}, {20, 10}, {20, 20}, {10, 20}, {-100, -100}, {130, -100}, {130, 130}, {-100, 130}};
}

// Collects each Delaunay edge between real points once, as a (smaller, larger) index pair; edges
// that touch a far corner are dropped.
std::set<std::pair<int, int>> delaunayEdges(const VoronoiDiagram& d, int realPoints) {
    std::set<std::pair<int, int>> edges;
    for (const auto& t : d.triangles)
        for (int i = 0; i < 3; ++i) {
            int a = t[i], b = t[(i + 1) % 3];
            if (a < realPoints && b < realPoints) edges.insert({std::min(a, b), std::max(a, b)});
        }
    return edges;
}

TEST(VoronoiGeometry, SquareGivesTrianglesAndFourEqualCells) {
    std::string text, error;
    ASSERT_TRUE(computeVoronoiText(squareWithFarCorners(), text, error)) << error;
    VoronoiDiagram d;
    ASSERT_TRUE(parseVoronoiText(text, d));
    // Eight regions: one for each input point, the four far corners included.
    EXPECT_EQ(d.regions.size(), 8u);
    for (const auto& t : d.triangles) EXPECT_EQ(t.size(), 3u);
    // The four sides and one diagonal.
    auto edges = delaunayEdges(d, 4);
    EXPECT_EQ(edges.size(), 5u);
    for (auto side : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 3}, std::pair{0, 3}})
        EXPECT_TRUE(edges.count(side));
    // Every real cell has the square's centre as a vertex and no vertex at infinity.
    for (int i = 0; i < 4; ++i) {
        bool hasCentre = false;
        // Vertex 0 stands for the vertex at infinity, so a bounded cell never lists it.
        for (int v : d.regions[size_t(i)]) {
            EXPECT_NE(v, 0);
            hasCentre |= d.vertices[size_t(v)].x == 15 && d.vertices[size_t(v)].y == 15;
        }
        EXPECT_TRUE(hasCentre) << i;
    }
}

TEST(VoronoiGeometry, MatchesTheQvoronoiProgram) {
    if (!std::filesystem::exists("/usr/bin/qvoronoi")) GTEST_SKIP() << "qvoronoi not installed";
    // The fixed seed gives both programs the same 60 points in a 1280 × 960 frame. Corners half a
    // frame beyond each edge enclose them.
    std::mt19937 random(7);
    std::vector<VoronoiPoint> points;
    for (int i = 0; i < 60; ++i) points.push_back({double(random() % 1280), double(random() % 960)});
    for (VoronoiPoint corner : {VoronoiPoint{-640, -480}, {1920, -480}, {1920, 1440}, {-640, 1440}})
        points.push_back(corner);
    TempDir dir;
    writeFileText(dir.file("cappts.txt"), formatVoronoiPoints(points));
    RunResult peer = runProgram("/usr/bin/qvoronoi", {"Pp", "i", "o", "Qt", "TI", dir.file("cappts.txt"),
                                                      "TO", dir.file("voronoi.txt")});
    ASSERT_EQ(peer.exitCode, 0) << peer.err;

    std::string ours, error;
    ASSERT_TRUE(computeVoronoiText(points, ours, error)) << error;
    VoronoiDiagram a, b;
    ASSERT_TRUE(parseVoronoiText(ours, a));
    ASSERT_TRUE(parseVoronoiText(readFileText(dir.file("voronoi.txt")), b));
    EXPECT_EQ(delaunayEdges(a, 60), delaunayEdges(b, 60));
    // Regions must match index for index, so the vertex numbering must agree as well.
    ASSERT_EQ(a.regions, b.regions);
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    // Starts at 1 because vertex 0 is the infinity vertex.
    for (size_t i = 1; i < a.vertices.size(); ++i) {
        EXPECT_NEAR(a.vertices[i].x, b.vertices[i].x, 1e-3);
        EXPECT_NEAR(a.vertices[i].y, b.vertices[i].y, 1e-3);
    }
}

TEST(VoronoiGeometry, RefusesTooFewOrDegeneratePoints) {
    std::string text, error;
    // Three points are too few; five collinear points are degenerate.
    EXPECT_FALSE(computeVoronoiText({{0, 0}, {1, 1}, {2, 2}}, text, error));
    EXPECT_FALSE(computeVoronoiText({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, text, error));
    EXPECT_FALSE(error.empty());
}

TEST(VoronoiGeometry, ParserRejectsBrokenOutput) {
    VoronoiDiagram d;
    // Empty text, truncated lines, out-of-range indices and an overflowing count must each be
    // rejected.
    for (const char* text : {"", "1\n0 1", "0\n2 3 1 1\n0 0\n", "0\n2 1 1 1\n0 0\n2 0 5\n",
                             "1\n0 1 9\n2 1 1 1\n0 0\n1 0\n", "99999999999\n"})
        EXPECT_FALSE(parseVoronoiText(text, d)) << text;
    std::string text, error;
    ASSERT_TRUE(computeVoronoiText(squareWithFarCorners(), text, error));
    // Parses every third prefix of valid output and ignores the result; each call must only
    // return, without crashing or throwing.
    for (size_t cut = 0; cut + 1 < text.size(); cut += 3) parseVoronoiText(text.substr(0, cut), d);
}

} // namespace
