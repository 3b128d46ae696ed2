/*
 * Builds the JSON array of a dimension list, one object per dimension with its points as [x, y]
 * pairs. Labels that are not valid UTF-8 are converted from single bytes.
 */
#include "DimJson.h"

namespace {
// Labels hold the bytes as typed; older files were written in a Latin code page.
std::string labelText(const std::string& bytes) {
    // dump throws on text that is not valid UTF-8, and that failure is the test.
    try {
        (void)nlohmann::json(bytes).dump();
        return bytes;
    } catch (const nlohmann::json::exception&) {
        std::string utf8;
        for (unsigned char c : bytes) {
            if (c < 0x80) {
                utf8 += char(c);
            } else {
                // Each byte from 0x80 up is taken as one code point and given two UTF-8 bytes:
                // 0xE9 gives 0xC3 0xA9.
                utf8 += char(0xC0 | c >> 6);
                utf8 += char(0x80 | (c & 0x3F));
            }
        }
        return utf8;
    }
}
} // namespace

nlohmann::json dimListJson(const CDimList& list) {
    nlohmann::json dims = nlohmann::json::array();
    for (const auto& dim : list.dims) {
        nlohmann::json points = nlohmann::json::array();
        for (const DimPoint& p : dim->points) points.push_back({p.x, p.y});
        dims.push_back({{"class", dim->classInfo().name},
                        {"colour", dim->colour},
                        {"width", dim->width},
                        {"label", labelText(dim->label)},
                        {"points", points}});
    }
    return dims;
}
