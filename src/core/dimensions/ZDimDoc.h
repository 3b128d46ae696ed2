#pragma once
// ZDimDoc: the dimension list window's document. It tabulates the current
// dimension list of the active image (position, length, area, width, the two
// tortuosities, the label) and saves the table as a comma-separated file with
// the subject and examination. Reading a ".csv" back is not offered.
//
// There is at most one: the first one made registers itself as the program's
// dimension list until it is destroyed. Its views mirror `rows`.

#include "core/db/CdbDocument.h"
#include "core/dimensions/CDimList.h"

#include <string>
#include <vector>

class ZDimDoc : public CdbDocument {
public:
    // Update hints: every row, or one row (HintRow | index).
    static constexpr long HintAll = 0x8000;
    static constexpr long HintRow = 0x4000;

    ZDimDoc();
    ~ZDimDoc() override;

    // The registered dimension list document, or null.
    static ZDimDoc* instance();

    // Rebuilds all rows (hint 0 or HintAll) or row `hint & 0x3FFF` from the
    // list; without a list the table is emptied. Views are told with the hint.
    void Refresh(long hint, DimPoint origin, double sx, double sy, CDimList* list,
                 const std::string& listName);

    // Empties the table when it shows `list` (its image is closing).
    void forgetList(const CDimList* list);
    // Whether the rows come from `list`.
    bool shows(const CDimList* list) const { return list && list == shownList_; }

    void Serialize(Archive& ar) override;
    std::string defaultExtension() const override { return ".csv"; }

    std::vector<std::vector<std::string>> rows;
    // Set when a refresh brought the first dimension into an empty table: the window should show.
    bool showRequested = false;

private:
    const CDimList* shownList_ = nullptr;
};
