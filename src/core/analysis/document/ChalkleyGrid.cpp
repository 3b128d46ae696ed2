/*
 * Builds the Chalkley grid picture in two steps. chalkleyPoints draws dot centres by rejection
 * sampling inside a disc. chalkleyGridMetafile wraps them in records (a hollow circle filling the
 * window, then one solid-brushed ellipse per point) and passes them to buildMetafile with three
 * objects.
 */
#include "core/analysis/document/ChalkleyGrid.h"

#include <random>

std::vector<DrawPoint> chalkleyPoints(const ChalkleyGridSpec& grid) {
    // Raw engine output only: its sequence is fixed by the standard, unlike
    // the distributions, which may differ between library implementations.
    std::mt19937 engine(grid.seed);
    const int64_t centre = grid.extent / 2;
    // With the defaults, extent 1000 and dotRadius 8 give centre 500 and radius 484. Every dot
    // centre then lies at least 16 units inside the 500-unit circle.
    const int64_t radius = centre - 2 * grid.dotRadius;
    std::vector<DrawPoint> points;
    // A radius of 0 or less returns no points instead of looping forever.
    while (int(points.size()) < grid.points && radius > 0) {
        const int64_t dx = int64_t(engine() % uint32_t(2 * radius + 1)) - radius;
        const int64_t dy = int64_t(engine() % uint32_t(2 * radius + 1)) - radius;
        // Candidates are drawn in the square and those outside the disc are drawn again, so only
        // hits add to points.
        if (dx * dx + dy * dy > radius * radius) continue;
        points.push_back({int(centre + dx), int(centre + dy)});
    }
    return points;
}

std::vector<uint8_t> chalkleyGridMetafile(const ChalkleyGridSpec& grid) {
    auto w = [](int v) { return int16_t(v); };
    // The 24-bit colour is split into the two parameter words that the pen and brush records
    // carry.
    const int16_t lowColour = int16_t(grid.colour & 0xFFFF), highColour = int16_t(grid.colour >> 16);
    const int e = grid.extent, r = grid.dotRadius;
    std::vector<WmfRecord> records{
        {GridMetafile::SetWindowOrg, {0, 0}},
        {GridMetafile::SetWindowExt, {w(e), w(e)}},
        {GridMetafile::CreatePenIndirect, {0, 3, 0, lowColour, highColour}}, // object 0: solid pen
        {GridMetafile::CreateBrushIndirect, {1, 0, 0, 0}},                   // object 1: hollow brush
        {GridMetafile::CreateBrushIndirect, {0, lowColour, highColour, 0}},  // object 2: solid brush
        {GridMetafile::SelectObject, {0}},
        {GridMetafile::SelectObject, {1}},
        {GridMetafile::Ellipse, {w(e), w(e), 0, 0}},
        {GridMetafile::SelectObject, {2}},
    };
    for (DrawPoint p : chalkleyPoints(grid))
        records.push_back({GridMetafile::Ellipse, {w(p.y + r), w(p.x + r), w(p.y - r), w(p.x - r)}});
    records.push_back({GridMetafile::DeleteObject, {2}});
    records.push_back({GridMetafile::DeleteObject, {1}});
    records.push_back({GridMetafile::DeleteObject, {0}});
    return buildMetafile(records, 3);
}
