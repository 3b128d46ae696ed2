// Image document commands: calibration, units, target and ROI, dimension
// lists, grid, palette and subtracting another picture.

#include "core/analysis/document/ZBasicDoc.h"

#include "core/dimensions/DimGeometry.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/AppPaths.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <locale>

// Sets the scale in both directions and marks the document calibrated, in the document and in the
// settings. It saves the scale as the default before the fields change, when asked. It adds it to
// the magnification table after the fields change, when asked.
void ZBasicDoc::SetMagnification(double x, double y, const std::string& name, int32_t date, bool makeDefault,
                                 bool addToTable) {
    if (makeDefault) MagDefaultSet({x, y, name, date});
    xScale = x;
    yScale = y;
    magName = name;
    magDate = date;
    if (addToTable) MagTableAdd({x, y, name, date});
    calibrated = 1;
    settings().setInt("settings", "calibrated", 1);
    SetModifiedFlag(true);
}

// Stores the units and the calibrated flag in the settings as well as in the document, so that
// loadSettings starts the next document with the same choice.
void ZBasicDoc::SetUnits(bool isCalibrated, const std::string& units) {
    settings().setString("settings", "userunits", units);
    settings().setInt("settings", "calibrated", isCalibrated ? 1 : 0);
    userUnits = units;
    calibrated = isCalibrated ? 1 : 0;
    SetModifiedFlag(true);
}

std::string ZBasicDoc::GetUnitName() const {
    return calibrated ? userUnits : "pixel";
}

// Gives the pixel lengths to calibrate from, taken from the current list. With one dimension, the
// first dimension gives the x and y extents. With two or more, the first dimension gives the x
// length and the second gives the y length. An empty list gives zeros.
std::pair<double, double> ZBasicDoc::calibrationLengths(double sx, double sy) const {
    const CDimList& list = lists[size_t(currentList)];
    if (list.GetCount() == 1) return {list.XExtent(0, sx), list.YExtent(0, sy)};
    if (list.GetCount() >= 2) return {list.Length(0, sx, sy), list.Length(1, sx, sy)};
    return {0.0, 0.0};
}

// Measures at scale 1 so the lengths come out in pixels. The true length divided by the pixel
// length gives units per pixel: a true 50 over 200 pixels gives 0.25. If the x length is zero, the
// current xScale is kept. If the y length is zero, y takes the new x. The date is the current
// time, and the result always goes into the table.
void ZBasicDoc::calibrate(double trueX, double trueY, const std::string& name, bool makeDefault) {
    const auto [px, py] = calibrationLengths(1.0, 1.0);
    const double x = px != 0 ? trueX / px : xScale;
    const double y = py != 0 ? trueY / py : x;
    SetMagnification(x, y, name, int32_t(std::time(nullptr)), makeDefault, true);
}

// The target is also saved in the settings, where loadSettings reads targetx and targety for the
// next document.
void ZBasicDoc::SetTarget(ArchivePoint point) {
    target = point;
    settings().setInt("settings", "targetx", point.x);
    settings().setInt("settings", "targety", point.y);
    changed();
}

void ZBasicDoc::toggleShowTarget() {
    showTarget = showTarget ? 0 : 1;
    settings().setInt("settings", "showtarget", showTarget);
    changed();
}

// Without an image this is the empty rectangle.
ArchiveRect ZBasicDoc::imageBounds() const {
    return image ? ArchiveRect{0, 0, image->width, image->frameHeight()} : ArchiveRect{};
}

// The rectangle is normalised first, so a drag from the lower right to the upper left still clips
// correctly. It is then intersected with the image. If the intersection is empty, the empty
// rectangle is returned rather than an inverted one. Without an image the rectangle is only
// normalised.
ArchiveRect ZBasicDoc::clippedToImage(const ArchiveRect& rect) const {
    ArchiveRect r = normalised(rect);
    if (!image) return r;
    const ArchiveRect bounds = imageBounds();
    r = {std::max(r.left, bounds.left), std::max(r.top, bounds.top), std::min(r.right, bounds.right),
         std::min(r.bottom, bounds.bottom)};
    return isEmptyRect(r) ? ArchiveRect{} : r;
}

