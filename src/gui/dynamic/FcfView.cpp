/*
 * Hosts an FCF document in an image view and carries out its window commands: which map is
 * displayed, which threshold builds the mask, recalculating with a new threshold and gain, and
 * saving as ".zrfcf". commandState decides what is available from whether the document has maps (a
 * width above zero) and marks the current display and mask choice. onCommand asks commandState
 * first and refuses a disabled command, then calls the document's setters, its recalculate or
 * save. open builds a view either on a new document titled "FCF" or on a file read from disk.
 */
#include "gui/dynamic/FcfView.h"

#include "core/dynamic/flow/FcfCommands.h"
#include "core/shell/ShellCommands.h"
#include "core/shell/UserPrompts.h"
#include "gui/dynamic/FlowDialogs.h"

fcfview::fcfview(std::unique_ptr<fcfdoc> doc, QWidget* parent)
    : ZBasicView(std::unique_ptr<ZBasicDoc>(doc.release()), parent), fcf_(static_cast<fcfdoc*>(&document())) {
    setWindowTitle(QString::fromStdString(fcf_->GetTitle()));
}

// An empty path gives a new document; if creating or reading fails, null is returned and the
// unique_ptr destroys the half-made document.
fcfview* fcfview::open(const std::string& path) {
    auto doc = std::make_unique<fcfdoc>();
    if (path.empty()) {
        if (!doc->OnNewDocument()) return nullptr;
        doc->SetTitle("FCF");
    } else if (!doc->OnOpenDocument(path)) {
        return nullptr;
    }
    return new fcfview(std::move(doc));
}

// Asks for a name when asked to or when the document was never saved; otherwise writes over its
// own path. The path and the clean flag change only after OnSaveDocument succeeds, so a failed
// write leaves the document marked modified.
bool fcfview::save(bool askForName) {
    std::string path = fcf_->GetPathName();
    if (askForName || path.empty()) {
        auto chosen = fcf_->prompts().chooseSaveFile("Save FCF image", "FCF images (*.zrfcf)|*.zrfcf||",
                                                     fcf_->proposedSavePath());
        if (!chosen) return false;
        path = *chosen;
        // Six is the length of ".zrfcf": "scan" becomes "scan.zrfcf", "a.zrfcf" is kept, and
        // "a.zrfc" becomes "a.zrfc.zrfcf".
        if (path.size() < 6 || path.substr(path.size() - 6) != ".zrfcf") path += ".zrfcf";
    }
    if (!fcf_->OnSaveDocument(path)) return false;
    fcf_->SetPathName(path);
    fcf_->SetModifiedFlag(false);
    fcf_->UpdateAllViews(nullptr);
    return true;
}

bool fcfview::commandState(int id, bool& enabled, bool& checked) {
    using namespace FcfCmd;
    const bool maps = fcf_->maps.width > 0;
    checked = false;
    switch (id) {
    case Recalculate:
        enabled = maps;
        return true;
    case ShowFcf:
    case ShowFlux:
    case ShowMask:
    case ShowConc: {
        static constexpr FcfDisplay modes[] = {FcfDisplay::Fcf, FcfDisplay::Flux, FcfDisplay::Mask,
                                               FcfDisplay::Conc};
        enabled = maps;
        // The table is indexed by id - ShowFcf, so the four Show ids must stay consecutive in the
        // order FCF, FLUX, MASK, CONC.
        checked = fcf_->display == modes[id - ShowFcf];
        return true;
    }
    case UseMaskThreshold:
    case UseConcThreshold:
        enabled = maps;
        // Exactly one of the pair is checked: the CONC item when maskChoice is Conc, the MASK item
        // otherwise.
        checked = (fcf_->maskChoice == FcfMaskChoice::Conc) == (id == UseConcThreshold);
        return true;
    case ShellCmd::FileSave:
    case ShellCmd::FileSaveAs:
        enabled = maps;
        return true;
    default:
        return ZBasicView::commandState(id, enabled, checked);
    }
}

bool fcfview::onCommand(int id) {
    using namespace FcfCmd;
    bool enabled = false, checked = false;
    // Going through commandState means a shortcut cannot run a command the menu shows disabled; an
    // id that neither this class nor the base state claims returns false here without reaching the
    // base onCommand.
    if (!commandState(id, enabled, checked)) return false;
    if (!enabled) return false;
    switch (id) {
    case Recalculate: {
        auto values = askFcfRecalculate(
            this, {fcf_->threshold, fcf_->gain, fcf_->autoThreshold != 0, fcf_->maskChoice});
        if (!values) return false;
        fcf_->recalculate(values->threshold, values->gain, values->automatic, values->mask);
        return true;
    }
    case ShowFcf:
        fcf_->setDisplay(FcfDisplay::Fcf);
        return true;
    case ShowFlux:
        fcf_->setDisplay(FcfDisplay::Flux);
        return true;
    case ShowMask:
        fcf_->setDisplay(FcfDisplay::Mask);
        return true;
    case ShowConc:
        fcf_->setDisplay(FcfDisplay::Conc);
        return true;
    case UseMaskThreshold:
        fcf_->setMaskChoice(FcfMaskChoice::Mask);
        return true;
    case UseConcThreshold:
        fcf_->setMaskChoice(FcfMaskChoice::Conc);
        return true;
    case ShellCmd::FileSave:
        return save(false);
    case ShellCmd::FileSaveAs:
        return save(true);
    default:
        return ZBasicView::onCommand(id);
    }
}
