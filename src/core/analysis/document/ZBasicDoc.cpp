// Image document: life cycle, opening and saving, and the picture file behind it.

#include "core/analysis/document/ZBasicDoc.h"

#include "core/dimensions/ZDimDoc.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
// Replaces only the first "%s" in `format` with `value`, and returns a format without one
// unchanged; for example CopyOf with the title "a.cs1" gives " Copy of a.cs1 ".
std::string formatText(const char* format, const std::string& value) {
    std::string out = format;
    size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, value);
    return out;
}
} // namespace

// Only the undo image is made here; `image` stays null until a picture is loaded, and many methods
// test for that.
ZBasicDoc::ZBasicDoc() : undoImage(std::make_unique<CZRimage>()) {}

ZBasicDoc::~ZBasicDoc() {
    // The dimension list window must not keep showing the rows of a closed image.
    if (ZDimDoc* table = ZDimDoc::instance())
        for (const CDimList& list : lists) table->forgetList(&list);
}

bool ZBasicDoc::OnNewDocument() {
    if (!CdbDocument::OnNewDocument()) return false;
    loadSettings();
    return true;
}

// Clears the pixels, the picture file state, the history and the grid picture, but not the record
// fields such as ROI, scales or lists. With imageFilePath_ emptied, the next save writes the
// picture even when it is unchanged.
void ZBasicDoc::DeleteContents() {
    image.reset();
    imageFileName.clear();
    imageFilePath_.clear();
    imageChanged = 0;
    captureTime = 0;
    history.clear();
    gridMetafile = GridMetafile();
}

