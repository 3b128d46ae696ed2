// orvalis-cli info CHART.zr1|.zrxy: the traces and markers of a chart.

#include "Command.h"

#include "core/charts/C2DTrace.h"
#include "core/charts/ChartDocuments.h"
#include "core/charts/TraceSamples.h"

#include <cstdio>
#include <memory>

namespace {
constexpr uint32_t FirstValuesShown = 10;

// Shows up to the first ten raw samples. A trace without a vector reports an empty data type and
// width 0. Only C2DTrace objects add the five parameters.
nlohmann::json traceJson(size_t index, const ZRTrace& t) {
    nlohmann::json first = nlohmann::json::array();
    for (uint32_t k = 0; k < std::min(t.size(), FirstValuesShown); ++k) first.push_back(rawSample(t, k));
    nlohmann::json j = {{"index", index},
                        {"name", t.name},
                        {"class", t.classInfo().name},
                        {"dataType", t.vector ? t.vector->classInfo().name : ""},
                        {"samples", t.size()},
                        {"width", t.vector ? t.vector->width() : 0},
                        {"xStep", t.xStep},
                        {"xUnits", t.xUnits},
                        {"yUnits", t.yUnits},
                        {"yFactor", t.yFactor},
                        {"yZero", t.yZero},
                        {"startMs", t.startMs},
                        {"circular", t.circular},
                        {"origin", t.origin},
                        {"hidden", t.hidden != 0},
                        {"colour", t.colour},
                        {"yGroup", t.yGroup},
                        {"firstValues", first}};
    if (const auto* twoD = dynamic_cast<const C2DTrace*>(&t))
        j["parameters"] = {twoD->p1, twoD->p2, twoD->p3, twoD->p4, twoD->p5};
    return j;
}

nlohmann::json describeChart(const std::string& path) {
    // The deleter closes the file on every exit, including the rethrow below.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) throw InputError("cannot open \"" + path + "\"");
    CReviewDoc doc;
    doc.quiet = true;
    // Any exception thrown while reading becomes an InputError, so unreadable input reports "not a
    // chart" instead of escaping.
    try {
        Archive ar(file.get(), Archive::Mode::Load);
        doc.Serialize(ar);
    } catch (const std::exception& e) {
        throw InputError("not a chart: " + std::string(e.what()));
    }
    nlohmann::json traces = nlohmann::json::array();
    for (size_t i = 0; i < doc.traceCount(); ++i) traces.push_back(traceJson(i, *doc.trace(i)));
    nlohmann::json markers = nlohmann::json::array();
    for (const auto& m : doc.markers.markers) {
        nlohmann::json j = {{"class", m->classInfo().name},
                            {"kind", m->kind},
                            {"position", m->position},
                            {"text", m->text},
                            {"label", m->label},
                            {"width", m->width},
                            {"height", m->height},
                            {"pole", m->pole}};
        // The key is present only for markers that name an image file.
        if (!m->imageFile().empty()) j["imageFile"] = m->imageFile();
        markers.push_back(std::move(j));
    }
    return {{"kind", "chart"},
            {"magic", doc.hadMagic},
            {"version", doc.fileVersionRead},
            {"chartValue", doc.chartValue},
            {"traces", traces},
            {"markers", markers}};
}

// Answers `info` for both chart extensions.
const InfoHandler chartInfo{{".zr1", ".zrxy"}, describeChart};
} // namespace
