/*
 * Builds the mouse cursor for each image tool. Select, Move and MoveRoi take stock cursors that
 * change with Ctrl and Shift, and Pan takes an open hand. Every other tool gets a drawn cross with
 * a short text sign, made once and then kept in a cache.
 */
#include "gui/analysis/ToolCursors.h"

#include "core/analysis/view/ImageTools.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>

namespace {
// A cross centred at (8, 8) with a short sign at the lower right.
QCursor signedCross(const QString& sign) {
    // The cross is drawn twice, a 3-pixel black pass under a 1-pixel white one, so it shows on
    // both light and dark pixels. Its arms stop 3 pixels short of the hot spot at (8, 8), leaving
    // the centre open.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    for (int pass = 0; pass < 2; ++pass) {
        p.setPen(QPen(pass == 0 ? Qt::black : Qt::white, pass == 0 ? 3 : 1));
        p.drawLine(8, 0, 8, 5);
        p.drawLine(8, 11, 8, 16);
        p.drawLine(0, 8, 5, 8);
        p.drawLine(11, 8, 16, 8);
    }
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    QPainterPath path;
    path.addText(15, 28, f, sign);
    p.setRenderHint(QPainter::Antialiasing);
    p.strokePath(path, QPen(Qt::black, 3));
    p.fillPath(path, Qt::white);
    return QCursor(pm, 8, 8);
}
} // namespace

// A tool missing from signs shows its number, so tool 42 gets "42". Cached cursors do not depend
// on ctrl or shift.
QCursor toolCursor(int tool, bool ctrl, bool shift) {
    static std::map<int, QCursor> cache;
    if (tool == Tool::Select || tool == Tool::Move || tool == Tool::MoveRoi) {
        if (ctrl) return Qt::SizeAllCursor;
        if (shift) return Qt::PointingHandCursor;
        return Qt::ArrowCursor;
    }
    if (tool == Tool::Pan) return Qt::OpenHandCursor;
    if (auto it = cache.find(tool); it != cache.end()) return it->second;
    static const std::map<int, const char*> signs = {
        {Tool::Roi, "ROI"},         {Tool::Origin, "O"},    {Tool::Counting, "+1"},
        {Tool::DimensionLine, "L"}, {Tool::Polyline, "PL"}, {Tool::FreehandLine, "FL"},
        {Tool::Crosshair, "X"},     {Tool::Circle, "C"},    {Tool::Polygon, "PG"},
        {Tool::FreehandArea, "FA"}, {Tool::Trace, "T"},     {Tool::DustMark, "D"},
        {Tool::AmcRegion, "R"}};
    auto sign = signs.find(tool);
    return cache[tool] = signedCross(sign == signs.end() ? QString::number(tool) : QString(sign->second));
}
