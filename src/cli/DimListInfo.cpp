// orvalis-cli info FILE.dm: the dimensions of a dust-mask file.

#include "Command.h"
#include "DimJson.h"

#include "core/dimensions/DimListFile.h"

namespace {
nlohmann::json describeDimList(const std::string& path) {
    CDimList list;
    std::string error;
    if (!readDimListFile(path, list, error)) throw InputError("cannot read \"" + path + "\": " + error);
    return {{"kind", "dimension list"}, {"dims", dimListJson(list)}};
}

const InfoHandler dimListInfo{{".dm"}, describeDimList};
} // namespace
