#pragma once
// fcfview: the window of an FCF document. The image view of the map shown,
// plus the choice of map ("FCF", "FLUX", "MASK", "CONC"), the map the
// threshold applies to, Recalculate, and saving as ".zrfcf".
//
// Ownership: the view owns its document (through ZBasicView).

#include "core/dynamic/flow/fcfdoc.h"
#include "gui/analysis/ZBasicView.h"

class fcfview : public ZBasicView {
    Q_OBJECT
public:
    explicit fcfview(std::unique_ptr<fcfdoc> doc, QWidget* parent = nullptr);

    // A window on the FCF document at `path`; null when it cannot be read.
    static fcfview* open(const std::string& path);

    fcfdoc& fcf() { return *fcf_; }
    bool commandState(int id, bool& enabled, bool& checked) override;
    bool onCommand(int id) override;

private:
    bool save(bool askForName);
    fcfdoc* fcf_;
};
