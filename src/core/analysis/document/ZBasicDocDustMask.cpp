// The dust mask of an image document: marks over the specks the optics leave on
// every picture, kept in a ".dm" file and filled from their borders.

#include "core/analysis/document/DustMask.h"
#include "core/analysis/document/ZBasicDoc.h"
#include "core/dimensions/DimListFile.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"

#include <algorithm>
#include <climits>

namespace {
// The bounding rectangle of a mark's points.
ArchiveRect boundsOf(const CDim& dim) {
    // The bounds start at the opposite extremes, so the first point sets all four edges.
    ArchiveRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const DimPoint& p : dim.points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return dim.points.empty() ? ArchiveRect{} : r;
}

// Keeps everything up to and including the last slash: "a/b/c.dm" gives "a/b/". A bare name gives
// an empty string.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
} // namespace

bool ZBasicDoc::dustMaskFilterOn() {
    return settings().getInt("settings", "dustmask", 0) != 0;
}

// A name containing a slash is used as given; a bare name is looked up in the data folder.
std::string ZBasicDoc::dustMaskPath() const {
    const std::string name = settings().getString("dustmask", "filename", "dustmask.dm");
    if (name.find('/') != std::string::npos) return name;
    return state().dataFolder + name;
}

// Reads only when the list is empty, so marks already read or being edited are kept. A read
// failure is only logged.
void ZBasicDoc::readDustMask() {
    CDimList& list = lists[DustmaskList];
    if (list.GetCount() > 0) return;
    std::string error;
    if (!readDimListFile(dustMaskPath(), list, error)) logPrintf("dust mask: %s\n", error.c_str());
}

// Each mark is filled from the border of its bounding rectangle, converted to frame coordinates.
void ZBasicDoc::fillDustMarks() {
    if (!image) return;
    for (const auto& dim : lists[DustmaskList].dims) fillFromBorder(*image, frameRect(boundsOf(*dim)));
}

// Runs as a whole-image command, so the fill can be undone and is written to the history with any
// ROI note. The Dustmask list ends up hidden.
void ZBasicDoc::ApplyDustMask() {
    std::string line = ImageDocText::RemoveDust;
    AppendRoiNote(line);
    runWholeImageCommand(line, [this](CZRimage&) {
        lists[DustmaskList].hidden = false;
        fillDustMarks();
        lists[DustmaskList].hidden = true;
    });
}

// Turning the filter on reads the mask if needed and fills it at once. Turning it off reloads the
// image file and reapplies the document's palette, zero-as-black setting and origin, then clears
// the changed flag. The list is hidden in both cases.
void ZBasicDoc::setDustMaskFilter(bool on) {
    settings().setInt("settings", "dustmask", on ? 1 : 0);
    if (on) {
        readDustMask();
        fillDustMarks();
    } else if (image && !imageFilePath_.empty()) {
        // Back to the pixels of the file; a change made since is given up.
        CZRimage fresh;
        if (fresh.load(imageFilePath_)) {
            fresh.setPalette(palette);
            fresh.setBlackZero(zeroAsBlack);
            fresh.xOrigin = imagePosX;
            fresh.setYOrigin(imagePosY);
            image->copyFrom(fresh);
            imageChanged = 0;
        }
    }
    lists[DustmaskList].hidden = true;
    UpdateAllViews(nullptr);
}

// A path inside the data folder is stored relative to it, matching the lookup in dustMaskPath.
// Returns whether the new mask holds any marks.
bool ZBasicDoc::loadDustMask(const std::string& path) {
    const std::string dataFolder = state().dataFolder;
    settings().setString("dustmask", "filename",
                         !dataFolder.empty() && folderOf(path) == dataFolder ? path.substr(dataFolder.size())
                                                                             : path);
    // A newly chosen mask replaces the marks of the one read before.
    lists[DustmaskList].RemoveAll();
    setDustMaskFilter(true);
    return lists[DustmaskList].GetCount() > 0;
}

// The name is stored by the same rule as in loadDustMask before writing. A write error is logged,
// and shown to the user unless the document is quiet.
bool ZBasicDoc::saveDustMask(const std::string& path) {
    const std::string dataFolder = state().dataFolder;
    settings().setString("dustmask", "filename",
                         !dataFolder.empty() && folderOf(path) == dataFolder ? path.substr(dataFolder.size())
                                                                             : path);
    std::string error;
    if (writeDimListFile(path, lists[DustmaskList], error)) return true;
    logPrintf("dust mask: %s\n", error.c_str());
    if (!quiet) prompts().message(error, UserPrompts::Icon::Exclamation);
    return false;
}

bool ZBasicDoc::OnLoadDustMask() {
    auto chosen =
        prompts().chooseOpenFile("Load dust mask", ImageDocText::DustMaskFilter, folderOf(dustMaskPath()));
    return chosen && loadDustMask(*chosen);
}

bool ZBasicDoc::OnSaveDustMask() {
    auto chosen = prompts().chooseSaveFile("Save Dust Mask", ImageDocText::DustMaskFilter,
                                           state().dataFolder + "dustmask.dm");
    return chosen && saveDustMask(*chosen);
}

// Needs an ROI. It fills just the ROI from its border as an undoable whole-image command.
bool ZBasicDoc::removeSingleDustMark() {
    if (!hasRoi()) return false;
    std::string line = ImageDocText::RemoveDust;
    AppendRoiNote(line);
    return runWholeImageCommand(line, [this](CZRimage& picture) { fillFromBorder(picture, frameRect(roi)); });
}

// Makes the Dustmask list current and visible, so the mouse tools edit its marks.
void ZBasicDoc::editDustMask() {
    readDustMask();
    lists[DustmaskList].hidden = false;
    currentList = DustmaskList;
    UpdateAllViews(nullptr);
}
