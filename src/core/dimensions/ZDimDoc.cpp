/*
 * Keeps the single program-wide dimension list document and the text rows of its table. The first
 * ZDimDoc constructed stores itself in a file-static pointer, and only that one's destructor
 * clears it. Refresh rebuilds all of the rows or a single row from a CDimList. forgetList drops
 * the rows when that list goes away, and Serialize writes them out as CSV.
 */
#include "core/dimensions/ZDimDoc.h"

#include "core/dimensions/DimListCsv.h"

namespace {
ZDimDoc* registered = nullptr;
}

ZDimDoc::ZDimDoc() {
    if (!registered) registered = this;
}

ZDimDoc::~ZDimDoc() {
    if (registered == this) registered = nullptr;
}

ZDimDoc* ZDimDoc::instance() {
    return registered;
}

void ZDimDoc::Refresh(long hint, DimPoint origin, double sx, double sy, CDimList* list,
                      const std::string& listName) {
    showRequested = false;
    shownList_ = list;
    if (!list) {
        rows.clear();
        UpdateAllViews(nullptr, HintAll);
        return;
    }
    SetTitle("Dimensions-" + listName);
    // For example, the first dimension drawn on an image makes a one-item list while the table is
    // still empty, and this asks for the window to be shown.
    if (list->GetCount() == 1 && rows.empty()) showRequested = true;
    if (hint == 0 || (hint & HintAll)) {
        rows.clear();
        for (int i = 0; i < list->GetCount(); ++i)
            rows.push_back(dimListRow(*list->at(i), i, origin, sx, sy));
        UpdateAllViews(nullptr, HintAll);
        return;
    }
    // The low fourteen bits give the row: hint HintRow|5, which is 0x4005, refreshes row 5. A row
    // past the end grows the table with empty rows first.
    int i = int(hint & 0x3FFF);
    CDim* dim = list->at(i);
    if (!dim) return;
    if (size_t(i) >= rows.size()) rows.resize(size_t(i) + 1);
    rows[size_t(i)] = dimListRow(*dim, i, origin, sx, sy);
    UpdateAllViews(nullptr, HintRow | i);
}

void ZDimDoc::forgetList(const CDimList* list) {
    if (!shows(list)) return;
    shownList_ = nullptr;
    rows.clear();
    UpdateAllViews(nullptr, HintAll);
}

void ZDimDoc::Serialize(Archive& ar) {
    // Reading a table back is not offered: the document stays empty.
    if (!ar.isStoring()) return;
    std::vector<std::string> headers = dimListHeaders();
    // Header and data lines are written only while the document has a view. A document with no
    // view saves just the subject and exam lines.
    writeDimListCsv(ar, views().empty() ? nullptr : &headers, rows, subjectId, examId);
}
