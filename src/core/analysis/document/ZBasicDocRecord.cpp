// The document record of an image document and the settings it starts from.

#include "core/analysis/capillaries/ProcessingArgs.h"
#include "core/analysis/document/ZBasicDoc.h"
#include "core/analysis/filters/FocusMeasureSwitch.h"
#include "core/dimensions/CDimLine.h"
#include "core/settings/SettingsStore.h"

namespace {
// The settings section a list's width and colour are kept under, and the colour used when none is
// stored.
struct ListSettings {
    const char* section;
    DrawColour defaultColour; // 0: the list's own colour
};
// Lists 4 to 8 keep their keys under the sections they are read from, so a
// width set for them is restored; list 7 has a width section of its own and
// takes its colour from "dimlistD".
constexpr ListSettings listSettings[ZBasicDoc::ListCount] = {
    {"dimlist0", 0},        {"dimlist1", 0x0080FF}, {"dimlist2", 0x00FF00},
    {"dimlist3", 0xFF6464}, {"dimlistN", 0x00A0A0}, {"dimlistV", 0xFF0000},
    {"dimlistK", 0xA07878}, {"dimlist7", 0x008000}, {"dimlistD", 0xFF00FF},
};
} // namespace

// The width is persisted under the current list's section.
void ZBasicDoc::SetCurrentListWidth(int width) {
    currentDimList().width = width;
    settings().setInt(listSettings[currentList].section, "width", width);
}

// A zero default colour means the list's present colour is the fallback. AmcList is skipped in the
// loop and takes the dimlistD colour key, defaulting to 0x008000.
void ZBasicDoc::loadListSettings() {
    for (int i = 0; i < ListCount; ++i) {
        CDimList& list = lists[size_t(i)];
        const ListSettings& s = listSettings[i];
        list.width = settings().getInt(s.section, "width", list.width);
        if (i == AmcList) continue;
        list.colour = DrawColour(
            settings().getInt(s.section, "colour", int32_t(s.defaultColour ? s.defaultColour : list.colour)));
    }
    lists[AmcList].colour = DrawColour(settings().getInt("dimlistD", "colour", 0x008000));
}

// Per-image state (origin, ROI, round flag, current list) is reset. The rest comes from the
// settings, with the document's present values as defaults, except the grid spacing (100) and the
// user grid file (empty).
void ZBasicDoc::loadSettings() {
    origin = {};
    roi = {};
    roundRoi = {};
    currentList = 0;
    SettingsStore& s = settings();
    target.x = s.getInt("settings", "targetx", target.x);
    target.y = s.getInt("settings", "targety", target.y);
    showTarget = s.getInt("settings", "showtarget", showTarget);
    Magnification mag = MagDefaultGet({xScale, yScale, magName, magDate});
    xScale = mag.x;
    yScale = mag.y;
    magName = mag.name;
    magDate = mag.date;
    calibrated = s.getInt("settings", "calibrated", calibrated);
    userUnits = s.getString("settings", "userunits", userUnits);
    gridStyle = s.getInt("grid", "gridstyle", gridStyle);
    gridUnits = s.getInt("grid", "gridunits", gridUnits);
    gridShow = s.getInt("grid", "gridshow", gridShow);
    gridColour = s.getInt("grid", "grid colour", gridColour);
    gridSpacing = s.getDouble("grid", "grid spacing", 100.0);
    userGridFile = s.getString("grid", "userfielname", "");
    reloadGridMetafile();
    loadProcessingArgs();
    loadListSettings();
    reloadTortuosityParams();
    loadFocusMeasureEnabled();
}

void ZBasicDoc::Serialize(Archive& ar) {
    serializeRecord(ar);
}

// Stores every field at the current record version. On reading, each group is read only if the
// stored version is new enough; for example, a version 3 record supplies history and grid but no
// user grid file. The field order must match in both directions.
void ZBasicDoc::serializeRecord(Archive& ar) {
    if (ar.isStoring()) {
        if (image) {
            // The image's present position is captured so the stored record matches what is shown.
            imagePosX = image->xOrigin;
            imagePosY = image->frameYOrigin();
        } else {
            imagePosX = imagePosY = 0;
        }
        ar << RecordVersion << target << showTarget << xScale << yScale << calibrated << userUnits << origin
           << roi << roundRoi << imageFileName;
        ar << captureTime << history;
        ar << gridStyle << gridUnits << gridShow << gridSpacing << gridColour;
        ar << userGridFile;
        ar << int32_t(ListCount);
        // zeroAsBlack is stored as -1 or 0; on reading, any nonzero value counts as true.
        ar << palette << int32_t(zeroAsBlack ? -1 : 0);
        ar << magName << magDate;
        ar << capturedBy;
        ar << imagePosX << imagePosY;
        for (CDimList& list : lists) list.Serialize(ar);
        serializeDbRecord(ar);
        return;
    }

    int32_t version = 0;
    ar >> version >> target >> showTarget >> xScale >> yScale >> calibrated >> userUnits >> origin >> roi >>
        roundRoi >> imageFileName;
    recordVersionRead = version;
    if (version > 1) ar >> captureTime >> history;
    if (version > 2) ar >> gridStyle >> gridUnits >> gridShow >> gridSpacing >> gridColour;
    if (version > 3) ar >> userGridFile;
    reloadGridMetafile();
    int32_t listsStored = 1;
    if (version > 5) ar >> listsStored;
    if (version > 6) {
        int32_t black = 0;
        ar >> palette >> black;
        zeroAsBlack = black != 0;
    }
    if (version > 7) ar >> magName >> magDate;
    std::string recordCapturedBy;
    if (version > 9) {
        ar >> recordCapturedBy;
        if (capturedBy.empty()) capturedBy = recordCapturedBy;
    }
    if (version > 10) ar >> imagePosX >> imagePosY;

    // Lists are cleared first so that lists missing from an older record do not keep stale
    // dimensions.
    for (CDimList& list : lists) list.RemoveAll();
    if (version >= 6) {
        // Lists beyond the nine known ones are read past, so the record after them stays in step.
        for (int32_t i = 0; i < listsStored; ++i) {
            if (i < ListCount) {
                lists[size_t(i)].Serialize(ar);
            } else {
                CDimList extra;
                extra.Serialize(ar);
            }
        }
    } else {
        lists[UserList].Serialize(ar);
        if (version == 5) lists[FcdList].Serialize(ar);
    }
    // The AMC and Dustmask lists always start hidden after loading.
    lists[AmcList].hidden = true;
    lists[DustmaskList].hidden = true;
    if (version > 8) {
        serializeDbRecord(ar);
        // An older database record knows no capturer; the document's own name stands.
        if (!recordCapturedBy.empty() && (capturedBy.empty() || capturedBy == OldFileText))
            capturedBy = recordCapturedBy;
    }
}
