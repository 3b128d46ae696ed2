// orvalis-cli voronoi DOC.cs1: Voronoi cells, Krogh circles and nearest-neighbour
// lines of the capillaries in a list, with the results row.

#include "Command.h"
#include "DimJson.h"

#include "core/analysis/document/ZBasicDoc.h"
#include "core/analysis/voronoi/VoronoiCommand.h"

namespace {
// Implements the voronoi command: opens a .cs1 document that must hold an image, optionally
// switches to the list given by --list, runs the Voronoi command into a fresh result table and
// row, optionally saves the document, and returns the row plus the nearest-neighbour, Voronoi and
// Krogh lists as JSON. The row's fields are keyed by the result table's column titles.
nlohmann::json runVoronoi(const CliArgs& args) {
    CliOptions options(args, 1, {"list", "save"});
    const std::string& path = options.positional()[0];
    // Defaults to -1, meaning the document's current list is kept; otherwise the value must lie in
    // 0..ListCount-1.
    const int list = options.integer("list", -1, 0, ZBasicDoc::ListCount - 1);
    ZBasicDoc doc;
    doc.quiet = true;
    if (!doc.OnOpenDocument(path)) throw InputError("cannot read \"" + path + "\"");
    if (!doc.GetImage()) throw InputError("\"" + path + "\" has no image");
    if (list >= 0) doc.currentList = list;
    if (!canRunVoronoi(doc)) throw InputError("the list holds fewer than 4 dimensions");

    CResultDoc table;
    table.quiet = true;
    table.OnNewDocument();
    ResultRowRecord row;
    if (!runVoronoiCommand(doc, table, &row)) throw InputError("the Voronoi regions could not be computed");
    if (options.has("save") && !doc.OnSaveDocument(options.text("save")))
        throw InputError("cannot write \"" + options.text("save") + "\"");

    nlohmann::json result{{table.columns[0]->title, row.first}, {table.columns[1]->title, row.second}};
    for (size_t i = 0; i < row.values.size(); ++i) {
        // Counts print as whole numbers.
        const double v = row.values[i];
        // values[i] pairs with columns[i+2] because the first two columns hold row.first and
        // row.second; a title beginning with '#' marks a count, so 12.0 prints as 12.
        const bool count = table.columns[i + 2]->title.front() == '#';
        result[table.columns[i + 2]->title] = count ? nlohmann::json(int64_t(v)) : nlohmann::json(v);
    }
    result["nn"] = dimListJson(doc.lists[ZBasicDoc::NNList]);
    result["voronoi"] = dimListJson(doc.lists[ZBasicDoc::VoronoiList]);
    result["krogh"] = dimListJson(doc.lists[ZBasicDoc::KroghList]);
    return result;
}

const CliCommand voronoiCommand{"voronoi", "voronoi DOC.cs1 [--list N] [--save OUT.cs1]", runVoronoi};
} // namespace
