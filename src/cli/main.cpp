// orvalis-cli: the headless batch tool over the core library.

#include "Command.h"

#include "core/shell/AppPaths.h"
#include "core/shell/Log.h"
#include "core/shell/Version.h"

#include <iostream>

namespace {
void printUsage(std::ostream& out) {
    out << "usage: orvalis-cli --version\n";
    for (const CliCommand* command : cliCommands()) out << "       orvalis-cli " << command->usage << "\n";
}
} // namespace

int main(int argc, char** argv) {
    CliArgs args(argv + 1, argv + argc);
    if (args.empty()) {
        printUsage(std::cerr);
        return 2;
    }
    if (args[0] == "--version") {
        std::cout << nlohmann::json{{"program", "orvalis-cli"}, {"version", VersionText}}.dump() << "\n";
        return 0;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        printUsage(std::cout);
        return 0;
    }

    // The tool shares the desktop program's settings, defaults and log.
    initAppPaths(runningProgramFile(), "orvalis");
    enableLog(true);

    for (const CliCommand* command : cliCommands()) {
        if (command->name != args[0]) continue;
        try {
            nlohmann::json result = command->run(CliArgs(args.begin() + 1, args.end()));
            // File texts are bytes as written, not always UTF-8: replace what JSON cannot carry.
            std::cout << result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
            return 0;
        } catch (const UsageError& e) {
            std::cerr << "orvalis-cli " << command->name << ": " << e.what() << "\nusage: orvalis-cli "
                      << command->usage << "\n";
            return 2;
        } catch (const std::exception& e) {
            std::cerr << "orvalis-cli " << command->name << ": " << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "orvalis-cli: unknown command \"" << args[0] << "\"\n";
    printUsage(std::cerr);
    return 2;
}
