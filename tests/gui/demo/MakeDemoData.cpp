// Writes a small data folder to look at the program with: a subject, an
// examination, a synthetic nailfold picture and a results table with its rows.
//   orvalis-demo-data DATAFOLDER
#include "core/analysis/document/ZBasicDoc.h"
#include "core/charts/ChartDocuments.h"
#include "core/db/AppState.h"
#include "core/db/CResultDoc.h"
#include "core/db/DatabaseOpen.h"
#include "core/db/SubjectQueries.h"
#include "core/image/CZRimage.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace {
// A bright, slightly textured background with dark hairpin loops in a row.
bool writePicture(const std::string& path) {
    const int w = 768, h = 576;
    CZRimage image(w, h, 0, FieldMode::Frame, ColourSet::Grey);
    // Fixed seed 7, so every run writes the same noise.
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0, 4);
    // Working values are doubles so overlapping spots can add up past 0..255 before the final
    // clamp.
    std::vector<double> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * w + x] = 182 + 10 * std::sin(x * 0.013) * std::cos(y * 0.02);
    // Subtracts a Gaussian spot of width r, cut off at 3r; its peak is depth / 6, about 14.2 for
    // depth 85, because neighbouring spots along a limb overlap.
    auto darken = [&](double cx, double cy, double r, double depth) {
        for (int y = int(cy - 3 * r); y <= int(cy + 3 * r); ++y)
            for (int x = int(cx - 3 * r); x <= int(cx + 3 * r); ++x) {
                // Spots near the edge are clipped to the picture.
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                px[size_t(y) * w + x] -= depth * std::exp(-d2 / (2 * r * r)) / 6;
            }
    };
    for (int i = 0; i < 9; ++i) {
        // Loop i has x centre 70 + 78i + 6(i % 3), so i = 0 to 3 give 70, 154, 238 and 304; tops
        // run 150 to 192, lengths 190 to 250, half-widths 9 to 11.
        double cx = 70 + i * 78 + (i % 3) * 6, top = 150 + (i % 4) * 14, len = 190 + (i % 3) * 30,
               half = 9 + i % 3;
        // Steps of 0.004 give 251 spots per limb, each limb wobbling by up to 2 px.
        for (double t = 0; t <= 1; t += 0.004) {
            double y = top + t * len;
            darken(cx - half + 2 * std::sin(t * 9 + i), y, 3.2, 85);
            darken(cx + half + 2 * std::sin(t * 7 + i), y, 3.2, 85);
        }
        // A half circle of radius half over the top joins the limbs: a = 0 meets the left limb, a
        // = pi the right, a = pi/2 is the apex at top - half.
        for (double a = 0; a <= M_PI; a += 0.02)
            darken(cx - half * std::cos(a), top - half * std::sin(a), 3.2, 85);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, uint8_t(std::clamp(px[size_t(y) * w + x] + noise(rng), 0.0, 255.0)));
    return image.save(path);
}

// The picture with one line across four loops as its current dimension, for the grey-level profile.
bool writeProfiledImage(const std::string& exam) {
    ZBasicDoc image;
    image.quiet = true;
    image.saveWholeImage = 1;
    image.OnNewDocument();
    // Needs capillaries.bmp in the exam folder, so writePicture must already have run.
    if (!image.LoadImageFile(exam + "capillaries.bmp")) return false;
    image.SetMagnification(1.25, 1.25, "x20 objective", 0, false, false);
    image.SetUnits(true, "um");
    CDimList& dims = image.lists[0];
    // Loops 0 to 3 all reach down past y = 330 (loop 3 spans 192 to 382), so the line from x = 30
    // to 340 crosses the loops at 70, 154, 238 and 304.
    dims.Add({30, 330}, 1);
    dims.at(0)->AddPoint({340, 330});
    return image.OnSaveDocument(exam + "profiled.cs1");
}

// A chart of two signals over 20 s: a pulse-like pressure and a slow flow, with two markers.
bool writeChart(const std::string& path) {
    CReviewDoc chart;
    chart.quiet = true;
    chart.OnNewDocument();
    // 4000 samples every 0.005 s span 20 s, so the markers at 4 and 12.5 s fall inside.
    const uint32_t n = 4000;
    auto make = [n](const char* name, const char* units, uint32_t colour, double scale, auto value) {
        auto t = std::make_unique<ZRTrace>(8, n);
        // value is called with the time in seconds, matching the xStep of 0.005 set below.
        for (uint32_t i = 0; i < n; ++i) t->vector->set(i, value(i * 0.005));
        t->name = name, t->yUnits = units, t->xUnits = "s", t->xStep = 0.005, t->colour = colour;
        t->dispYScale = scale;
        return t;
    };
    chart.addTrace(make("pressure", "mmHg", 0x2020D0, 0.35, [](double x) {
        // Pulses repeat every 0.9 s; at each start the phase is 0, leaving 80 plus the slow 0.7
        // rad/s term.
        const double phase = std::fmod(x, 0.9) / 0.9;
        return 80 + 35 * std::exp(-phase * 6) * std::sin(phase * 9) + 3 * std::sin(x * 0.7);
    }));
    chart.addTrace(make("flow", "PU", 0xC06000, 0.5,
                        [](double x) { return 40 + 25 * std::sin(x * 0.45) + 6 * std::sin(x * 6.9); }));
    chart.insertMarker(4.0, "occlusion");
    chart.insertMarker(12.5, "release");
    return chart.OnSaveDocument(path);
}
} // namespace

