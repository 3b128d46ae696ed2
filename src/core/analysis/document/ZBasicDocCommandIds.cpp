// Menu command identifiers of the image document and the operations they run.

#include "core/analysis/capillaries/CapillaryTools.h"
#include "core/analysis/document/ZBasicDoc.h"

namespace {
enum CommandId {
    IdGridShow = 32891,
    IdShowCrosshair = 33002,
    IdExport = 32856,
    IdImport = 32895,
    IdImportDimensions = 33088,
    IdClearAllDimensions = 32800,
    IdUndo = 57643,
    IdRedo = 57644,
    IdSubtractImage = 33020,
    IdLoadDustMask = 33057,
    IdSaveDustMask = 32979,
    IdUseDustMaskFilter = 32842,
    IdRemoveSingleDustMark = 32966,
    IdTrimToRoi = 33092,
    IdZeroAsBlack = 32786,
    IdApexFilter = 32868,
    IdFindMinimaWithinWindow = 33054,
    IdFindMinimaWithinTolerance = 33069,
};

// "&Greylevel" ... "Contour&16": palettes 0 to 9 in this order.
constexpr int PaletteIds[10] = {32890, 32960, 32964, 32889, 32787, 32929, 32806, 32807, 32808, 32805};

int paletteOf(int id) {
    for (int i = 0; i < 10; ++i)
        if (PaletteIds[i] == id) return i;
    return -1;
}
} // namespace

bool ZBasicDoc::OnCommand(int id) {
    if (int p = paletteOf(id); p >= 0) {
        SetPalette(p);
        return true;
    }
    switch (id) {
    case IdGridShow:
        toggleGridShow();
        return true;
    case IdShowCrosshair:
        toggleShowTarget();
        return true;
    case IdExport:
        return OnFileExport();
    case IdImport:
        return OnFileImport();
    case IdImportDimensions:
        return OnImportDimensions();
    case IdClearAllDimensions:
        clearCurrentList();
        return true;
    case IdUndo:
        return Undo();
    case IdRedo:
        return Redo();
    case IdSubtractImage:
        return OnSubtractImage();
    case IdLoadDustMask:
        return OnLoadDustMask();
    case IdSaveDustMask:
        return OnSaveDustMask();
    case IdUseDustMaskFilter:
        toggleDustMaskFilter();
        return true;
    case IdRemoveSingleDustMark:
        return removeSingleDustMark();
    case IdTrimToRoi:
        return trimToRoi();
    case IdZeroAsBlack:
        toggleZeroAsBlack();
        return true;
    case IdApexFilter:
        return applyApexFilter(*this);
    case IdFindMinimaWithinWindow:
        return OnFindMinimaWithinWindow(*this);
    case IdFindMinimaWithinTolerance:
        return OnFindMinimaWithinTolerance(*this);
    default:
        return findFilterCommand(id) && OnFilterCommand(id);
    }
}

bool ZBasicDoc::IsCommandChecked(int id) const {
    if (int p = paletteOf(id); p >= 0) return palette == p;
    switch (id) {
    case IdGridShow:
        return gridShow != 0;
    case IdShowCrosshair:
        return showTarget != 0;
    case IdUseDustMaskFilter:
        return dustMaskFilterOn();
    case IdZeroAsBlack:
        return zeroAsBlack;
    default:
        return false;
    }
}
