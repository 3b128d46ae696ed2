// orvalis-cli info DOC.cs1: the record of an image document, without its pixels.

#include "Command.h"
#include "DimJson.h"
#include "DocumentJson.h"

#include "core/analysis/document/ZBasicDoc.h"

#include <cstdio>
#include <memory>

namespace {
// Builds a four-element array in the order left, top, right, bottom.
nlohmann::json rectJson(const ArchiveRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Loads the whole document through its Serialize method, then describes it with imageDocJson. The
// unique_ptr closes the file on every exit, including the throws below. Any std::exception raised
// while loading is rethrown as an InputError, so a file of the wrong kind gives a message and no
// crash.
nlohmann::json describeImageDoc(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) throw InputError("cannot open \"" + path + "\"");
    ZBasicDoc doc;
    doc.quiet = true;
    try {
        Archive ar(file.get(), Archive::Mode::Load);
        doc.Serialize(ar);
    } catch (const std::exception& e) {
        throw InputError("not an image document: " + std::string(e.what()));
    }
    return imageDocJson(doc);
}

// Lets `info` find this reader by the ".cs1" extension through findInfoHandler.
const InfoHandler imageDocInfo{{".cs1"}, describeImageDoc};
} // namespace

// "version" is the record version Serialize read. "roundRoi" is computed by roiIsRound() rather
// than stored. Each dimension list is converted with dimListJson and kept in stored order.
nlohmann::json imageDocJson(const ZBasicDoc& doc) {
    nlohmann::json lists = nlohmann::json::array();
    for (const CDimList& list : doc.lists) lists.push_back(dimListJson(list));
    return {{"kind", "image document"},
            {"version", doc.recordVersionRead},
            {"target", {doc.target.x, doc.target.y}},
            {"showTarget", doc.showTarget},
            {"xScale", doc.xScale},
            {"yScale", doc.yScale},
            {"magName", doc.magName},
            {"magDate", doc.magDate},
            {"calibrated", doc.calibrated},
            {"userUnits", doc.userUnits},
            {"origin", {doc.origin.x, doc.origin.y}},
            {"roi", rectJson(doc.roi)},
            {"roundRoi", doc.roiIsRound()},
            {"captureTime", doc.captureTime},
            {"history", doc.history},
            {"imageFileName", doc.imageFileName},
            {"gridStyle", doc.gridStyle},
            {"gridUnits", doc.gridUnits},
            {"gridShow", doc.gridShow},
            {"gridSpacing", doc.gridSpacing},
            {"gridColour", doc.gridColour},
            {"userGridFile", doc.userGridFile},
            {"palette", doc.palette},
            {"zeroAsBlack", doc.zeroAsBlack},
            {"imagePosition", {doc.imagePosX, doc.imagePosY}},
            {"lists", lists},
            {"db", dbRecordJson(doc)}};
}