// If clipping leaves no ROI, the round flag is cleared too, so the next ROI does not start out
// round.
void ZBasicDoc::clipRoiToImage() {
    if (!hasRoi() || !image) return;
    roi = clippedToImage(roi);
    if (!hasRoi()) roundRoi = {};
}

// roundRoi serves as a flag: the 1x1 rectangle means round. It is set only when the clipped ROI is
// not empty.
void ZBasicDoc::setRoi(const ArchiveRect& rect, bool round) {
    roi = clippedToImage(rect);
    roundRoi = round && !isEmptyRect(roi) ? ArchiveRect{0, 0, 1, 1} : ArchiveRect{};
    UpdateAllViews(nullptr);
}

// Shifts everything held in image coordinates by the same offset. An absent ROI stays empty
// instead of gaining the offset.
void ZBasicDoc::OffsetAll(int dx, int dy) {
    for (CDimList& list : lists) list.OffsetAll(dx, dy);
    if (hasRoi()) roi = {roi.left + dx, roi.top + dy, roi.right + dx, roi.bottom + dy};
    target = {target.x + dx, target.y + dy};
    origin = {origin.x + dx, origin.y + dy};
}

void ZBasicDoc::clearCurrentList() {
    currentDimList().RemoveAll();
    changed(HintDimensionList);
}

// The current index is reset after removal so it cannot point at a different dimension or past the
// end.
bool ZBasicDoc::deleteCurrentDim() {
    CDimList& list = currentDimList();
    if (!list.currentDim()) return false;
    list.RemoveAt(list.current);
    list.current = -1;
    changed(HintDimensionList);
    return true;
}

// Leaving the Dustmask list hides it again. The index wraps from the last list back to 0, and the
// new list starts with no dimension selected.
void ZBasicDoc::switchList() {
    if (currentList == DustmaskList) lists[DustmaskList].hidden = true;
    currentList = (currentList + 1) % ListCount;
    currentDimList().current = -1;
    UpdateAllViews(nullptr, HintDimensionList);
}

void ZBasicDoc::toggleHideCurrentList() {
    currentDimList().hidden = !currentDimList().hidden;
    UpdateAllViews(nullptr);
}

// Clips every dimension of the current list to the ROI on the image, following the ROI's round
// shape when set. Returns false without an ROI.
bool ZBasicDoc::trimToRoi() {
    if (!hasRoi()) return false;
    currentDimList().ClipAll(clippedRoi(), roiIsRound());
    changed(HintDimensionList);
    return true;
}

// Making the ROI round squares it about its centre, using the shorter side. For example,
// (10,20,110,80) has half of min(100,60) = 30 and centre (60,50), so it becomes (30,20,90,80).
void ZBasicDoc::toggleRoundRoi() {
    if (roiIsRound()) {
        roundRoi = {};
    } else {
        roundRoi = {0, 0, 1, 1};
        if (hasRoi()) {
            const int half = std::min(roi.right - roi.left, roi.bottom - roi.top) / 2;
            const int cx = (roi.left + roi.right) / 2, cy = (roi.top + roi.bottom) / 2;
            roi = {cx - half, cy - half, cx + half, cy + half};
        }
    }
    changed();
}

// Reads a count, then up to that many x y pairs. Each pair becomes a new dimension labelled 1, 2,
// 3 and so on, with its coordinates truncated to integers. The call fails only when the file
// cannot be opened or holds no count.
bool ZBasicDoc::importDimensions(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    in.imbue(std::locale::classic()); // decimal points, whatever the program's locale
    long long n = 0;
    if (!(in >> n)) return false;
    CDimList& list = currentDimList();
    for (long long i = 0; i < n; ++i) {
        double x = 0, y = 0;
        if (!(in >> x >> y)) break; // a short file gives the points it holds
        const int index = list.Add({truncToInt(x), truncToInt(y)}, 0);
        list.at(index)->label = std::to_string(i + 1);
    }
    changed(HintDimensionList);
    return true;
}

