// The image document's own commands: what each runs, and when its menu item
// is enabled and checked. The views route here what they do not answer
// themselves (tools, zoom, dialogs, new windows).

#include "core/analysis/ImageCommands.h"
#include "core/analysis/capillaries/CapillaryTools.h"
#include "core/analysis/capillaries/FindCapillaries.h"
#include "core/analysis/document/ZBasicDoc.h"
#include "core/dimensions/DimensionCommands.h"
#include "core/shell/CommandMap.h"
#include "core/shell/ShellCommands.h"

namespace {

// These helpers are the enable conditions of the entries below.
bool hasImage(ZBasicDoc& doc) {
    return doc.GetImage() != nullptr;
}
bool hasRoi(ZBasicDoc& doc) {
    return doc.hasRoi();
}
// Enabled only when the current list has a current dimension.
bool hasCurrentDim(ZBasicDoc& doc) {
    return doc.currentDimList().currentDim() != nullptr;
}

// The function-local static builds the map once, on the first call; later calls return the same
// map. Each toggle entry pairs an action with its checked state, and each `on` entry pairs an
// action with an optional enable condition.
const CommandMap<ZBasicDoc>& documentCommands() {
    static const CommandMap<ZBasicDoc> map = [] {
        using namespace ImageCmd;
        CommandMap<ZBasicDoc> m;
        // `i` is captured by value, so each palette entry keeps its own number: PaletteCommands[3]
        // sets palette 3 and is checked while `palette` is 3.
        for (int i = 0; i < 10; ++i)
            m.toggle(
                PaletteCommands[i], [i](ZBasicDoc& d) { d.SetPalette(i); },
                [i](ZBasicDoc& d) { return d.palette == i; });
        m.toggle(ZeroAsBlack, &ZBasicDoc::toggleZeroAsBlack, [](ZBasicDoc& d) { return d.zeroAsBlack; });
        m.toggle(GridToggle, &ZBasicDoc::toggleGridShow, [](ZBasicDoc& d) { return d.gridShow != 0; });
        m.toggle(ShowCrosshair, &ZBasicDoc::toggleShowTarget, [](ZBasicDoc& d) { return d.showTarget != 0; });
        m.toggle(DustMaskFilter, &ZBasicDoc::toggleDustMaskFilter,
                 [](ZBasicDoc&) { return ZBasicDoc::dustMaskFilterOn(); });
        m.toggle(RoundRoi, &ZBasicDoc::toggleRoundRoi, [](ZBasicDoc& d) { return d.roiIsRound(); });

        m.on(ShellCmd::ExportFile, &ZBasicDoc::OnFileExport, hasImage);
        m.on(ImportImage, &ZBasicDoc::OnFileImport);
        m.on(Undo, &ZBasicDoc::Undo, hasImage);
        m.on(Redo, &ZBasicDoc::Redo, hasImage);
        m.on(Subtract, &ZBasicDoc::OnSubtractImage, hasImage);
        m.on(LoadDustMask, &ZBasicDoc::OnLoadDustMask);
        m.on(SaveDustMask, &ZBasicDoc::OnSaveDustMask);
        m.on(RemoveDustMark, &ZBasicDoc::removeSingleDustMark,
             [](ZBasicDoc& d) { return hasImage(d) && d.hasRoi(); });
        m.on(FindCapillaries, OnFindCapillaries, hasImage);
        m.on(ApexFilter, applyApexFilter, hasImage);
        m.on(MinimaWithinWindow, OnFindMinimaWithinWindow, hasImage);
        m.on(MinimaWithinTolerance, OnFindMinimaWithinTolerance, hasImage);
        // Every filter with its stored parameters; window sizes and sigma are asked.
        for (const FilterCommandInfo& f : filterCommands())
            m.on(
                f.id, [id = f.id](ZBasicDoc& d) { return d.OnFilterCommand(id); }, hasImage);

        m.on(DimCmd::ImportDimensions, &ZBasicDoc::OnImportDimensions);
        m.on(DimCmd::ClearDimensions, [](ZBasicDoc& d) {
            d.clearCurrentList();
            return true;
        });
        m.on(DimCmd::TrimToRoi, &ZBasicDoc::trimToRoi, hasRoi);
        m.on(DimCmd::DeleteDim, &ZBasicDoc::deleteCurrentDim, hasCurrentDim);
        // Checked whenever a list other than the user's list is current.
        m.toggle(DimCmd::SwitchList, &ZBasicDoc::switchList,
                 [](ZBasicDoc& d) { return d.currentList != ZBasicDoc::UserList; });
        m.toggle(DimCmd::HideDimensions, &ZBasicDoc::toggleHideCurrentList,
                 [](ZBasicDoc& d) { return d.currentDimList().hidden; });
        return m;
    }();
    return map;
}

} // namespace

// Ids the map knows run here and return the action's result; any other id goes to the base class.
bool ZBasicDoc::OnCommand(int commandId) {
    return documentCommands().handles(commandId) ? documentCommands().run(*this, commandId)
                                                 : CdbDocument::OnCommand(commandId);
}

// The map answers first; the base class is asked only when the map gives no state for the id.
bool ZBasicDoc::commandState(int commandId, bool& enabled, bool& checked) {
    return documentCommands().state(*this, commandId, enabled, checked) ||
           CdbDocument::commandState(commandId, enabled, checked);
}
