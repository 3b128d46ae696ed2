#pragma once
// ZBasicDoc: the document of a still image (".cs1"). The file holds the
// document record; the pixels live in a separate picture file (".bmp", ".tif"
// or ".zrg") named in the record, relative to the document's folder when it
// lies there.
//
// Ownership: the document owns its image, the undo image, the nine dimension
// lists and the grid picture. Video and live documents derive from it.
//
// Every command is an operation with parameters; where the user must choose
// (a file, "ROI or whole image"), the On... commands ask through prompts(), so
// everything runs without a window.
//
// Coordinates (ROI, target, origin, dimensions) are image pixels counted from
// the image's top-left corner, y in frame lines.

#include "core/analysis/document/GridMetafile.h"
#include "core/analysis/document/MagTable.h"
#include "core/analysis/filters/FilterCommands.h"
#include "core/db/CdbDocument.h"
#include "core/dimensions/CDimList.h"
#include "core/dimensions/CapillaryWidth.h"
#include "core/image/CZRimage.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

// Whether a rectangle is empty (right <= left or bottom <= top).
inline bool isEmptyRect(const ArchiveRect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Texts of the string table, by number.
namespace ImageDocText {
inline constexpr const char* CannotFindImage =
    "Cannot find image file %s.\nPlease specify new location."; // 11014
inline constexpr const char* ImageFilter = "All images|*.zrg;*.tif;*.bmp|ZR images (*.zrg)|*.zrg|TIFF "
                                           "(*.tif)|*.tif|Windows (*.bmp)|*.bmp||"; // 11037
inline constexpr const char* CouldNotLoadImage = "Could not load image";            // 11005
inline constexpr const char* ErrorSavingImage = "Error saving image.";              // 11006
inline constexpr const char* CopyOf = " Copy of %s ";                               // 11025
inline constexpr const char* RemoveDust = "Remove Dust";                            // 11100
inline constexpr const char* RoiNote = " ROI (%i,%i)-(%i,%i).";                     // 11102
inline constexpr const char* RoiOrWholeTitle = "ROI or whole image";
inline constexpr const char* RoiOrWhole =
    "There is an active ROI.  Perform operation on whole image or just ROI.";
inline constexpr const char* RoiButton = "&Region of interest"; // choice 0
inline constexpr const char* WholeButton = "&Whole image";      // choice 1
inline constexpr const char* GridFilter = "Windows Meta files (*.wmf)|*.wmf||";
inline constexpr const char* DustMaskFilter = "Dustmask (*.dm)|*.dm||";
} // namespace ImageDocText

class ZBasicDoc : public CdbDocument {
public:
    static constexpr int32_t RecordVersion = 11;
    static constexpr int ListCount = 9;
    enum List {
        UserList = 0,
        AmberList,
        FcdList,
        NailfoldList,
        NNList,
        VoronoiList,
        KroghList,
        AmcList,
        DustmaskList
    };
    enum GridStyle { GridLines = 0, GridPoints = 1, GridChalkley = 2, GridUser = 3 };
    enum class Region { Roi, Whole, Cancel };
    // The update hint of a change to the current dimension list: the views
    // refresh the dimension list window.
    static constexpr long HintDimensionList = 1;

    ZBasicDoc();
    ~ZBasicDoc() override;

    // --- the record ---
    ArchivePoint target;
    int32_t showTarget = 1;
    double xScale = 1.0;
    double yScale = 1.0;
    std::string magName = "default";
    int32_t magDate = 0;
    int32_t calibrated = 0;
    std::string userUnits = "um";
    ArchivePoint origin;
    ArchiveRect roi;
    ArchiveRect roundRoi; // not empty: the ROI is the ellipse inscribed in it
    int32_t captureTime = 0;
    std::string history;
    std::array<CDimList, ListCount> lists;
    int32_t currentList = 0;
    std::unique_ptr<CZRimage> image;
    std::string imageFileName;
    int32_t imageChanged = 0;
    int32_t gridStyle = GridLines;
    int32_t gridUnits = 0; // 0 pixels, 1 user units
    int32_t gridShow = 0;
    double gridSpacing = 100.0;
    int32_t gridColour = 0x808080;
    GridMetafile gridMetafile;
    std::string userGridFile;
    int32_t saveWholeImage = 0;
    int32_t trimmedOnSave = 0;
    int32_t palette = 0;
    bool zeroAsBlack = true;
    std::unique_ptr<CZRimage> undoImage;
    int32_t imagePosX = 0, imagePosY = 0;
    int32_t recordVersionRead = RecordVersion; // the version of the record last read

    // --- framework operations ---
    void Serialize(Archive& ar) override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    void DeleteContents() override;
    std::string defaultExtension() const override { return ".cs1"; }
    std::string saveDialogTitle() const override { return "Save image"; }
    std::string saveFilter() const override { return "Images (*.cs1)|*.cs1||"; }

    // Origin, ROI and list state reset, then every key of the settings store this document reads.
    void loadSettings();

    CZRimage* GetImage() const { return image.get(); }
    bool hasRoi() const { return !isEmptyRect(roi); }
    // The image's own rectangle (0, 0, width, frame height); empty without an image.
    ArchiveRect imageBounds() const;
    // `rect` normalised and clipped to the image (empty when it misses it); only normalised without an image.
    ArchiveRect clippedToImage(const ArchiveRect& rect) const;
    // The part of the ROI that lies on the image; empty without an ROI.
    ArchiveRect clippedRoi() const { return hasRoi() ? clippedToImage(roi) : ArchiveRect{}; }
    // The clipped ROI, or the whole image without one.
    ArchiveRect workRegion() const { return hasRoi() ? clippedRoi() : imageBounds(); }
    // Keeps the ROI on the image (an ROI off the image altogether becomes none).
    void clipRoiToImage();
    bool roiIsRound() const { return !isEmptyRect(roundRoi); }
    CDimList& currentDimList() { return lists[size_t(currentList)]; }

    // --- pixels ---
    // Empty `rect`: the whole file. A rectangle needs a ".zrg" file. Nonzero on success.
    int LoadImageFile(const std::string& name, const ArchiveRect& rect = {});
    int SaveImageFile(const std::string& name, const ArchiveRect& rect = {});
    // The folder of the document, ending with '/', or empty.
    std::string documentFolder() const;
    // The full path of the image file, or empty when it cannot be found.
    std::string resolveImageFile(const std::string& name) const;
    // `path` relative to the document's folder when it lies there, else as it is.
    std::string nameForRecord(const std::string& path) const;

    // --- the command frame of every pixel-changing operation ---
    // Undo copy, `operation` on the ROI (as a child image) or the whole image,
    // history text with the ROI note and "\r\n", image changed, modified, views.
    // False (nothing done) without an image.
    bool runImageCommand(const std::string& historyText, const std::function<void(CZRimage&)>& operation);
    // The same for operations on the whole image whatever the ROI; `historyLine` is appended as it is.
    bool runWholeImageCommand(const std::string& historyLine,
                              const std::function<void(CZRimage&)>& operation);
    // What every pixel change ends with: the picture is saved with the
    // document, the document is modified and its views redraw.
    void pixelsChanged();
    // `operation` on the ROI as a child image, or on the whole image when there is no ROI.
    void forRegion(const std::function<void(CZRimage&)>& operation);
    // The scales measurements use: the calibration, or one unit per pixel when uncalibrated.
    struct Scales {
        double x = 1, y = 1;
    };
    Scales scalesInUse() const { return calibrated ? Scales{xScale, yScale} : Scales{}; }
    // Appends the ROI note (when there is an ROI) and "\r\n".
    void AppendRoiNote(std::string& text) const;
    void copyToUndo();
    // Swaps image and undo image; a second call restores. False when there is nothing to undo.
    bool Undo();
    bool Redo() { return Undo(); }

    // --- filters ---
    // Runs one filter in the frame above with the given parameters. Bin also
    // doubles the scales and halves every dimension; Convert to grey rebuilds
    // the palette. False without an image or when the filter does not apply.
    bool runFilter(FilterCommand command, const FilterParameters& parameters);
    // The menu command: parameters from the settings store, window sizes and
    // sigma asked through prompts() unless `batch`; what the dialog stores on
    // OK is stored. False when cancelled or not applicable.
    bool OnFilterCommand(int commandId, bool batch = false);

    // --- calibration and units ---
    void SetMagnification(double x, double y, const std::string& name, int32_t date, bool makeDefault,
                          bool addToTable);
    void SetUnits(bool calibrated, const std::string& units);
    std::string GetUnitName() const;
    // The two lengths the calibration uses, from the current list's first dimensions, with the given scales.
    std::pair<double, double> calibrationLengths(double sx, double sy) const;
    // Sets the scales from the true lengths of those dimensions; adds a table entry.
    void calibrate(double trueX, double trueY, const std::string& name, bool makeDefault);

    // --- target, origin, ROI, lists ---
    void SetTarget(ArchivePoint point);
    void toggleShowTarget();
    void setRoi(const ArchiveRect& rect, bool round = false);
    // Round ROI on or off; switching it on makes the ROI the centred square of
    // its shorter side.
    void toggleRoundRoi();
    void OffsetAll(int dx, int dy);
    void SetCurrentListWidth(int width);
    void clearCurrentList();
    // Removes the current dimension of the current list. False when there is none.
    bool deleteCurrentDim();
    // The next list becomes current (after the last, the user's list). The
    // Dustmask list hides again when it is left.
    void switchList();
    // Hides or shows the current list.
    void toggleHideCurrentList();
    // Keeps of the current list only what lies inside the ROI. False without an ROI.
    bool trimToRoi();
    // An integer n, then n pairs "x y" as point marks labelled 1..n. False when the file cannot be read.
    bool importDimensions(const std::string& path);

    // --- grid ---
    void setGrid(int style, int units, double spacing, int32_t colour, const std::string& userFile);
    void toggleGridShow();
    void reloadGridMetafile();

    // --- display ---
    void SetPalette(int number);
    void toggleZeroAsBlack();

    // --- copies and whole-image commands ---
    void CopyFromDocument(ZBasicDoc& source);
    // A new document holding a copy of this one (record and pixels), titled "<title>-copy".
    std::unique_ptr<ZBasicDoc> duplicate();
    // Subtracts the picture file from the image, clamped at 0. False when it cannot be read.
    bool subtractImage(const std::string& path);
    bool exportImage(const std::string& path, bool roiOnly);
    // Another program's load request: this document becomes the ".cs1" file
    // at `path`, or a new document holding the picture file at `path`. False
    // (and an empty document) when it cannot be read.
    bool loadRequested(const std::string& path);
    bool importImage(const std::string& path, bool roiOnly);

    // --- dust mask ---
    static bool dustMaskFilterOn();
    std::string dustMaskPath() const;
    // Reads the ".dm" file into the Dustmask list when that list is empty.
    void readDustMask();
    // Fills every dust mark of the Dustmask list from its border (no undo, no history).
    void fillDustMarks();
    // The same as an undoable command with its history line.
    void ApplyDustMask();
    void setDustMaskFilter(bool on);
    void toggleDustMaskFilter() { setDustMaskFilter(!dustMaskFilterOn()); }
    bool loadDustMask(const std::string& path);
    bool saveDustMask(const std::string& path);
    // Fills the ROI from its border. False without an ROI.
    bool removeSingleDustMark();
    void editDustMask();

    // --- operations behind the window's dialogs and clipboard (ZBasicDocEdits.cpp) ---
    // Replaces the image with a pasted picture, undoably, with "pasted" in the
    // history. False (nothing changed) for a picture without pixels.
    bool pasteImage(std::unique_ptr<CZRimage> picture);
    // The processing history with plain line ends, for editing, and the Notes
    // dialog's result: the edited history and image file name.
    std::string historyForEditing() const;
    void setNotes(const std::string& editedHistory, const std::string& imageFile);
    // Line width of the current dimension and the list's default. False without
    // a current dimension or outside 1..399.
    bool setCurrentDimWidth(int width);
    // Rotates the selected dimensions clockwise about the current one and keeps
    // the angle for next time. False without a current dimension.
    bool rotateSelectedDims(double degrees);
    static double storedRotationAngle();
    // The capillary width along the current line with the stored method and the
    // document's scales; width -1 when none was found or there is no line.
    CapillaryWidth measureCurrentDimWidth() const;
    // "12.3 um": a width as the result dialog and the label show it.
    std::string capillaryWidthText(double width) const;
    // Labels the current line "w=<width> <unit>". False without a current dimension.
    bool acceptCapillaryWidth(double width);

    // --- commands that ask ---
    // "ROI or whole image" when an ROI exists; Whole when there is none.
    Region askRoiOrWhole(Region batchAnswer);
    bool OnFileExport();
    bool OnFileImport();
    bool OnSubtractImage();
    bool OnImportDimensions();
    bool OnLoadDustMask();
    bool OnSaveDustMask();

    // The document's commands (ZBasicDocCommandMap.cpp), then Save and Save As.
    bool OnCommand(int commandId) override;
    bool commandState(int commandId, bool& enabled, bool& checked) override;
    // Whether the menu item shows a check mark.
    bool IsCommandChecked(int commandId) {
        bool enabled = false, checked = false;
        return commandState(commandId, enabled, checked) && checked;
    }

    // The frame rectangle of the image for a rectangle in document coordinates.
    ImageRect frameRect(const ArchiveRect& rect) const;

protected:
    void serializeRecord(Archive& ar);
    // Reads width and colour of every list from the settings store.
    void loadListSettings();

private:
    std::string imageFilePath_; // where the pixels were last read from or written to
};
