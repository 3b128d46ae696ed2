// orvalis-cli info FILE.rst: the columns, rows and subject record of a results table.

#include "Command.h"
#include "DocumentJson.h"

#include "core/db/CResultDoc.h"

#include <cstdio>
#include <memory>

namespace {
// Loads the table through Serialize; a load exception becomes "not a results file". Each row gives
// one cell text per entry in doc.columns. columnCount and rowCount are reported as stored, beside
// those lists.
nlohmann::json describeResults(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) throw InputError("cannot open \"" + path + "\"");
    CResultDoc doc;
    doc.quiet = true;
    try {
        Archive ar(file.get(), Archive::Mode::Load);
        doc.Serialize(ar);
    } catch (const std::exception& e) {
        throw InputError("not a results file: " + std::string(e.what()));
    }

    nlohmann::json columns = nlohmann::json::array();
    for (const auto& c : doc.columns)
        columns.push_back({{"column", c->column},
                           {"title", c->title},
                           {"width", c->width},
                           {"fieldWidth", c->fieldWidth},
                           {"precision", c->precision}});
    nlohmann::json rows = nlohmann::json::array();
    for (size_t r = 0; r < doc.rows.size(); ++r) {
        nlohmann::json cells = nlohmann::json::array();
        for (size_t c = 0; c < doc.columns.size(); ++c) cells.push_back(doc.cellText(r, c));
        rows.push_back(std::move(cells));
    }
    return {{"kind", "results"},        {"columns", columns}, {"columnCount", doc.columnCount},
            {"rowCount", doc.rowCount}, {"rows", rows},       {"db", dbRecordJson(doc)}};
}

// Lets `info` find this reader by the ".rst" extension.
const InfoHandler resultsInfo{{".rst"}, describeResults};
} // namespace
