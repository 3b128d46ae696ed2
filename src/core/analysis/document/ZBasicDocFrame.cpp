// The frame every pixel-changing command runs in, and undo.

#include "core/analysis/document/ZBasicDoc.h"

#include "core/image/CZRchildimage.h"

#include <cstdio>

// Always ends the text with CRLF; the ROI coordinates are added before it only when there is an
// ROI.
void ZBasicDoc::AppendRoiNote(std::string& text) const {
    if (hasRoi()) {
        char note[96];
        std::snprintf(note, sizeof note, ImageDocText::RoiNote, roi.left, roi.top, roi.right, roi.bottom);
        text += note;
    }
    text += "\r\n";
}

// Does nothing until an undo buffer exists.
void ZBasicDoc::copyToUndo() {
    if (image && undoImage) undoImage->copyFrom(*image);
}

void ZBasicDoc::pixelsChanged() {
    imageChanged = 1;
    changed();
}

// Without an ROI the operation sees the whole image. Otherwise it works on a child image over the
// part of the ROI on the picture, and does nothing if that part is empty.
void ZBasicDoc::forRegion(const std::function<void(CZRimage&)>& operation) {
    if (!image) return;
    if (!hasRoi()) {
        operation(*image);
        return;
    }
    // Only the part of the ROI on the picture has pixels to work on.
    const ImageRect r = frameRect(clippedRoi());
    std::unique_ptr<CZRchildimage> region = image->childOf(r.left, r.top, r.right, r.bottom);
    if (region && region->width > 0 && region->height > 0) operation(*region);
}

// Saves the undo state before the change, runs the operation on the ROI or the whole image, and
// logs the text with the ROI note.
bool ZBasicDoc::runImageCommand(const std::string& historyText,
                                const std::function<void(CZRimage&)>& operation) {
    if (!image) return false;
    copyToUndo();
    forRegion(operation);
    std::string line = historyText;
    AppendRoiNote(line);
    history += line;
    pixelsChanged();
    return true;
}

// Works on the whole image; the history line is used as given, so callers add their own ROI note
// and line end.
bool ZBasicDoc::runWholeImageCommand(const std::string& historyLine,
                                     const std::function<void(CZRimage&)>& operation) {
    if (!image) return false;
    copyToUndo();
    operation(*image);
    history += historyLine;
    pixelsChanged();
    return true;
}

// Undo swaps the current and stored pictures, so a second undo restores the change.
bool ZBasicDoc::Undo() {
    // Without a stored state the swap would throw the picture away.
    if (!image || !undoImage || !undoImage->data) return false;
    CZRimage swap;
    swap.copyFrom(*image);
    image->copyFrom(*undoImage);
    undoImage->copyFrom(swap);
    history += "undo\r\n";
    pixelsChanged();
    return true;
}
