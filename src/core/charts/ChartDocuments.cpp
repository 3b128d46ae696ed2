/*
 * Fills two chart documents with traces. The profile document reuses its first trace when a line's
 * new profile has the same shape; the XY chart replaces its whole trace list. Both mark the
 * document modified and redraw every view with the traces hint.
 */
#include "core/charts/ChartDocuments.h"

#include "core/charts/ImageTraces.h"

#include <cstdio>

bool ZliveChartDoc::showProfile(const CDim& line, const CZRimage& image, double sx, double sy,
                                const std::string& units) {
    std::unique_ptr<ZRTrace> profile = greyLevelProfile(line, image, sx, sy, units);
    if (!profile) return false;
    ZRTrace* current = trace(0);
    // The old trace is kept only when it exists, holds samples, and matches the new profile in
    // point count and vector class. The classes are compared by the address of their class info.
    // Its other fields, such as the display settings, then survive the line being moved.
    const bool sameShape = current && current->vector && current->size() == profile->size() &&
                           &current->vector->classInfo() == &profile->vector->classInfo();
    if (sameShape) {
        // The new profile's vector is moved in, so `profile` is left empty and is dropped on
        // return.
        current->vector = std::move(profile->vector);
        current->origin = 0;
        current->xStep = profile->xStep;
        current->dispXScale = profile->dispXScale;
        current->name = profile->name;
        current->xUnits = profile->xUnits;
    } else {
        traces.traces.clear();
        traces.traces.push_back(std::move(profile));
        activeTrace = 0;
    }
    SetModifiedFlag();
    UpdateAllViews(nullptr, HintTraces);
    return true;
}

void xychartdoc::showTrace(std::unique_ptr<ZRTrace> trace) {
    traces.traces.clear();
    if (trace) traces.traces.push_back(std::move(trace));
    activeTrace = 0;
    // The selection is cleared along with the traces it was taken on.
    selection.reset();
    SetModifiedFlag();
    UpdateAllViews(nullptr, HintTraces);
}

std::string xychartdoc::cursorText(double y) {
    char text[64];
    std::snprintf(text, sizeof text, "y = %.3f ", y);
    return text;
}
