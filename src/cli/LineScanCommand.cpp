// orvalis-cli linescan VIDEO --line x0,y0,x1,y1 [...]: a line scan over a
// video's frames with the velocities of every row, and `info SCAN.zrl`.

#include "Command.h"

#include "core/dynamic/VideoOpen.h"
#include "core/linescan/LineScanRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Takes the vector by value because nth_element reorders it. Empty input gives -1.0, the same
// value that marks a rejected row. After nth_element, v[m] is the m-th smallest and every element
// before it is no larger. For an even count, the largest of those is the lower middle. Example:
// {4,1,3,2} gives m=2 and v[2]=3; the largest of the first two is 2, so the median is 2.5.
double medianOf(std::vector<double> v) {
    if (v.empty()) return -1.0;
    const size_t m = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + ptrdiff_t(m), v.end());
    if (v.size() % 2) return v[m];
    return 0.5 * (v[m] + *std::max_element(v.begin(), v.begin() + ptrdiff_t(m)));
}

// Gives each segment's two ends and its own velocity().
nlohmann::json segmentsJson(const std::vector<ScanSegment>& lines) {
    nlohmann::json out = nlohmann::json::array();
    for (const ScanSegment& s : lines)
        out.push_back({{"x1", s.x1}, {"y1", s.y1}, {"x2", s.x2}, {"y2", s.y2}, {"velocity", s.velocity()}});
    return out;
}

// Checks the options, opens the video, sets up a new line-scan document, and runs the scan to the
// end. It reports the per-row velocities, converted to points, and their median, optionally saving
// the document first.
nlohmann::json runLineScan(const CliArgs& args) {
    CliOptions options(args, 1, {"line", "width", "method", "gap", "first", "last", "fps", "save"});
    const std::string in = options.positional().at(0);
    if (!isVideoFileName(in)) throw UsageError("a line scan runs over a video: .dcs, .mve or .avi");
    if (!options.has("line")) throw UsageError("--line x0,y0,x1,y1 is required");
    const std::vector<double> ends = options.numbers("line", 4);
    ScanLine line;
    line.x0 = ends[0], line.y0 = ends[1], line.x1 = ends[2], line.y1 = ends[3];
    line.width = options.integer("width", 1, 1, ScanSampler::MaxWidth);
    const std::string method = options.text("method", "correlation");
    // The method is checked before the video is opened, so a bad option fails without reading the
    // file.
    if (method != "correlation" && method != "twoline" && method != "hough")
        throw UsageError("--method is correlation, twoline or hough");

    std::string error;
    std::unique_ptr<CDidoRedDoc> video = openVideoDocument(in, error);
    if (!video) throw InputError(error);
    // The video's own rate and calibration unless told otherwise.
    const double fps = options.number("fps", video->fps > 0 ? video->fps : 30.0, 0.001, 100000);
    line.xScale = video->xScale, line.yScale = video->yScale, line.units = video->userUnits;

    ZlineScanDoc doc;
    doc.quiet = true;
    // OnNewDocument must run first: the --gap default is read from doc.gap, which it sets.
    doc.OnNewDocument();
    doc.gap = options.integer("gap", doc.gap, 1, 600);
    // "hough" keeps the correlation method and adds doHough, so the per-row velocities are still
    // computed.
    doc.cbvMethod = method == "twoline" ? CbvMethod::TwoLine : CbvMethod::Correlation;
    doc.doHough = method == "hough";
    doc.cbvOn = 1;
    LineScanRun run;
    // --first and --last default to -1 and are passed to start unchanged. A failed start reports
    // through the error string.
    if (!run.start(doc, *video->movie, line, fps, options.integer("first", -1), options.integer("last", -1),
                   error))
        throw InputError(error);
    // Each step advances the scan; finish is called only after step returns false.
    while (run.step()) {
    }
    run.finish();

    // Velocities come in calibrated units and are divided by unitsPerPoint to give points. A row
    // marked -1.0 stays in "velocities" as -1, so entries still line up with rows, but it is kept
    // out of the accepted set.
    const double perPoint = doc.unitsPerPoint();
    nlohmann::json velocities = nlohmann::json::array(), correlation = nlohmann::json::array();
    std::vector<double> accepted;
    for (double v : doc.velocities()) {
        const double points = v == -1.0 ? -1.0 : v / perPoint;
        velocities.push_back(points);
        if (v != -1.0) accepted.push_back(points);
    }
    for (double c : doc.correlations()) correlation.push_back(c);
    // With Hough, the median is taken over the found lines' velocities instead of the per-row
    // ones.
    if (method == "hough") {
        accepted.clear();
        for (const ScanSegment& s : doc.manualLines) accepted.push_back(s.velocity() / perPoint);
    }
    const double velocity = medianOf(accepted);
    // Saving happens after the run; a failed write throws, and no result is returned.
    if (options.has("save") && !doc.OnSaveDocument(options.text("save")))
        throw InputError("cannot write \"" + options.text("save") + "\"");
    // calibratedVelocity multiplies the median back by unitsPerPoint. It is -1 when nothing was
    // accepted, so the -1 sentinel is never scaled.
    return {{"rows", doc.rowsInOrder().size()},
            {"points", doc.points()},
            {"timePerRow", doc.timePerRow()},
            {"method", method},
            {"gap", doc.gap},
            {"velocities", velocities},
            {"correlation", correlation},
            {"velocity", velocity},
            {"accepted", accepted.size()},
            {"calibratedVelocity", accepted.empty() ? -1.0 : velocity * perPoint},
            {"units", line.units + "/s"},
            {"houghLines", method == "hough" ? segmentsJson(doc.manualLines) : nlohmann::json::array()}};
}

