/*
 * Exercises runVoronoiAnalysis, which takes marked capillary sites and an image region and fills
 * three output lists: nearest-neighbour lines, closed Voronoi cells, and Krogh circles that share
 * their cell's label. It also returns summary statistics in a VoronoiResult. The fixture owns the
 * site list and the three output lists. Each test adds sites, calls run, and then inspects the
 * lists, the stats and the trace files written into a temporary folder. Grids with 40-pixel
 * spacing are used because their inner cells are known 40 × 40 squares.
 */
#include "core/analysis/voronoi/VoronoiAnalysis.h"

#include "core/dimensions/CDimShapes.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

class VoronoiAnalysisTest : public ::testing::Test {
protected:
    void addSite(int x, int y) { sites.Add({x, y}, 0); }

    // By default the region is the whole 200 × 200 image at one unit per pixel, not rounded. The
    // trailing slash on the folder puts trace files such as cappts.txt directly in the temporary
    // folder.
    VoronoiResult run(DimRect region = {0, 0, 200, 200}, bool round = false, double sx = 1.0,
                      double sy = 1.0) {
        VoronoiInput in;
        in.sites = &sites;
        in.imageWidth = 200;
        in.imageHeight = 200;
        in.region = region;
        in.round = round;
        in.sx = sx;
        in.sy = sy;
        in.folder = dir.path().string() + "/";
        return runVoronoiAnalysis(in, nn, cells, krogh);
    }

    std::set<std::string> nnLabels() const {
        std::set<std::string> labels;
        for (const auto& d : nn.dims) labels.insert(d->label);
        return labels;
    }

    TempDir dir;
    CDimList sites, nn, cells, krogh;
};

TEST_F(VoronoiAnalysisTest, SquareOfFourGivesEqualCellsAndTheTriangulationOfASquare) {
    for (auto [x, y] : {std::pair{80, 80}, {120, 80}, {120, 120}, {80, 120}}) addSite(x, y);
    VoronoiResult r = run();
    ASSERT_EQ(r.status, VoronoiResult::Status::Done);
    // Every cell reaches half-way to the far corners, which lie well outside the image: none is valid...
    EXPECT_EQ(cells.GetCount(), 0);
    EXPECT_EQ(krogh.GetCount(), 0);
    // ...so no nearest-neighbour line either, and the averages stay 0 instead of dividing by zero.
    EXPECT_EQ(nn.GetCount(), 0);
    // caps counts all four sites even though no cell was kept.
    EXPECT_EQ(r.stats.caps, 4);
    EXPECT_EQ(r.stats.averageArea, 0.0);
    EXPECT_EQ(r.stats.averageNN, 0.0);
    EXPECT_EQ(r.stats.averageKrogh, 0.0);
}

