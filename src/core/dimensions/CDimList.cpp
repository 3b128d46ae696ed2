/*
 * Keeps an ordered, owning list of dimensions and the index `current` of the one being worked on
 * (-1 for none). Add gives each new dimension the list's colour and width, and makes it current.
 * The totals and hit counts loop over every dimension. Moves and rotations go through
 * selectedWith, so they act on dimension i together with every selected one, and i moves even when
 * it is not selected. Loading, RemoveAll, SelectAt and FindNext also set `current`, and RemoveAt
 * adjusts it when the current dimension goes.
 */
#include "core/dimensions/CDimList.h"

#include "core/dimensions/CDimShapes.h"

#include <cmath>
#include <cstdio>

ORVALIS_SERIAL_IMPLEMENT(CDimList, nullptr, 1)

void CDimList::Serialize(Archive& ar) {
    if (ar.isStoring()) {
        ar.writeObjectList(dims);
        return;
    }
    std::vector<std::unique_ptr<CDim>> loaded;
    ar.readObjectList(loaded);
    // Entries that were read back as null are dropped, so every pointer that stays in `dims` can
    // be dereferenced by the loops below without a check.
    std::erase_if(loaded, [](const auto& dim) { return !dim; });
    dims = std::move(loaded);
    // Indices into the list that was there before loading mean nothing now, so there is no current
    // dimension.
    current = -1;
}

int CDimList::Add(DimPoint point, int kind) {
    std::unique_ptr<CDim> dim;
    switch (kind) {
    case KindCircle:
        dim = std::make_unique<CDimCircle>();
        break;
    case KindPolygon:
        dim = std::make_unique<CDimPolygon>();
        break;
    case KindRect:
        dim = std::make_unique<CDimRect>();
        break;
    default:
        dim = std::make_unique<CDimLine>();
        break;
    }
    // The colour and width are copied before the first point is added. Recalc then builds the
    // derived data (outline, bounds) at once, so the new dimension can be drawn straight away.
    dim->colour = colour;
    dim->width = width;
    dim->AddPoint(point);
    dim->Recalc();
    dims.push_back(std::move(dim));
    current = GetCount() - 1;
    return current;
}

int CDimList::AddCopy(const CDim& dim) {
    dims.push_back(dim.Clone());
    return GetCount() - 1;
}

void CDimList::RemoveAt(int i) {
    // An out-of-range index is ignored, because at() returns null for it.
    if (!at(i)) return;
    dims.erase(dims.begin() + i);
    // When the current dimension is removed, the one before it becomes current. Removing index 0
    // while it is current leaves -1.
    if (current == i) --current;
}

void CDimList::RemoveAll() {
    dims.clear();
    current = -1;
}

double CDimList::TotalLength(double sx, double sy) const {
    double sum = 0;
    for (const auto& dim : dims) sum += dim->Length(sx, sy);
    return sum;
}

double CDimList::TotalArea(double sx, double sy) const {
    double sum = 0;
    for (const auto& dim : dims) sum += dim->Area(sx, sy);
    return sum;
}

int CDimList::TotalTortuosityCount() const {
    int total = 0;
    for (const auto& dim : dims) {
        int count = 0;
        // Only the count is wanted here, so unit scales are passed. The call also sets each line's
        // inflection marks.
        dim->Tortuosity1(1.0, 1.0, count);
        total += count;
    }
    return total;
}

double CDimList::Length(int i, double sx, double sy) const {
    return at(i) ? at(i)->Length(sx, sy) : 0.0;
}
double CDimList::XExtent(int i, double sx) const {
    return at(i) ? at(i)->XExtent(sx) : 0.0;
}
double CDimList::YExtent(int i, double sy) const {
    return at(i) ? at(i)->YExtent(sy) : 0.0;
}

int CDimList::CountHits(const DimRect& region, bool round) const {
    int hits = 0;
    for (const auto& dim : dims) hits += dim->HitTest(region, round);
    return hits;
}