// Only '/' counts as a separator: "/data/a.cs1" gives "/data/", and a bare "a.cs1" gives an empty
// string.
std::string ZBasicDoc::documentFolder() const {
    const std::string& path = GetPathName();
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Tries the name as given, with a relative name taken against the document's folder. Then it tries
// only its last component beside the document, or in the current folder when there is no document
// folder. For example "C:\scans\b.bmp" with the document in "/data/" is tried as "/data/b.bmp".
// Filesystem errors land in `ec` and count as not found.
std::string ZBasicDoc::resolveImageFile(const std::string& name) const {
    if (name.empty()) return {};
    std::error_code ec;
    const fs::path given(name);
    const std::string folder = documentFolder();
    // A relative name is relative to the document's folder, never to wherever
    // the program happens to run.
    const fs::path asGiven = given.is_absolute() || folder.empty() ? given : fs::path(folder) / given;
    if (fs::is_regular_file(asGiven, ec)) return asGiven.string();
    // Windows names keep their folders behind backslashes.
    std::string base = name.substr(name.find_last_of("/\\") + 1);
    const fs::path beside = fs::path(folder.empty() ? "." : folder) / base;
    if (!base.empty() && fs::is_regular_file(beside, ec)) return beside.string();
    return {};
}

// Only files directly in the document's folder are shortened: with folder "/data/", "/data/a.bmp"
// becomes "a.bmp", while "/data/sub/a.bmp" and "/data/" itself keep the full path. Either form is
// found again by resolveImageFile.
std::string ZBasicDoc::nameForRecord(const std::string& path) const {
    const std::string folder = documentFolder();
    if (!folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
        path.find('/', folder.size()) == std::string::npos)
        return path.substr(folder.size());
    return path;
}

bool ZBasicDoc::OnOpenDocument(const std::string& path) {
    logPrintf("opendoc:%s\n", path.c_str());
    loadSettings();
    if (!CdbDocument::OnOpenDocument(path)) return false;
    // A record that names no picture opens as it is, without pixels.
    if (imageFileName.empty()) return true;

    std::string imagePath = resolveImageFile(imageFileName);
    if (imagePath.empty()) {
        // In quiet mode nothing is asked: the open fails and the document is emptied.
        if (quiet) {
            DeleteContents();
            return false;
        }
        prompts().message(formatText(ImageDocText::CannotFindImage, imageFileName),
                          UserPrompts::Icon::Exclamation);
        auto chosen = prompts().chooseOpenFile("Open", ImageDocText::ImageFilter, documentFolder());
        if (!chosen || chosen->empty()) {
            DeleteContents();
            return false;
        }
        imagePath = *chosen;
        // The relinked name is recorded and the document marked modified, so the next save stores
        // the new location.
        imageFileName = nameForRecord(imagePath);
        SetModifiedFlag(true);
    }
    const bool modified = IsModified();
    // The open succeeds even if the picture does not load; LoadImageFile reports that itself
    // unless quiet.
    LoadImageFile(imagePath);
    // Loading tells nothing new about the record; only a relinked name does.
    SetModifiedFlag(modified);
    return true;
}

// With a non-empty `rect`, an existing image is required and only that frame rectangle is read
// into it, so imageChanged stays 1 and the document becomes modified. With an empty `rect`, the
// whole file replaces the image, and imageChanged 0 with imageFilePath_ record that the pixels
// match this file. After success, the palette, zero-as-black, the dust mask, the origin and the
// ROI clipping are applied again, because they belong to the document and not to the image.
int ZBasicDoc::LoadImageFile(const std::string& name, const ArchiveRect& rect) {
    // Set first, so it stays 1 unless a whole-file load succeeds.
    imageChanged = 1;
    logPrintf("loadimage:%s\n", name.c_str());
    bool ok = false;
    if (!isEmptyRect(rect)) {
        logPrintf("ROI\n");
        ImageRect r = frameRect(rect);
        ok = image && image->load(name, r.left, r.top, r.width(), r.height());
        if (ok) SetModifiedFlag(true);
    } else {
        if (!image) image = std::make_unique<CZRimage>();
        ok = image->load(name);
        if (ok) {
            imageChanged = 0;
            imageFilePath_ = name;
        }
    }
    if (!ok) {
        if (!quiet) prompts().message(ImageDocText::CouldNotLoadImage, UserPrompts::Icon::Exclamation);
        return 0;
    }
    image->setPalette(palette);
    image->setBlackZero(zeroAsBlack);
    // The dust mask filter is a static switch; while it is on, every loaded picture gets its dust
    // marks filled.
    if (dustMaskFilterOn()) {
        readDustMask();
        fillDustMarks();
    }
    image->xOrigin = imagePosX;
    image->setYOrigin(imagePosY);
    // A stored or earlier ROI may be larger than this picture.
    clipRoiToImage();
    return 1;
}

// An empty `rect` writes the whole image; otherwise the rectangle is first moved into frame
// coordinates by frameRect. imageChanged and imageFilePath_ are left for callers to update.
int ZBasicDoc::SaveImageFile(const std::string& name, const ArchiveRect& rect) {
    if (!image) return 0;
    logPrintf("saveimage:%s\n", name.c_str());
    bool ok = false;
    if (isEmptyRect(rect)) {
        ok = image->save(name);
    } else {
        ImageRect r = frameRect(rect);
        ok = image->save(name, r.left, r.top, r.width(), r.height());
    }
    if (!ok && !quiet) prompts().message(ImageDocText::ErrorSavingImage, UserPrompts::Icon::Exclamation);
    return ok ? 1 : 0;
}

// Adds the image's x origin and frame y origin, then normalises: (10,20)-(50,60) with xOrigin 5
// and frame y origin 8 gives (15,28)-(55,68). Without an image there is no shift.
ImageRect ZBasicDoc::frameRect(const ArchiveRect& rect) const {
    if (isEmptyRect(rect)) return {};
    const int dx = image ? image->xOrigin : 0;
    const int dy = image ? image->frameYOrigin() : 0;
    return ImageRect{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy}.normalized();
}

// `batchAnswer` only picks the default button: Roi selects button 0, anything else button 1. A
// dismissed question gives Cancel.
ZBasicDoc::Region ZBasicDoc::askRoiOrWhole(Region batchAnswer) {
    if (!hasRoi()) return Region::Whole;
    using namespace ImageDocText;
    const auto choice = prompts().choose(RoiOrWholeTitle, RoiOrWhole, {RoiButton, WholeButton},
                                         batchAnswer == Region::Roi ? 0 : 1);
    if (!choice) return Region::Cancel;
    return *choice == 0 ? Region::Roi : Region::Whole;
}

// The picture path is the document path with its extension replaced by the "imagetype" setting
// (default ".bmp"), or ".zrg" for Bayer images. For example "/data/a.cs1" gives "/data/a.bmp". A
// dot counts only after the last '/', so "/data.v2/a" gives "/data.v2/a.bmp".
bool ZBasicDoc::OnSaveDocument(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    std::string stem =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
    std::string extension = settings().getString("settings", "imagetype", ".bmp");
    if (image && image->colourSet == ColourSet::Bayer) extension = ".zrg";
    const std::string imagePath = stem + extension;
    logPrintf("basicdoc saving %s as %s\n", path.c_str(), imagePath.c_str());

    // The record names the picture relative to the folder it is written into.
    const std::string previousPath = GetPathName();
    // Set before writing so nameForRecord works against the new folder; the old path comes back on
    // cancel and on a failed save.
    SetPathName(path);
    bool saved = false;
    // Stays set only while the base class writes the record, and is cleared again right after.
    trimmedOnSave = 0;
    // Only the part of the ROI on the picture is written, and everything moves by its corner.
    const ArchiveRect trim = clippedRoi();
    // A picture that has no file yet is written even when unchanged, or it would be lost.
    if (image && (imageChanged || hasRoi() || imageFilePath_.empty())) {
        bool roiOnly = false;
        if (hasRoi()) {
            // The saveWholeImage setting wins; quiet mode writes only the ROI without asking.
            if (saveWholeImage) {
                roiOnly = false;
            } else if (quiet) {
                roiOnly = true;
            } else {
                Region region = askRoiOrWhole(Region::Roi);
                if (region == Region::Cancel) {
                    SetPathName(previousPath);
                    return false;
                }
                roiOnly = region == Region::Roi;
            }
        }
        // An ROI lying wholly off the picture clips to empty, so the whole image is written.
        if (isEmptyRect(trim)) roiOnly = false;
        if (SaveImageFile(imagePath, roiOnly ? trim : ArchiveRect{})) {
            saved = true;
            imageChanged = 0;
            imageFilePath_ = imagePath;
            imageFileName = nameForRecord(imagePath);
            trimmedOnSave = roiOnly ? 1 : 0;
        }
    }
    // When nothing was written, the existing picture's name is still recorded relative to the new
    // folder.
    if (!saved && !imageFilePath_.empty()) imageFileName = nameForRecord(imageFilePath_);

    // For example, trim (10,20)-(110,220) makes that the ROI and calls OffsetAll(-10, -20). If
    // copying the pixels fails, the old image is kept but its origin is still reset to zero.
    if (trimmedOnSave) {
        // The document now describes the trimmed picture: positions move with
        // it, and the pixels in memory become those written.
        roi = trim;
        OffsetAll(-trim.left, -trim.top);
        auto trimmed = std::make_unique<CZRimage>();
        ImageRect r = frameRect(trim);
        if (trimmed->copyRectFrom(*image, r.left, r.top, r.right, r.bottom)) image = std::move(trimmed);
        image->xOrigin = 0;
        image->setYOrigin(0);
    }
    const bool ok = CdbDocument::OnSaveDocument(path);
    trimmedOnSave = 0;
    // The path is restored only on failure, and only when it changed.
    if (!ok && previousPath != path) SetPathName(previousPath);
    return ok;
}

// The ROI is clipped first, so the rectangle written lies on the image; an empty result writes the
// whole image.
bool ZBasicDoc::exportImage(const std::string& path, bool roiOnly) {
    return SaveImageFile(path, roiOnly ? clippedRoi() : ArchiveRect{}) != 0;
}

// The extension is compared in lower case, so "A.CS1" opens as a record; any other file becomes a
// new document holding that picture.
bool ZBasicDoc::loadRequested(const std::string& path) {
    const fs::path file(path);
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    bool ok = false;
    if (extension == defaultExtension()) {
        ok = OnOpenDocument(path);
        if (ok) SetPathName(path);
    } else {
        OnNewDocument();
        for (CDimList& list : lists) list.RemoveAll();
        ok = LoadImageFile(path) != 0;
        // The picture is not this document's own file yet.
        if (ok) imageChanged = 1;
        // For example "scan.tif" gives the title "scan".
        SetTitle(file.stem().string());
    }
    if (!ok) {
        DeleteContents();
        for (CDimList& list : lists) list.RemoveAll();
    }
    // In both cases the freshly loaded document starts unmodified.
    SetModifiedFlag(false);
    UpdateAllViews(nullptr);
    return ok;
}

bool ZBasicDoc::OnFileExport() {
    if (!image) return false;
    Region region = askRoiOrWhole(Region::Whole);
    if (region == Region::Cancel) return false;
    std::string filter = ImageDocText::ImageFilter;
    auto chosen = prompts().chooseSaveFile("Export", filter, documentFolder() + "export.bmp");
    if (!chosen) return false;
    std::string path = *chosen;
    // ".bmp" is added only when the last path component has no dot: "out" becomes "out.bmp", and
    // "out.tif" stays as it is.
    if (path.find('.', path.find_last_of('/') + 1) == std::string::npos) path += ".bmp";
    return exportImage(path, region == Region::Roi);
}

// captureTime takes the current time even if the load then fails. With `roiOnly`, the file's
// pixels fill only the unclipped ROI of the existing image.
bool ZBasicDoc::importImage(const std::string& path, bool roiOnly) {
    captureTime = int32_t(std::time(nullptr));
    const bool ok = LoadImageFile(path, roiOnly ? roi : ArchiveRect{}) != 0;
    if (ok) {
        // The pixels now differ from the document's own picture file.
        imageChanged = 1;
        SetModifiedFlag(true);
    }
    UpdateAllViews(nullptr);
    return ok;
}

bool ZBasicDoc::OnFileImport() {
    Region region = askRoiOrWhole(Region::Whole);
    if (region == Region::Cancel) return false;
    auto chosen = prompts().chooseOpenFile("Import", ImageDocText::ImageFilter, documentFolder());
    if (!chosen) return false;
    return importImage(*chosen, region == Region::Roi);
}

// The record is copied by storing the source into memory and loading the bytes back here; the
// pixels are copied separately. Without a source image, this document keeps its own.
void ZBasicDoc::CopyFromDocument(ZBasicDoc& source) {
    std::vector<uint8_t> bytes;
    // Writing counts a save; the source was not saved.
    const int32_t saves = source.saveCount;
    {
        // The inner scope ends the storing archive before its bytes are read back.
        Archive out(bytes, Archive::Mode::Store);
        source.Serialize(out);
    }
    source.saveCount = saves;
    Archive in(bytes, Archive::Mode::Load);
    Serialize(in);
    if (source.image) {
        if (!image) image = std::make_unique<CZRimage>();
        image->copyFrom(*source.image);
    }
}

// The copy shares the app state and quiet mode and starts as a new document before taking this
// one's record and pixels. Its picture name is cleared and imageChanged set, so its first save
// writes a picture file of its own. For example, the title "scan 1.cs1" becomes "scan-1-copy".
std::unique_ptr<ZBasicDoc> ZBasicDoc::duplicate() {
    auto copy = std::make_unique<ZBasicDoc>();
    copy->setAppState(&state());
    copy->quiet = quiet;
    copy->OnNewDocument();
    copy->CopyFromDocument(*this);
    copy->imageFileName.clear();
    copy->imageChanged = 1;
    copy->SetModifiedFlag(true);
    copy->history += formatText(ImageDocText::CopyOf, GetTitle());
    std::string title = GetTitle();
    const size_t dot = title.find_last_of('.');
    if (dot != std::string::npos) title.erase(dot);
    title += "-copy";
    std::replace(title.begin(), title.end(), ' ', '-');
    copy->SetTitle(title);
    return copy;
}
