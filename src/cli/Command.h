#pragma once
// Subcommands of orvalis-cli. Each lives in its own file and registers itself
// with a static CliCommand; main() dispatches on the first argument.
//
// A command prints one JSON object on standard output and returns 0; it throws
// UsageError for wrong arguments (exit 2) and InputError for input it cannot
// process (exit 1). The message goes to standard error.

#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using CliArgs = std::vector<std::string>;

struct CliCommand {
    CliCommand(std::string name, std::string usage, std::function<nlohmann::json(const CliArgs&)> run);
    std::string name;
    std::string usage;
    std::function<nlohmann::json(const CliArgs&)> run;
};

const std::vector<const CliCommand*>& cliCommands();

// `orvalis-cli info FILE` asks the handler registered for the file's extension.
struct InfoHandler {
    InfoHandler(std::vector<std::string> extensions,
                std::function<nlohmann::json(const std::string&)> describe);
    std::vector<std::string> extensions; // lower case, with the dot: ".zrg"
    std::function<nlohmann::json(const std::string&)> describe;
};

const InfoHandler* findInfoHandler(const std::string& path);

// Option parsing shared by the commands: "--name value" pairs after the positional arguments.
class CliOptions {
public:
    CliOptions(const CliArgs& args, size_t positionalCount, const std::vector<std::string>& known);
    const std::vector<std::string>& positional() const { return positional_; }
    bool has(const std::string& name) const;
    std::string text(const std::string& name, const std::string& fallback = {}) const;
    double number(const std::string& name, double fallback) const;
    int integer(const std::string& name, int fallback) const;
    // The same, refusing a value outside min..max (NaN included) as wrong usage.
    double number(const std::string& name, double fallback, double min, double max) const;
    int integer(const std::string& name, int fallback, int min, int max) const;
    // A comma-separated list of numbers, with exactly `count` entries when count > 0.
    std::vector<double> numbers(const std::string& name, size_t count = 0) const;

private:
    std::vector<std::string> positional_;
    std::vector<std::pair<std::string, std::string>> options_;
};