// Loads a saved scan through Serialize and lists its traces, skipping any index for which trace(i)
// returns null. Unlike linescan, the median here is taken over the stored velocities without
// dividing by unitsPerPoint.
nlohmann::json describeScan(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) throw InputError("cannot open \"" + path + "\"");
    ZlineScanDoc doc;
    doc.quiet = true;
    try {
        Archive ar(file.get(), Archive::Mode::Load);
        doc.Serialize(ar);
    } catch (const std::exception& e) {
        throw InputError("not a line scan: " + std::string(e.what()));
    }
    nlohmann::json traces = nlohmann::json::array();
    for (size_t i = 0; i < doc.traceCount(); ++i)
        if (const ZRTrace* t = doc.trace(i))
            traces.push_back({{"name", t->name},
                              {"class", t->classInfo().name},
                              {"samples", t->size()},
                              {"width", t->vector ? t->vector->width() : 0},
                              {"yGroup", t->yGroup},
                              {"yUnits", t->yUnits}});
    // Rows marked -1.0 are left out of the median.
    std::vector<double> accepted;
    for (double v : doc.velocities())
        if (v != -1.0) accepted.push_back(v);
    return {{"kind", "linescan"},
            {"version", doc.scanVersionRead},
            {"chartVersion", doc.fileVersionRead},
            {"rows", doc.rowsInOrder().size()},
            {"points", doc.points()},
            {"linesPerSample", doc.linesPerSample},
            {"timePerRow", doc.timePerRow()},
            {"unitsPerPoint", doc.unitsPerPoint()},
            {"velocity", accepted.empty() ? -1.0 : medianOf(accepted)},
            {"manualLines", segmentsJson(doc.manualLines)},
            {"settings",
             {{"coefLimit", doc.coefLimit},
              {"gap", doc.gap},
              {"noOfPoints", doc.noOfPoints},
              {"cbvMethod", doc.cbvMethod},
              {"filter", doc.filter},
              {"hipass", doc.hipass},
              {"twoD", doc.twoD},
              {"smoothing", doc.smoothing},
              {"lineDistance", doc.lineDistance},
              {"samplePeriod", doc.samplePeriod},
              {"useInterlace", doc.useInterlace},
              {"zeroPeak", doc.zeroPeak},
              {"houghDifThreshold", doc.houghDifThreshold},
              {"houghPeakWindow", doc.houghPeakWindow},
              {"correlPeakWindow", doc.correlPeakWindow},
              {"houghMin", doc.houghMin},
              {"houghThreshold", doc.houghThreshold},
              {"houghLowpass", doc.houghLowpass},
              {"correlThreshold", doc.correlThreshold},
              {"houghTol", doc.houghTol},
              {"correlTol", doc.correlTol}}},
            {"traces", traces}};
}

const CliCommand lineScanCommand{"linescan",
                                 "linescan VIDEO.dcs|.mve|.avi --line x0,y0,x1,y1 [--width W] "
                                 "[--method correlation|twoline|hough] [--gap G] [--first N] [--last M] "
                                 "[--fps F] [--save OUT.zrl]",
                                 runLineScan};
// Lets `info` find this reader by the ".zrl" extension.
const InfoHandler lineScanInfo{{".zrl"}, describeScan};
} // namespace
