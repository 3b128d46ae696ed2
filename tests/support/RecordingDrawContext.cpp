/*
 * Each drawing override appends one DrawCall to the public calls vector, in call order, and fills
 * only the fields its kind uses. Tests can then check both what was drawn and the order it was
 * drawn in. The call helper starts every record from value-initialised defaults. Only setPen also
 * keeps state, in pen_, which currentPen reports.
 */
#include "support/RecordingDrawContext.h"

using Kind = DrawCall::Kind;

namespace {
// The braces value-initialise the record, so fields the kind does not use stay zero or empty.
DrawCall call(Kind kind) {
    DrawCall c{};
    c.kind = kind;
    return c;
}
} // namespace

// Only the pen is remembered as well as recorded. clear() empties calls but leaves pen_ as it was.
void RecordingDrawContext::setPen(const DrawPen& pen) {
    pen_ = pen;
    DrawCall c = call(Kind::Pen);
    c.pen = pen;
    calls.push_back(c);
}
void RecordingDrawContext::setBrush(const DrawBrush& brush) {
    DrawCall c = call(Kind::Brush);
    c.brush = brush;
    calls.push_back(c);
}
void RecordingDrawContext::setTextColour(DrawColour colour) {
    DrawCall c = call(Kind::TextColour);
    c.colour = colour;
    calls.push_back(c);
}
void RecordingDrawContext::setFontHeight(int height) {
    DrawCall c = call(Kind::FontHeight);
    c.value = height;
    calls.push_back(c);
}
void RecordingDrawContext::line(DrawPoint from, DrawPoint to) {
    DrawCall c = call(Kind::Line);
    c.points = {from, to};
    calls.push_back(c);
}
void RecordingDrawContext::polyline(const std::vector<DrawPoint>& points) {
    DrawCall c = call(Kind::Polyline);
    c.points = points;
    calls.push_back(c);
}
void RecordingDrawContext::polygon(const std::vector<DrawPoint>& points) {
    DrawCall c = call(Kind::Polygon);
    c.points = points;
    calls.push_back(c);
}
void RecordingDrawContext::ellipse(int left, int top, int right, int bottom) {
    DrawCall c = call(Kind::Ellipse);
    c.left = left, c.top = top, c.right = right, c.bottom = bottom;
    calls.push_back(c);
}
void RecordingDrawContext::rectangle(int left, int top, int right, int bottom) {
    DrawCall c = call(Kind::Rectangle);
    c.left = left, c.top = top, c.right = right, c.bottom = bottom;
    calls.push_back(c);
}
void RecordingDrawContext::text(DrawPoint at, const std::string& text) {
    DrawCall c = call(Kind::Text);
    c.points = {at};
    c.text = text;
    calls.push_back(c);
}

// Copies the matching records in recorded order and returns an empty vector if none match. count
// goes through this, so every query walks the whole list.
std::vector<DrawCall> RecordingDrawContext::ofKind(Kind kind) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls)
        if (c.kind == kind) out.push_back(c);
    return out;
}
