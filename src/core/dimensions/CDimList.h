#pragma once
// An ordered list of dimensions that owns them, with the line width and colour
// given to new ones and the index of the current one. Its stored form is the
// dimensions alone, as an object list (document files and ".dm" dust masks).

#include "core/dimensions/CDim.h"

#include <memory>
#include <vector>

class CDimList : public Serializable {
    ORVALIS_SERIAL_CLASS(CDimList)
public:
    // Kinds of Add: anything else makes a line.
    enum Kind { KindCircle = 4, KindPolygon = 5, KindRect = 6 };
    static constexpr DrawColour DefaultColour = 0x0000FF;

    void Serialize(Archive& ar) override;

    // A new dimension of the kind holding the point; it becomes current. Returns its index.
    int Add(DimPoint point, int kind);
    int AddCopy(const CDim& dim);
    void RemoveAt(int i);
    void RemoveAll();
    int GetCount() const { return int(dims.size()); }
    CDim* at(int i) const { return i >= 0 && i < GetCount() ? dims[size_t(i)].get() : nullptr; }
    CDim* currentDim() const { return at(current); }

    double TotalLength(double sx, double sy) const;
    double TotalArea(double sx, double sy) const;
    // Bends counted by the tortuosity measure over all dimensions (scales 1.0).
    int TotalTortuosityCount() const;
    double Length(int i, double sx, double sy) const;
    double XExtent(int i, double sx) const;
    double YExtent(int i, double sy) const;
    int CountHits(const DimRect& region, bool round) const;
    int CountPointHits(const DimRect& region, bool round) const;

    // Toggles the selection of the first dimension whose first point is hit; it becomes current (-1 for
    // none).
    int SelectAt(DimPoint point);
    // The next dimension after `from` (cyclically) whose first point is hit becomes current; -1 when none.
    int FindNext(DimPoint point, int from);
    void OffsetAll(int dx, int dy);
    void MoveSelected(int i, DimPoint point);
    void RotateSelectedAbout(int i, double angle);
    void RotateSelectedTowards(int i, DimPoint point);
    void ScaleAll(int mul, int div);
    // Clips every dimension to the region and removes those left with nothing inside.
    void ClipAll(const DimRect& region, bool round);
    // Every dimension numbered from 1, the current one highlighted when asked; nothing when hidden.
    void DrawAll(DrawContext& dc, bool highlight) const;

    int32_t width = 1;
    DrawColour colour = DefaultColour;
    bool hidden = false;
    std::vector<std::unique_ptr<CDim>> dims;
    int32_t current = -1;

private:
    // Dimension i and every selected one, each once.
    std::vector<CDim*> selectedWith(int i) const;
};