int CDimList::CountPointHits(const DimRect& region, bool round) const {
    int hits = 0;
    // The bool adds 0 or 1. Only single-point dimensions (count marks) whose point lies in the
    // region are counted.
    for (const auto& dim : dims) hits += dim->count() == 1 && dim->PointIn(0, region, round);
    return hits;
}

int CDimList::SelectAt(DimPoint point) {
    current = -1;
    for (int i = 0; i < GetCount(); ++i) {
        if (dims[size_t(i)]->HitFirstPoint(point)) {
            dims[size_t(i)]->selected = !dims[size_t(i)]->selected;
            current = i;
            break;
        }
    }
    return current;
}

int CDimList::FindNext(DimPoint point, int from) {
    int n = GetCount();
    for (int k = 1; k <= n; ++k) {
        // The double modulo also copes with a negative `from`. Example: n = 5, from = 3 tries 4,
        // 0, 1, 2 and then 3 itself; from = -1 starts at 0. When n is 0 the loop never runs, so
        // there is no modulo by zero. Unlike SelectAt, a miss leaves current as it was.
        int i = ((from + k) % n + n) % n;
        if (dims[size_t(i)]->HitFirstPoint(point)) return current = i;
    }
    return -1;
}

void CDimList::OffsetAll(int dx, int dy) {
    for (auto& dim : dims) dim->Offset(dx, dy);
}

std::vector<CDim*> CDimList::selectedWith(int i) const {
    std::vector<CDim*> moved;
    for (int k = 0; k < GetCount(); ++k)
        if (k == i || dims[size_t(k)]->selected) moved.push_back(dims[size_t(k)].get());
    return moved;
}

void CDimList::MoveSelected(int i, DimPoint point) {
    DimPoint first;
    if (!at(i) || !at(i)->GetPoint(0, first)) return;
    // The offset is the one that takes dimension i's first point onto `point`. Example: first
    // (10,20) and point (15,12) give dx 5, dy -8.
    int dx = truncToInt(double(point.x) - first.x), dy = truncToInt(double(point.y) - first.y);
    for (CDim* dim : selectedWith(i)) dim->Offset(dx, dy);
}

void CDimList::RotateSelectedAbout(int i, double angle) {
    if (!at(i)) return;
    DimPoint centre;
    double cx = 0, cy = 0;
    // Every dimension in the group turns about dimension i's centre, so the group keeps its shape.
    at(i)->CentreD(centre, cx, cy);
    for (CDim* dim : selectedWith(i)) dim->Rotate(angle, cx, cy);
}

void CDimList::RotateSelectedTowards(int i, DimPoint point) {
    DimPoint first, centre;
    if (!at(i) || !at(i)->GetPoint(0, first)) return;
    double cx = 0, cy = 0;
    at(i)->CentreD(centre, cx, cy);
    // Rotate turns by minus the angle in image coordinates: first's direction minus the target's.
    double angle = std::atan2(first.y - cy, first.x - cx) - std::atan2(point.y - cy, point.x - cx);
    for (CDim* dim : selectedWith(i)) dim->Rotate(angle, cx, cy);
}

void CDimList::ScaleAll(int mul, int div) {
    for (auto& dim : dims) dim->Scale(mul, div);
}

void CDimList::ClipAll(const DimRect& region, bool round) {
    // The loop runs backwards so that RemoveAt shifts only indices that have already been visited.
    // A dimension goes when clipping fails or leaves it with no points.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (!dims[size_t(i)]->ClipToRegion(region, round) || dims[size_t(i)]->count() == 0) RemoveAt(i);
}

void CDimList::DrawAll(DrawContext& dc, bool highlight) const {
    if (hidden) return;
    char number[16];
    for (int i = 0; i < GetCount(); ++i) {
        // Labels start at 1, so the dimension at index 0 is shown as "1".
        std::snprintf(number, sizeof number, "%1i", i + 1);
        dims[size_t(i)]->Draw(dc, highlight && i == current, number);
    }
}