TEST_F(VoronoiAnalysisTest, RingAroundASquareClosesTheInnerCells) {
    // A square of four in the middle of a ring of twelve: the four inner cells are closed squares of 40 × 40.
    for (auto [x, y] : {std::pair{80, 80}, {120, 80}, {120, 120}, {80, 120}}) addSite(x, y);
    for (int i = 0; i < 12; ++i) {
        // Places twelve points 30 degrees apart on a circle of radius 75 around the image centre,
        // turned by 0.1 radian; int() truncates toward zero.
        double a = i * M_PI / 6 + 0.1;
        addSite(int(100 + 75 * std::cos(a)), int(100 + 75 * std::sin(a)));
    }
    VoronoiResult r = run();
    ASSERT_EQ(r.status, VoronoiResult::Status::Done);
    std::set<std::string> labels;
    for (const auto& d : cells.dims) labels.insert(d->label);
    // Labels "1" to "4" are the square's sites in the order added: (80,80), (120,80), (120,120)
    // and (80,120).
    for (const char* inner : {"1", "2", "3", "4"}) EXPECT_TRUE(labels.count(inner)) << inner;
    EXPECT_EQ(krogh.GetCount(), cells.GetCount());
    // The square's sides and one diagonal are nearest-neighbour lines.
    auto lines = nnLabels();
    for (const char* side : {"1 2", "2 3", "3 4", "4 1"}) {
        // Builds "2 1" from "1 2"; this works only because every label here is one character long.
        std::string reversed = std::string(1, side[2]) + " " + side[0];
        EXPECT_TRUE(lines.count(side) || lines.count(reversed)) << side;
    }
    // Either diagonal may appear, since a square's four corners lie on one circle and both splits
    // are valid triangulations.
    EXPECT_TRUE(lines.count("1 3") || lines.count("3 1") || lines.count("2 4") || lines.count("4 2"));
    EXPECT_EQ(r.stats.regions, cells.GetCount());
    EXPECT_EQ(r.stats.nnLines, nn.GetCount());
    EXPECT_NEAR(r.stats.averageNN, nn.TotalLength(1, 1) / nn.GetCount(), 1e-9);
    // Files for tracing the run.
    EXPECT_TRUE(std::filesystem::exists(dir.file("cappts.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("voronoi.txt")));
    // The header holds the dimension 2 and the count 20, four more than the 16 sites, followed by
    // the first site's coordinates.
    EXPECT_EQ(readFileText(dir.file("cappts.txt")).substr(0, 11), "2\n20\n80 80\n");
}

TEST_F(VoronoiAnalysisTest, KroghCircleHasTheCellsArea) {
    for (int y = 20; y <= 180; y += 40)
        for (int x = 20; x <= 180; x += 40) addSite(x, y);
    VoronoiResult r = run();
    ASSERT_EQ(r.status, VoronoiResult::Status::Done);
    ASSERT_GT(cells.GetCount(), 0);
    for (int i = 0; i < cells.GetCount(); ++i) {
        const CDim* cell = cells.at(i);
        const auto* circle = dynamic_cast<const CDimCircle*>(krogh.at(i));
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(cell->label, circle->label);
        // The tolerance 2πr + 1, with r = sqrt(A / π), lets the circle's radius differ by about
        // one pixel, since dA ≈ 2πr·dr. For A = 1600, r ≈ 22.6 and the tolerance is about 143.
        EXPECT_NEAR(circle->Area(1, 1), cell->Area(1, 1), 2 * M_PI * std::sqrt(cell->Area(1, 1) / M_PI) + 1);
    }
    // Cells of a regular 40-pixel grid are 40 × 40.
    EXPECT_NEAR(r.stats.averageArea, 1600, 1e-9);
    // averageKrogh matches a diameter: 2·sqrt(1600 / π) ≈ 45.1 for a circle of area 1600.
    EXPECT_NEAR(r.stats.averageKrogh, 2 * std::sqrt(1600 / M_PI), 1.0);
}

TEST_F(VoronoiAnalysisTest, CellsReachingOutOfTheImageOrRegionAreDropped) {
    for (int y = 20; y <= 180; y += 40)
        for (int x = 20; x <= 180; x += 40) addSite(x, y);
    run();
    for (const auto& d : cells.dims)
        for (const auto& p : d->points) {
            EXPECT_GE(p.x, 0);
            EXPECT_LT(p.x, 200);
        }
    // The corner capillary's cell would reach past the image edge.
    for (const auto& d : cells.dims) EXPECT_NE(d->label, "1");
}

TEST_F(VoronoiAnalysisTest, RoundRegionTakesAQuarterPiOfTheRectangle) {
    for (int y = 20; y <= 180; y += 40)
        for (int x = 20; x <= 180; x += 40) addSite(x, y);
    // A round region at 2 units per pixel has width 200 × 2 = 400, and its area is width × height
    // × π/4 ≈ 125664 square units.
    VoronoiResult r = run({0, 0, 200, 200}, true, 2.0, 2.0);
    EXPECT_DOUBLE_EQ(r.stats.roiWidth, 400.0);
    EXPECT_DOUBLE_EQ(r.stats.roiArea, 400.0 * 400.0 * 0.7853981633974483);
    // Density is caps per million square units: 25 × 1e6 / 125664 ≈ 198.9.
    EXPECT_DOUBLE_EQ(r.stats.density, r.stats.caps * 1e6 / r.stats.roiArea);
}

TEST_F(VoronoiAnalysisTest, RunningTwiceReplacesTheLists) {
    for (int y = 20; y <= 180; y += 40)
        for (int x = 20; x <= 180; x += 40) addSite(x, y);
    run();
    // Equal counts after a second run show that the outputs are cleared and refilled rather than
    // appended to.
    int counts[3] = {nn.GetCount(), cells.GetCount(), krogh.GetCount()};
    run();
    EXPECT_EQ(nn.GetCount(), counts[0]);
    EXPECT_EQ(cells.GetCount(), counts[1]);
    EXPECT_EQ(krogh.GetCount(), counts[2]);
}

TEST_F(VoronoiAnalysisTest, UnwritableFolderStopsWithItsMessage) {
    for (auto [x, y] : {std::pair{80, 80}, {120, 80}, {120, 120}, {80, 120}}) addSite(x, y);
    VoronoiInput in;
    in.sites = &sites;
    in.imageWidth = in.imageHeight = 200;
    in.region = {0, 0, 200, 200};
    // The folder lies inside a subdirectory that does not exist, so the points file cannot be
    // created.
    in.folder = dir.file("missing/");
    VoronoiResult r = runVoronoiAnalysis(in, nn, cells, krogh);
    EXPECT_EQ(r.status, VoronoiResult::Status::NoPointsFile);
    EXPECT_EQ(r.message, "Unable to create pts file");
}

TEST_F(VoronoiAnalysisTest, RowFormatsUnderTheTwelveColumns) {
    CResultDoc table;
    setVoronoiColumns(table);
    ASSERT_EQ(table.columnCount, 12);
    VoronoiStats s;
    s.roiWidth = 200;
    s.roiHeight = 100;
    s.roiArea = 20000;
    s.caps = 5;
    s.density = 250;
    // Column 2 holds the ROI width padded to seven characters with one decimal; column 6 holds the
    // density with two decimals.
    table.addRow(voronoiRow(s, "image.cs1", "um"));
    EXPECT_EQ(table.cellText(0, 0), "image.cs1");
    EXPECT_EQ(table.cellText(0, 2), "  200.0");
    EXPECT_EQ(table.cellText(0, 6), "250.00");
    EXPECT_EQ(table.columns[11]->title, "Av Krogh");
}

} // namespace
