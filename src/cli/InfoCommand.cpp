// orvalis-cli info FILE: what a file holds, described by the handler for its extension.

#include "Command.h"

#include <filesystem>

namespace {
nlohmann::json runInfo(const CliArgs& args) {
    CliOptions options(args, 1, {});
    const std::string& path = options.positional()[0];
    if (!std::filesystem::is_regular_file(path)) throw InputError("cannot open \"" + path + "\"");
    const InfoHandler* handler = findInfoHandler(path);
    if (!handler) throw InputError("unknown file type: \"" + path + "\"");
    return handler->describe(path);
}

const CliCommand infoCommand{"info", "info FILE", runInfo};
} // namespace
