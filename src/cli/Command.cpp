/*
 * Holds the registries that the static CliCommand and InfoHandler objects of other files add
 * themselves to, and the option parser those commands share. Registration happens during static
 * initialisation, before main dispatches on cliCommands or findInfoHandler. CliOptions splits
 * arguments once into positional values and name/value pairs, and its accessors parse a value only
 * when it is asked for.
 */
#include "Command.h"

#include "core/shell/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>

namespace {
// A function-local static is built on first call, so a registration from another file works
// whatever order the files' static objects are initialised in.
std::vector<const CliCommand*>& commandList() {
    static std::vector<const CliCommand*> list;
    return list;
}
std::vector<const InfoHandler*>& infoHandlers() {
    static std::vector<const InfoHandler*> list;
    return list;
}
} // namespace

CliCommand::CliCommand(std::string name, std::string usage, std::function<nlohmann::json(const CliArgs&)> run)
    : name(std::move(name)), usage(std::move(usage)), run(std::move(run)) {
    // Only the pointer is stored, so each command must outlive the registry; the registered
    // objects are static.
    commandList().push_back(this);
}

const std::vector<const CliCommand*>& cliCommands() {
    return commandList();
}

InfoHandler::InfoHandler(std::vector<std::string> extensions,
                         std::function<nlohmann::json(const std::string&)> describe)
    : extensions(std::move(extensions)), describe(std::move(describe)) {
    infoHandlers().push_back(this);
}

// Matching uses the lower-cased file name. A tie in length keeps the handler registered first,
// because the comparison is strict, and no match returns nullptr.
const InfoHandler* findInfoHandler(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // The longest matching extension wins, so ".z.avi" beats ".avi".
    const InfoHandler* best = nullptr;
    size_t bestLength = 0;
    for (const InfoHandler* handler : infoHandlers()) {
        for (const auto& ext : handler->extensions) {
            if (name.size() >= ext.size() && ext.size() > bestLength &&
                name.compare(name.size() - ext.size(), ext.size(), ext) == 0) {
                best = handler;
                bestLength = ext.size();
            }
        }
    }
    return best;
}

// Any argument beginning with "--" is an option that takes the next argument as its value,
// whatever that argument looks like, so "--first -1" works. Positional arguments may sit between
// options, and their number must equal positionalCount exactly.
CliOptions::CliOptions(const CliArgs& args, size_t positionalCount, const std::vector<std::string>& known) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) == 0) {
            std::string name = a.substr(2);
            if (std::find(known.begin(), known.end(), name) == known.end())
                throw UsageError("unknown option " + a);
            if (i + 1 >= args.size()) throw UsageError("option " + a + " needs a value");
            options_.emplace_back(name, args[++i]);
        } else {
            positional_.push_back(a);
        }
    }
    if (positional_.size() != positionalCount)
        throw UsageError("expected " + std::to_string(positionalCount) + " arguments, got " +
                         std::to_string(positional_.size()));
}

bool CliOptions::has(const std::string& name) const {
    return std::any_of(options_.begin(), options_.end(), [&](const auto& o) { return o.first == name; });
}

// A repeated option keeps every pair, but this returns the first value given.
std::string CliOptions::text(const std::string& name, const std::string& fallback) const {
    for (const auto& [key, value] : options_)
        if (key == name) return value;
    return fallback;
}

namespace {
double parseNumber(const std::string& text, const std::string& option) {
    std::optional<double> value = wholeNumber(text);
    if (!value) throw UsageError("--" + option + " expects a number, got \"" + text + "\"");
    return *value;
}
} // namespace

double CliOptions::number(const std::string& name, double fallback) const {
    return has(name) ? parseNumber(text(name), name) : fallback;
}

int CliOptions::integer(const std::string& name, int fallback) const {
    return integer(name, fallback, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

namespace {
// Trailing zeros are cut only back to the decimal point: "100.000000" becomes "100." and then
// "100".
std::string numberText(double value) {
    std::string text = fixedText(value, 6);
    // Whole and short: "-5", "0.5", "65535".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}
} // namespace

double CliOptions::number(const std::string& name, double fallback, double min, double max) const {
    if (!has(name)) return fallback;
    const double value = parseNumber(text(name), name);
    // The negated form also refuses NaN, which fails every comparison.
    if (!(value >= min && value <= max))
        throw UsageError("--" + name + " expects a number from " + numberText(min) + " to " +
                         numberText(max));
    return value;
}

int CliOptions::integer(const std::string& name, int fallback, int min, int max) const {
    if (!has(name)) return fallback;
    const double value = parseNumber(text(name), name);
    // A fraction such as 2.5 is refused. The range check comes first, so the int conversion below
    // stays in range.
    if (!(value >= min && value <= max) || value != std::trunc(value))
        throw UsageError("--" + name + " expects a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max));
    return int(value);
}

std::vector<double> CliOptions::numbers(const std::string& name, size_t count) const {
    std::vector<double> values;
    std::string list = text(name);
    size_t start = 0;
    // Splits at every comma and parses each piece. The <= lets the final piece after a trailing
    // comma, or an empty list, still be parsed.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        values.push_back(parseNumber(list.substr(start, comma - start), name));
        start = comma + 1;
    }
    if (count > 0 && values.size() != count)
        throw UsageError("--" + name + " expects " + std::to_string(count) + " comma-separated numbers");
    return values;
}