// A cancelled dialog returns false without importing.
bool ZBasicDoc::OnImportDimensions() {
    auto chosen = prompts().chooseOpenFile(
        "Import Dimensions", "Text files (*.txt)|*.txt|All files (*.*)|*.*||", documentFolder());
    return chosen && importDimensions(*chosen);
}

// Setting a grid always turns it on. All values are persisted, and the metafile is reloaded
// because the style or the user file may have changed.
void ZBasicDoc::setGrid(int style, int units, double spacing, int32_t colour, const std::string& userFile) {
    gridStyle = style;
    gridUnits = units;
    gridSpacing = spacing;
    gridColour = colour;
    userGridFile = userFile;
    gridShow = 1;
    settings().setInt("grid", "gridstyle", gridStyle);
    settings().setInt("grid", "gridunits", gridUnits);
    settings().setInt("grid", "grid colour", gridColour);
    settings().setDouble("grid", "grid spacing", gridSpacing);
    settings().setString("grid", "userfielname", userGridFile);
    reloadGridMetafile();
    changed();
}

void ZBasicDoc::toggleGridShow() {
    gridShow = gridShow ? 0 : 1;
    settings().setInt("grid", "gridshow", gridShow);
    // The record keeps whether the grid shows.
    changed();
}

// The metafile is reset first, so styles other than Chalkley and a named user file draw no
// metafile.
void ZBasicDoc::reloadGridMetafile() {
    gridMetafile = GridMetafile();
    if (gridStyle == GridChalkley)
        gridMetafile.load(appPaths().appDir + "chalkley.wmf");
    else if (gridStyle == GridUser && !userGridFile.empty())
        gridMetafile.load(userGridFile);
}

// The number wraps: -1 becomes 9 and 10 becomes 0, so stepping through palettes cycles 0 to 9. The
// number is kept even when there is no image.
void ZBasicDoc::SetPalette(int number) {
    if (number < 0) number = 9;
    if (number > 9) number = 0;
    if (image) image->setPalette(number);
    palette = number;
    changed();
}

void ZBasicDoc::toggleZeroAsBlack() {
    zeroAsBlack = !zeroAsBlack;
    if (image) image->setBlackZero(zeroAsBlack);
    changed();
}

// Subtracts another picture byte by byte, stopping at zero: 100 - 130 gives 0. The undo copy is
// taken only after the other picture has loaded, so a failed load leaves undo as it was.
bool ZBasicDoc::subtractImage(const std::string& path) {
    if (!image) return false;
    CZRimage scratch;
    if (!scratch.load(path)) {
        if (!quiet) prompts().message(ImageDocText::CouldNotLoadImage, UserPrompts::Icon::Exclamation);
        return false;
    }
    // The other picture in this image's layout (zero where it does not reach).
    CZRimage aligned;
    // The aligned copy has this image's width, height and depth, so both rows have the same
    // rowBytes.
    aligned.resizedata(image->width, image->height, image->bytesPerPixel);
    aligned.colourSet = image->colourSet;
    aligned.copyPixels(scratch);
    copyToUndo();
    for (int y = 0; y < image->height; ++y) {
        uint8_t* d = image->row(y);
        const uint8_t* s = aligned.row(y);
        for (int i = 0; i < image->rowBytes; ++i) d[i] = uint8_t(std::max(0, d[i] - s[i]));
    }
    history += " subracted" + path + "\r\n";
    pixelsChanged();
    return true;
}

// Asks for a file only when there is an image to subtract from; cancelling returns false.
bool ZBasicDoc::OnSubtractImage() {
    if (!image) return false;
    auto chosen = prompts().chooseOpenFile("Subtract image", ImageDocText::ImageFilter, documentFolder());
    return chosen && subtractImage(*chosen);
}