int main(int argc, char** argv) {
    // Exit code 2 for wrong usage, 1 for any failed step below.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATAFOLDER\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    // A trailing slash lets file names be appended directly.
    if (folder.back() != '/') folder += '/';
    AppState& state = appState();
    DefaultPrompts prompts;
    if (!openDatabaseAt(state, folder + DatabaseFileName, prompts)) return 1;
    addSubject(state, "NF-0042");
    updateSubject(state, "NF-0042", "Anna", "Berg", "systemic sclerosis follow-up");
    startExamination(state, "left ring finger", "baseline");
    // Every file below is written into this examination folder.
    const std::string exam = state.examFolderPath() + "/";
    // The picture comes first: both image documents below load it.
    if (!writePicture(exam + "capillaries.bmp")) return 1;

    CResultDoc doc;
    doc.quiet = true;
    doc.OnNewDocument();
    doc.SetTitle("density");
    // Six columns, one definition each, in column order.
    const ColumnDefinition defs[] = {{0, 0, "image", 18, 0, 0},         {1, 0, "field", 10, 0, 0},
                                     {2, 0, "count", 7, 5, 0},          {3, 0, "density/mm", 12, 8, 2},
                                     {4, 0, "mean width um", 15, 8, 1}, {5, 0, "loops/mm", 10, 7, 2}};
    doc.setColumns(6, defs);
    const char* fields[] = {"distal", "middle", "proximal"};
    // Nine rows, three fields per image name; for example i = 1 gives capillaries_1.cs1, middle,
    // count 9 and density 7.1 + 0.37 - 0.8 = 6.67.
    for (int i = 0; i < 9; ++i)
        doc.addRow({"capillaries_" + std::to_string(i / 3 + 1) + ".cs1",
                    fields[i % 3],
                    {double(8 + (i * 5) % 4), 7.1 + 0.37 * i - (i % 2) * 0.8, 11.5 + (i % 4) * 0.9,
                     6.2 + 0.21 * i}});
    // The summary text matches the nine rows.
    doc.resultText = "9 fields";
    if (!doc.OnSaveDocument(exam + "density.rst")) return 1;
    // The same picture measured: calibration, grid, ROI and dimensions of several kinds.
    ZBasicDoc image;
    image.quiet = true;
    image.saveWholeImage = 1;
    image.OnNewDocument();
    if (!image.LoadImageFile(exam + "capillaries.bmp")) return 1;
    image.SetMagnification(1.25, 1.25, "x20 objective", 0, false, false);
    image.SetUnits(true, "um");
    image.setGrid(ZBasicDoc::GridLines, 0, 96, 0x00A0A0, "");
    image.setRoi({40, 110, 420, 470});
    // The origin sits on the ROI's top-left corner.
    image.origin = {40, 110};
    image.target = {304, 182}; // the crosshair on the apex of a loop in the ROI
    CDimList& dims = image.lists[0];
    // Each line is 52 px wide, centred on loop i at y = 300 + 12i so it spans both limbs; i = 1
    // runs from 128 to 180 at y = 312.
    for (int i = 0; i < 4; ++i) { // across the loops' limbs
        int cx = 70 + i * 78 + (i % 3) * 6, y = 300 + i * 12;
        dims.Add({cx - 26, y}, 1);
        // The dimension just added is the last one in the list.
        dims.at(dims.GetCount() - 1)->AddPoint({cx + 26, y});
    }
    dims.at(0)->label = "w=7.5 um";
    int loop = dims.Add({226, 150}, 4);
    dims.at(loop)->AddPoint({266, 150});
    // Five points, then Finish; the path below gets no Finish call.
    int poly = dims.Add({520, 140}, 5);
    for (DimPoint p : {DimPoint{600, 130}, DimPoint{640, 230}, DimPoint{560, 300}, DimPoint{510, 220}})
        dims.at(poly)->AddPoint(p);
    dims.at(poly)->Finish();
    int path = dims.Add({650, 420}, 1);
    for (DimPoint p : {DimPoint{680, 380}, DimPoint{700, 440}, DimPoint{730, 400}})
        dims.at(path)->AddPoint(p);
    // Five single-point dimensions at x = 110, 188, 266, 344 and 422.
    for (int i = 0; i < 5; ++i) dims.Add({110 + i * 78, 130 + (i % 2) * 10}, 0);
    // The history line ends in CR LF.
    image.history = "Equalise ROI (40,110)-(420,470).\r\n";
    if (!image.OnSaveDocument(exam + "measured.cs1")) return 1;
    if (!writeProfiledImage(exam)) return 1;
    if (!writeChart(exam + "pulse.zr1")) return 1;
    // The database is released before the exam path is printed for the caller.
    state.db.reset();
    std::printf("%s\n", exam.c_str());
    return 0;
}
