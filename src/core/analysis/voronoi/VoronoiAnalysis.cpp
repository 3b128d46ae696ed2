/*
 * Runs the capillary Voronoi analysis from the centres of the site dimensions to three output
 * lists and a row of statistics. The centres and four far corner points are written to the points
 * file, parsed back and handed to Qhull. Qhull's text is saved as the output file and parsed into
 * triangles, vertices and regions. A site's region becomes a polygon in the cells list and an
 * equal-area circle in the Krogh list only when all its vertices lie in the image and the region.
 * Delaunay edges between real sites become nearest-neighbour lines.
 */
#include "core/analysis/voronoi/VoronoiAnalysis.h"

#include "core/analysis/voronoi/VoronoiGeometry.h"
#include "core/dimensions/CDimShapes.h"
#include "core/shell/Log.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <locale>
#include <set>
#include <sstream>

namespace {

constexpr double OneOverPi = 0.3183098861837907;
constexpr double QuarterPi = 0.7853981633974483;

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

// The sites as the points file holds them: default stream formatting, then the
// four far corners that close every real cell.
std::string pointsText(const std::vector<DimPointD>& sites, const VoronoiInput& in) {
    const DimRect& r = in.region;
    // The corners lie half the image size beyond the region on each side, so they stay outside it
    // even when the region is the whole image.
    int growX = in.imageWidth / 2, growY = in.imageHeight / 2;
    std::ostringstream out;
    // The classic locale keeps '.' as the decimal separator whatever the user's locale. Default
    // precision rounds each coordinate to six significant digits, which is why the points are
    // parsed back from this text.
    out.imbue(std::locale::classic());
    out << "2\n" << sites.size() + 4 << "\n";
    for (const auto& s : sites) out << s.x << " " << s.y << "\n";
    out << r.left - growX << " " << r.top - growY << "\n";
    out << r.right + growX << " " << r.top - growY << "\n";
    out << r.right + growX << " " << r.bottom + growY << "\n";
    out << r.left - growX << " " << r.bottom + growY << "\n";
    return out.str();
}

// Reads the points back from the text, so the geometry sees exactly what the file says.
std::vector<VoronoiPoint> parsePoints(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    size_t dimension = 0, count = 0;
    in >> dimension >> count;
    std::vector<VoronoiPoint> points(count);
    for (auto& p : points) in >> p.x >> p.y;
    return points;
}

bool cellVertexInside(const VoronoiPoint& v, const VoronoiInput& in) {
    // Vertices are truncated to whole pixels, the same values addCell stores, before being tested
    // against the image and the region.
    DimPoint p{truncToInt(v.x), truncToInt(v.y)};
    return p.x >= 0 && p.y >= 0 && p.x < in.imageWidth && p.y < in.imageHeight &&
           pointInVoronoiRegion(p, in.region, in.round);
}

void addCell(const VoronoiDiagram& d, size_t site, const DimPointD& centre, const VoronoiInput& in,
             CDimList& cells, CDimList& krogh, bool& valid) {
    const std::vector<int>& region = d.regions[site];
    // A cell is kept only when it has vertices and every one of them is inside. Otherwise valid is
    // false and neither list gets an entry.
    valid = !region.empty();
    for (int v : region) valid = valid && cellVertexInside(d.vertices[size_t(v)], in);
    if (!valid) return;
    int index = -1;
    for (int v : region) {
        DimPoint p{truncToInt(d.vertices[size_t(v)].x), truncToInt(d.vertices[size_t(v)].y)};
        if (index < 0)
            index = cells.Add(p, CDimList::KindPolygon);
        else
            cells.at(index)->AddPoint(p);
    }
    CDim* polygon = cells.at(index);
    polygon->Finish();
    polygon->Recalc();
    polygon->label = std::to_string(site + 1);

    // The Krogh circle has the cell's area, so rho = sqrt(area / pi). It is stored as the two
    // rounded ends of its horizontal diameter through the centre: area 314.16 with centre (50.3,
    // 20.7) gives rho 10 and ends (40, 20) and (60, 20).
    double rho = std::sqrt(polygon->Area(1.0, 1.0) * OneOverPi);
    int x1 = truncToInt(centre.x - rho + 0.5);
    int y = truncToInt(centre.y);
    int circle = krogh.Add({x1, y}, CDimList::KindCircle);
    krogh.at(circle)->AddPoint({truncToInt(x1 + 2 * rho + 0.5), y});
    krogh.at(circle)->Recalc();
    krogh.at(circle)->label = std::to_string(site + 1);
}

} // namespace

bool pointInVoronoiRegion(DimPoint p, const DimRect& region, bool round) {
    // For the round region (0,0)-(100,60), the centre is (50,30) and the radius 30. So (50,0) lies
    // on the circle and counts as inside, while (20,10) gives 900 + 400 > 900 and is outside.
    if (!pointInRect(p, region)) return false;
    if (!round) return true;
    double cx = (double(region.left) + region.right) / 2, cy = (double(region.top) + region.bottom) / 2;
    double r = std::min(double(region.right) - region.left, double(region.bottom) - region.top) / 2;
    double dx = p.x - cx, dy = p.y - cy;
    return dx * dx + dy * dy <= r * r;
}

