// Document operations behind the image window's dialogs and clipboard: the
// window collects the values, the document does the work.

#include "core/analysis/document/ZBasicDoc.h"
#include "core/dimensions/CapillaryWidth.h"
#include "core/settings/SettingsStore.h"

#include <cstdio>

namespace {
// The degrees-to-radians factor used when rotating dimensions.
constexpr double DegreesToRadians = 0.017453292519444445;

// The search resumes after the inserted text, so turning "\n" into "\r\n" does not match the
// newline it has just written.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
} // namespace

// Rejects a picture without data or size. The new picture takes the document's palette and
// zero-as-black setting, and the old picture goes to undo. An undo buffer is created if there was
// none, so later commands can save to it.
bool ZBasicDoc::pasteImage(std::unique_ptr<CZRimage> picture) {
    if (!picture || !picture->data || picture->width <= 0 || picture->height <= 0) return false;
    picture->palette = palette;
    picture->setBlackZero(zeroAsBlack);
    if (image) copyToUndo();
    image = std::move(picture);
    if (!undoImage) undoImage = std::make_unique<CZRimage>();
    history += "pasted\r\n";
    pixelsChanged();
    return true;
}

// The history is kept with CRLF line ends and edited with plain newlines.
std::string ZBasicDoc::historyForEditing() const {
    return replaceAll(history, "\r\n", "\n");
}

// A new image file name marks the image as changed so it gets saved.
void ZBasicDoc::setNotes(const std::string& editedHistory, const std::string& imageFile) {
    history = replaceAll(editedHistory, "\n", "\r\n");
    if (imageFile != imageFileName) {
        imageFileName = imageFile;
        imageChanged = 1;
    }
    changed();
}

// Accepts widths from 1 to 399. The width also becomes the current list's width and its stored
// setting.
bool ZBasicDoc::setCurrentDimWidth(int width) {
    CDim* dim = currentDimList().currentDim();
    if (!dim || width < 1 || width > 399) return false;
    dim->width = width;
    dim->Recalc();
    SetCurrentListWidth(width);
    changed();
    return true;
}

double ZBasicDoc::storedRotationAngle() {
    return settings().getDouble("settings", "angle", 90.0);
}

// The angle is remembered, so storedRotationAngle offers it next time.
bool ZBasicDoc::rotateSelectedDims(double degrees) {
    CDimList& list = currentDimList();
    if (!list.currentDim()) return false;
    list.RotateSelectedAbout(list.current, degrees * DegreesToRadians);
    settings().setDouble("settings", "angle", degrees);
    changed();
    return true;
}

// Needs an image and a current dimension with at least two points. Uncalibrated images are
// measured at scale 1, in pixels.
CapillaryWidth ZBasicDoc::measureCurrentDimWidth() const {
    const CDim* dim = const_cast<ZBasicDoc*>(this)->currentDimList().currentDim();
    if (!dim || !image || dim->count() < 2) return {};
    const bool cal = calibrated != 0;
    return measureCapillaryWidth(*dim, imagePixels(*image), cal ? xScale : 1.0, cal ? yScale : 1.0,
                                 readCapillaryWidthSettings());
}

// One decimal and the unit name, for example "12.3 pixel".
std::string ZBasicDoc::capillaryWidthText(double width) const {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ", width);
    return text + GetUnitName();
}

bool ZBasicDoc::acceptCapillaryWidth(double width) {
    CDim* dim = currentDimList().currentDim();
    if (!dim) return false;
    // Shown with the line and in the list, unless the line has a label of its own.
    noteAcceptedWidth(*dim, capillaryWidthText(width));
    changed();
    return true;
}
