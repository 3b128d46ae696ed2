// Options of the filter commands shared by `filter` and `video`.

#include "FilterOptions.h"

#include "core/shell/NumberText.h"

#include <cmath>
#include <optional>

namespace {

// The ranges the options are taken in: wider than any dialog offers, narrow
// enough that no arithmetic of the filters overflows.
constexpr int MaxWindow = 65535;
constexpr double MaxSigma = 10000;
constexpr double MaxGain = 100;
constexpr int MaxWeight = 65535; // kernel weights, factor and offsets, either sign

// The negated test also rejects NaN; a value such as 2.5 fails the trunc check. With limit 65535
// the message reads "from -65535 to 65535".
int32_t wholeValue(double value, const char* what, double limit) {
    if (!(std::fabs(value) <= limit) || value != std::trunc(value))
        throw UsageError(std::string("--") + what + " expects whole numbers from " +
                         std::to_string(-int64_t(limit)) + " to " + std::to_string(int64_t(limit)));
    return int32_t(value);
}

} // namespace

FilterParameters filterParametersFrom(const CliOptions& options, FilterCommand command) {
    // Starts from the stored settings, so each option not given keeps its stored value.
    FilterParameters p = storedFilterParameters(command);
    p.window = options.integer("window", p.window, 1, MaxWindow);
    if (options.has("sigma")) {
        // The sigma is only checked here; the text is kept as typed, not the parsed number.
        const std::optional<double> sigma = wholeNumber(options.text("sigma"));
        if (!sigma || !(*sigma > 0 && *sigma <= MaxSigma))
            throw UsageError("--sigma expects a number above 0 and up to 10000");
        p.sigmaText = options.text("sigma");
    }
    p.level = options.integer("level", p.level, 0, 255);
    if (command == FilterCommand::Custom) {
        if (options.has("kernel")) {
            std::vector<double> k = options.numbers("kernel", 9);
            // Exactly nine weights, each a whole number within plus or minus 65535.
            for (size_t i = 0; i < 9; ++i) p.weights[i] = wholeValue(k[i], "kernel", MaxWeight);
        }
        // The factor may be fractional, while the offset must be whole.
        p.factor = options.number("factor", p.factor, -MaxWeight, MaxWeight);
        p.offset = options.integer("offset", p.offset, -MaxWeight, MaxWeight);
    }
    if (command == FilterCommand::BrightnessContrast) {
        // Here gain and offset default to 1 and 0 rather than to stored values, and --offset sets
        // the constant rather than the custom kernel's offset.
        p.gain = options.number("gain", 1.0, 0, MaxGain);
        p.constant = options.number("offset", 0.0, -MaxWeight, MaxWeight);
    }
    return p;
}

ImageRect roiOption(const CliOptions& options) {
    if (!options.has("roi")) return {};
    // Four values, each whole and within plus or minus 1e9, normalised before the emptiness check.
    std::vector<double> r = options.numbers("roi", 4);
    const double limit = 1e9;
    const ImageRect roi = ImageRect{wholeValue(r[0], "roi", limit), wholeValue(r[1], "roi", limit),
                                    wholeValue(r[2], "roi", limit), wholeValue(r[3], "roi", limit)}
                              .normalized();
    if (roi.isEmpty()) throw UsageError("--roi is empty");
    return roi;
}