VoronoiResult runVoronoiAnalysis(const VoronoiInput& in, CDimList& nn, CDimList& cells, CDimList& krogh) {
    VoronoiResult result;
    // The output lists are emptied before the sites are read, so the sites must come from another
    // list.
    nn.RemoveAll();
    cells.RemoveAll();
    krogh.RemoveAll();

    std::vector<DimPointD> sites;
    for (const auto& dim : in.sites->dims) {
        DimPoint p;
        DimPointD centre;
        dim->CentreD(p, centre.x, centre.y);
        sites.push_back(centre);
    }
    const std::string pointsFile = in.folder + "cappts.txt", outputFile = in.folder + "voronoi.txt";
    const std::string points = pointsText(sites, in);
    if (!writeText(pointsFile, points)) {
        result.status = VoronoiResult::Status::NoPointsFile;
        result.message = NoPointsFileText;
        return result;
    }
    // Only logs the equivalent qvoronoi command line; the computation below runs Qhull in-process.
    logPrintf("%s\n", ("qvoronoi Pp i o Qt TI \"" + pointsFile + "\" TO \"" + outputFile + "\"").c_str());

    std::string text, error;
    VoronoiDiagram d;
    if (!computeVoronoiText(parsePoints(points), text, error)) {
        logPrintf("voronoi failed: %s\n", error.c_str());
        // A stale output file from an earlier run is removed. The status stays NoOutput.
        std::remove(outputFile.c_str());
        return result;
    }
    writeText(outputFile, text);
    // There must be one region per input point, the sites plus the four corners, so region i
    // belongs to site i.
    if (!parseVoronoiText(text, d) || d.regions.size() != sites.size() + 4) return result;

    // Delaunay edges, each once whichever way round it appears.
    std::vector<std::pair<int, int>> edges;
    std::set<std::pair<int, int>> seen;
    for (const auto& t : d.triangles)
        for (int i = 0; i < 3; ++i) {
            int a = t[size_t(i)], b = t[size_t((i + 1) % 3)];
            if (seen.insert({std::min(a, b), std::max(a, b)}).second) edges.push_back({a, b});
        }

    std::vector<bool> valid(d.regions.size(), false);
    for (size_t i = 0; i < d.regions.size(); ++i) {
        bool ok = false;
        // The four corner regions get no cell and stay invalid.
        DimPointD centre = i < sites.size() ? sites[i] : DimPointD{};
        if (i < sites.size()) addCell(d, i, centre, in, cells, krogh, ok);
        valid[i] = ok;
    }

    const int n = int(sites.size());
    for (auto [a, b] : edges) {
        // Edges touching a corner point are dropped, and so are edges where neither end has a kept
        // cell.
        if (a >= n || b >= n || !(valid[size_t(a)] || valid[size_t(b)])) continue;
        int line = nn.Add({truncToInt(sites[size_t(a)].x), truncToInt(sites[size_t(a)].y)}, 0);
        nn.at(line)->AddPoint({truncToInt(sites[size_t(b)].x), truncToInt(sites[size_t(b)].y)});
        nn.at(line)->Recalc();
        nn.at(line)->label = std::to_string(a + 1) + " " + std::to_string(b + 1);
    }
    nn.hidden = false;
    cells.hidden = false;

    VoronoiStats& s = result.stats;
    s.roiWidth = (double(in.region.right) - in.region.left) * in.sx;
    s.roiHeight = (double(in.region.bottom) - in.region.top) * in.sy;
    // A round region takes pi/4 of the rectangle's area. Density is per million square units: 50
    // caps over an area of 500,000 gives 100.
    s.roiArea = s.roiWidth * s.roiHeight * (in.round ? QuarterPi : 1.0);
    s.caps = in.sites->CountHits(in.region, in.round);
    s.density = s.roiArea > 0 ? s.caps * 1000000.0 / s.roiArea : 0.0;
    s.regions = cells.GetCount();
    s.averageArea = s.regions ? cells.TotalArea(in.sx, in.sy) / s.regions : 0.0;
    s.nnLines = nn.GetCount();
    s.averageNN = s.nnLines ? nn.TotalLength(in.sx, in.sy) / s.nnLines : 0.0;
    s.averageKrogh = krogh.GetCount() ? krogh.TotalLength(in.sx, in.sy) / krogh.GetCount() : 0.0;
    result.status = VoronoiResult::Status::Done;
    return result;
}

void setVoronoiColumns(CResultDoc& table) {
    static const ColumnDefinition columns[] = {
        {0, 0, "filename", 20, 20, 0}, {1, 0, "units", 6, 6, 0},    {2, 0, "ROI w", 7, 7, 1},
        {3, 0, "ROI h", 7, 7, 1},      {4, 0, "ROI area", 7, 7, 0}, {5, 0, "#caps", 4, 4, 0},
        {6, 0, "density", 6, 6, 2},    {7, 0, "#regions", 7, 7, 0}, {8, 0, "Av Area", 8, 8, 1},
        {9, 0, "#NN", 4, 4, 0},        {10, 0, "Av NN", 7, 7, 1},   {11, 0, "Av Krogh", 9, 9, 1},
    };
    table.setColumns(12, columns);
}

ResultRowRecord voronoiRow(const VoronoiStats& s, const std::string& fileName, const std::string& units) {
    // The ten numbers follow the order of columns 2 to 11 in setVoronoiColumns.
    return {fileName,
            units,
            {s.roiWidth, s.roiHeight, s.roiArea, double(s.caps), s.density, double(s.regions), s.averageArea,
             double(s.nnLines), s.averageNN, s.averageKrogh}};
}
