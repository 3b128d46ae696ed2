// The image document's own commands and the operations they run.

#include "core/analysis/ImageCommands.h"
#include "core/analysis/capillaries/CapillaryTools.h"
#include "core/analysis/document/ZBasicDoc.h"
#include "core/dimensions/DimensionCommands.h"
#include "core/shell/ShellCommands.h"

namespace {
using namespace ImageCmd;
using namespace DimCmd;

// Returns the position of `id` among the ten palette command ids, which is the palette number
// SetPalette takes, or -1 for any other id.
int paletteOf(int id) {
    for (int i = 0; i < 10; ++i)
        if (PaletteCommands[i] == id) return i;
    return -1;
}
} // namespace

// Palette ids are tried before the switch. Ids not listed run OnFilterCommand only when
// findFilterCommand knows them, and otherwise return false.
bool ZBasicDoc::OnCommand(int id) {
    if (int p = paletteOf(id); p >= 0) {
        SetPalette(p);
        return true;
    }
    switch (id) {
    case GridToggle:
        toggleGridShow();
        return true;
    case ShowCrosshair:
        toggleShowTarget();
        return true;
    case ShellCmd::ExportFile:
        return OnFileExport();
    case ImportImage:
        return OnFileImport();
    case ImportDimensions:
        return OnImportDimensions();
    case ClearDimensions:
        clearCurrentList();
        return true;
    case ImageCmd::Undo:
        return Undo();
    case ImageCmd::Redo:
        return Redo();
    case Subtract:
        return OnSubtractImage();
    case LoadDustMask:
        return OnLoadDustMask();
    case SaveDustMask:
        return OnSaveDustMask();
    case DustMaskFilter:
        toggleDustMaskFilter();
        return true;
    case RemoveDustMark:
        return removeSingleDustMark();
    case TrimToRoi:
        return trimToRoi();
    case ZeroAsBlack:
        toggleZeroAsBlack();
        return true;
    case ApexFilter:
        return applyApexFilter(*this);
    case MinimaWithinWindow:
        return OnFindMinimaWithinWindow(*this);
    case MinimaWithinTolerance:
        return OnFindMinimaWithinTolerance(*this);
    default:
        return findFilterCommand(id) && OnFilterCommand(id);
    }
}

// Only the palette ids and the four toggles below can report a check mark; every other id reports
// none.
bool ZBasicDoc::IsCommandChecked(int id) const {
    if (int p = paletteOf(id); p >= 0) return palette == p;
    switch (id) {
    case GridToggle:
        return gridShow != 0;
    case ShowCrosshair:
        return showTarget != 0;
    case DustMaskFilter:
        return dustMaskFilterOn();
    case ZeroAsBlack:
        return zeroAsBlack;
    default:
        return false;
    }
}
