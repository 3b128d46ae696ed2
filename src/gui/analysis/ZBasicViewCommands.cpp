// The commands of the image windows: tools, zoom, display, dimensions,
// clipboard, printing and the document's commands with their dialogs.
#include "core/analysis/ImageCommands.h"
#include "core/analysis/capillaries/CapillaryTools.h"
#include "core/analysis/capillaries/FindCapillaries.h"
#include "core/analysis/document/ImageResults.h"
#include "core/analysis/filters/FilterCommands.h"
#include "core/analysis/voronoi/VoronoiCommand.h"
#include "core/dimensions/CapillaryWidth.h"
#include "core/dimensions/DimensionCommands.h"
#include "core/dimensions/ZDimDoc.h"
#include "core/image/DisplayStretch.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/ShellCommands.h"
#include "gui/analysis/ImageDialogs.h"
#include "gui/analysis/ZBasicView.h"
#include "gui/db/CResultView.h"
#include "gui/dimensions/ZDimView.h"
#include "gui/shell/WindowHost.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <cmath>
#include <functional>
#include <map>

namespace {

struct Handler {
    std::function<bool(ZBasicView&)> run;
    std::function<bool(ZBasicView&)> enabled;
    std::function<bool(ZBasicView&)> checked;
};

bool hasImage(ZBasicView& v) {
    return v.document().GetImage() != nullptr;
}
bool hasCurrentDim(ZBasicView& v) {
    return v.document().currentDimList().currentDim() != nullptr;
}
bool greyOnAdjustedPalette(ZBasicView& v) {
    const CZRimage* img = v.document().GetImage();
    return img && img->colourSet == ColourSet::Grey && v.document().palette == 0 && displayAdjustment().on;
}

// Rebuilds every view's colour table after a change of the shared display levels.
bool displayChanged(ZBasicView& v) {
    storeDisplayLevels();
    v.document().UpdateAllViews(nullptr);
    for (QWidget* w : QApplication::allWidgets())
        if (auto* other = qobject_cast<ZBasicView*>(w); other && other != &v)
            other->document().UpdateAllViews(nullptr);
    return true;
}

bool roundRoiToggle(ZBasicDoc& doc) {
    if (doc.roiIsRound()) {
        doc.roundRoi = {};
    } else {
        doc.roundRoi = {0, 0, 1, 1};
        if (doc.hasRoi()) {
            ArchiveRect& r = doc.roi;
            int half = std::min(r.right - r.left, r.bottom - r.top) / 2;
            int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
            r = {cx - half, cy - half, cx + half, cy + half};
        }
    }
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(nullptr);
    return true;
}

bool setLineWidth(ZBasicView& v) {
    ZBasicDoc& doc = v.document();
    CDim* dim = doc.currentDimList().currentDim();
    if (!dim) return false;
    auto text = doc.prompts().askText("Input", "New line width", std::to_string(dim->width));
    if (!text) return false;
    int width = std::atoi(text->c_str());
    if (width < 1 || width > 399) return false;
    dim->width = width;
    dim->Recalc();
    doc.SetCurrentListWidth(width);
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(nullptr);
    v.refreshDimensionList(ZDimDoc::HintRow | doc.currentDimList().current);
    return true;
}

bool rotateSelected(ZBasicView& v) {
    ZBasicDoc& doc = v.document();
    CDimList& list = doc.currentDimList();
    if (!list.currentDim()) return false;
    double angle = settings().getDouble("settings", "angle", 90.0);
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.2f", angle);
    auto text = doc.prompts().askText("Input", "Clockwise rotation (degrees)", shown);
    if (!text) return false;
    angle = std::atof(text->c_str());
    list.RotateSelectedAbout(list.current, angle * 0.017453292519444445);
    settings().setDouble("settings", "angle", angle);
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(nullptr);
    v.refreshDimensionList(0);
    return true;
}

bool deleteCurrent(ZBasicView& v) {
    ZBasicDoc& doc = v.document();
    CDimList& list = doc.currentDimList();
    if (!list.currentDim()) return false;
    list.RemoveAt(list.current);
    list.current = -1;
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(nullptr);
    v.refreshDimensionList(0);
    return true;
}

bool capillaryWidth(ZBasicView& v) {
    ZBasicDoc& doc = v.document();
    CDim* dim = doc.currentDimList().currentDim();
    const CZRimage* img = doc.GetImage();
    if (!dim || !img || dim->count() < 2) return false;
    const bool cal = doc.calibrated != 0;
    ::CapillaryWidth w = measureCapillaryWidth(*dim, imagePixels(*img), cal ? doc.xScale : 1.0,
                                               cal ? doc.yScale : 1.0, readCapillaryWidthSettings());
    if (w.width <= 0) {
        doc.prompts().message("No capillary width found along this line.", UserPrompts::Icon::Information);
        return false;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ", w.width);
    double accepted = runWidthResultDialog(w.width, text + doc.GetUnitName(), &v);
    if (accepted > 0) {
        // The accepted width becomes the line's label, so it shows with the line and in the list.
        dim->label = std::string("w=") + text + doc.GetUnitName();
        doc.SetModifiedFlag(true);
        doc.UpdateAllViews(nullptr);
        v.refreshDimensionList(ZDimDoc::HintRow | doc.currentDimList().current);
    }
    return true;
}

bool copyImage(ZBasicView& v) {
    QImage img = v.displayImage();
    if (img.isNull()) return false;
    QApplication::clipboard()->setImage(img);
    return true;
}

bool pasteImage(ZBasicView& v) {
    QImage pasted = QApplication::clipboard()->image();
    if (pasted.isNull()) return false;
    ZBasicDoc& doc = v.document();
    bool grey = pasted.allGray();
    QImage src = pasted.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
    auto image = std::make_unique<CZRimage>(src.width(), src.height(), 0, FieldMode::Frame,
                                            grey ? ColourSet::Grey : ColourSet::Colour);
    if (!image->data) return false;
    const int bytes = grey ? 1 : 3;
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(image->row(y), src.constScanLine(y), size_t(src.width()) * size_t(bytes));
    image->palette = doc.palette;
    image->setBlackZero(doc.zeroAsBlack);
    if (doc.image) doc.copyToUndo();
    doc.image = std::move(image);
    if (!doc.undoImage) doc.undoImage = std::make_unique<CZRimage>();
    doc.history += "pasted\r\n";
    doc.imageChanged = 1;
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(nullptr);
    return true;
}

bool save(ZBasicView& v, bool askForName) {
    ZBasicDoc& doc = v.document();
    std::string path = doc.GetPathName();
    if (askForName || path.empty()) {
        auto chosen =
            doc.prompts().chooseSaveFile("Save image", "Images (*.cs1)|*.cs1||", doc.proposedSavePath());
        if (!chosen) return false;
        path = *chosen;
        if (path.size() < 4 || path.substr(path.size() - 4) != ".cs1") path += ".cs1";
    }
    if (!doc.OnSaveDocument(path)) return false;
    doc.SetPathName(path);
    doc.SetModifiedFlag(false);
    doc.UpdateAllViews(nullptr);
    return true;
}

// A document made from this one (a copy, a label image) in a window of its own.
bool openDerived(std::unique_ptr<ZBasicDoc> derived) {
    if (!derived) return false;
    auto* view = new ZBasicView(std::move(derived));
    hostWindow(view, QString::fromStdString(view->document().GetTitle()));
    return true;
}

bool duplicate(ZBasicView& v) {
    return openDerived(v.document().duplicate());
}

// Each run appends a row to the one "Voronoi-Results" window, opened on the first run.
bool voronoi(ZBasicView& v) {
    return CResultView::appendToNamedTable(VoronoiResultsTitle, prepareVoronoiResults,
                                           [&v](CResultDoc& table) {
                                               QApplication::setOverrideCursor(Qt::WaitCursor);
                                               const bool done = runVoronoiCommand(v.document(), table);
                                               QApplication::restoreOverrideCursor();
                                               return done;
                                           });
}

bool imageResults(ZBasicView& v) {
    return CResultView::appendToNamedTable(ImageResultsTitle, prepareImageResults, [&v](CResultDoc& table) {
        return appendImageResults(v.document(), table);
    });
}

bool selectTool(ZBasicView& v, int tool) {
    v.tools().selectTool(*v.toolTarget(), tool);
    v.viewport()->update();
    return true;
}

const std::map<int, Handler>& handlers() {
    static const std::map<int, Handler> table = [] {
        std::map<int, Handler> t;
        auto add = [&t](int id, std::function<bool(ZBasicView&)> run,
                        std::function<bool(ZBasicView&)> enabled = {},
                        std::function<bool(ZBasicView&)> checked = {}) {
            t[id] = {std::move(run), std::move(enabled), std::move(checked)};
        };
        const std::pair<int, int> tools[] = {{ImageCmd::Pan, Tool::Pan},
                                             {ImageCmd::RoiTool, Tool::Roi},
                                             {ImageCmd::Origin, Tool::Origin},
                                             {ImageCmd::Crosshair, Tool::Crosshair},
                                             {DimCmd::Counting, Tool::Counting},
                                             {DimCmd::DimensionLines, Tool::DimensionLine},
                                             {DimCmd::Polyline, Tool::Polyline},
                                             {DimCmd::FreehandLines, Tool::FreehandLine},
                                             {DimCmd::Circle, Tool::Circle},
                                             {DimCmd::Polygon, Tool::Polygon},
                                             {DimCmd::FreehandArea, Tool::FreehandArea},
                                             {DimCmd::TraceCapillaries, Tool::Trace}};
        for (auto [id, tool] : tools)
            add(
                id, [tool](ZBasicView& v) { return selectTool(v, tool); }, hasImage,
                [tool](ZBasicView&) { return currentTool() == tool; });
        add(
            ImageCmd::ZoomIn,
            [](ZBasicView& v) {
                ViewZoom z = v.zoom();
                if (!z.zoomIn()) return false;
                v.setZoom(z);
                return true;
            },
            [](ZBasicView& v) { return v.zoom().canZoomIn(); });
        add(
            ImageCmd::ZoomOut,
            [](ZBasicView& v) {
                ViewZoom z = v.zoom();
                if (!z.zoomOut()) return false;
                v.setZoom(z);
                return true;
            },
            [](ZBasicView& v) { return v.zoom().canZoomOut(); });
        add(
            ImageCmd::RoundRoi, [](ZBasicView& v) { return roundRoiToggle(v.document()); }, {},
            [](ZBasicView& v) { return v.document().roiIsRound(); });
        add(DimCmd::DeleteDim, deleteCurrent, hasCurrentDim);
        add(
            ImageCmd::FindCapillaries,
            [](ZBasicView& v) {
                // The wait cursor covers the detection, not the closing message.
                QApplication::setOverrideCursor(Qt::WaitCursor);
                FindCapillariesOutcome outcome;
                bool done = findCapillaries(v.document(), outcome);
                QApplication::restoreOverrideCursor();
                if (done) v.document().prompts().message(v.document().resultText);
                return done;
            },
            hasImage);
        for (int id : {ImageCmd::ThresholdCapillaries, ImageCmd::ThresholdPreprocessCheck,
                       ImageCmd::FindEightRegions, ImageCmd::WalkToMinima})
            add(
                id,
                [id](ZBasicView& v) {
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                    std::unique_ptr<ZBasicDoc> derived = OnCapillaryWindowCommand(v.document(), id);
                    QApplication::restoreOverrideCursor();
                    return openDerived(std::move(derived));
                },
                hasImage);
        for (int id : {ImageCmd::ApexFilter, ImageCmd::MinimaWithinWindow, ImageCmd::MinimaWithinTolerance})
            add(
                id, [id](ZBasicView& v) { return v.document().OnCommand(id); }, hasImage);
        add(ImageCmd::Voronoi, voronoi,
            [](ZBasicView& v) { return hasImage(v) && canRunVoronoi(v.document()); });
        add(
            ImageCmd::EditDustMask,
            [](ZBasicView& v) {
                v.document().editDustMask();
                setCurrentTool(Tool::DustMark);
                return true;
            },
            hasImage, [](ZBasicView&) { return currentTool() == Tool::DustMark; });
        add(DimCmd::CapillaryWidth, capillaryWidth, hasCurrentDim);
        add(DimCmd::CapillaryWidthMethod, [](ZBasicView& v) { return runCapillaryWidthMethodDialog(&v); });
        add(DimCmd::SetLineWidth, setLineWidth, hasCurrentDim);
        add(DimCmd::RotateSelected, rotateSelected, hasCurrentDim);
        add(DimCmd::DimensionList, [](ZBasicView& v) {
            ZDimView::openOrActivate();
            v.refreshDimensionList(ZDimDoc::HintAll);
            return true;
        });
        add(ImageCmd::ImageResults, imageResults, hasImage);
        add(ShellCmd::EditCopy, copyImage, hasImage);
        add(ShellCmd::EditPaste, pasteImage,
            [](ZBasicView&) { return !QApplication::clipboard()->image().isNull(); });
        add(
            ImageCmd::DisplayBrighter,
            [](ZBasicView& v) {
                DisplayAdjustment& a = displayAdjustment();
                if (a.light < 255) ++a.light;
                return displayChanged(v);
            },
            greyOnAdjustedPalette);
        add(
            ImageCmd::DisplayLessBright,
            [](ZBasicView& v) {
                DisplayAdjustment& a = displayAdjustment();
                if (a.light - 1 > a.dark + 10) --a.light;
                return displayChanged(v);
            },
            greyOnAdjustedPalette);
        add(
            ImageCmd::DisplayDarker,
            [](ZBasicView& v) {
                DisplayAdjustment& a = displayAdjustment();
                if (a.dark + 1 < a.light - 10) ++a.dark;
                return displayChanged(v);
            },
            greyOnAdjustedPalette);
        add(
            ImageCmd::DisplayLessDark,
            [](ZBasicView& v) {
                DisplayAdjustment& a = displayAdjustment();
                if (a.dark > 1) --a.dark;
                return displayChanged(v);
            },
            greyOnAdjustedPalette);
        add(
            ImageCmd::AutoAdjustDisplay,
            [](ZBasicView& v) {
                displayAdjustment().on = !displayAdjustment().on;
                return displayChanged(v);
            },
            {}, [](ZBasicView&) { return displayAdjustment().on; });
        add(
            ShellCmd::FilePrint, [](ZBasicView& v) { return v.printToChosenDevice(); }, hasImage);
        add(
            ShellCmd::FilePrintPreview, [](ZBasicView& v) { return v.showPrintPreview(); }, hasImage);

        // The document's commands.
        add(
            ImageCmd::Calibrate, [](ZBasicView& v) { return runCalibrateDialog(v.document(), &v); },
            hasImage);
        add(ImageCmd::Magnification, [](ZBasicView& v) { return runMagnificationDialog(v.document(), &v); });
        add(ImageCmd::Units, [](ZBasicView& v) { return runUnitsDialog(v.document(), &v); });
        add(ImageCmd::GridSettings, [](ZBasicView& v) { return runGridDialog(v.document(), &v); });
        add(
            ImageCmd::GridToggle,
            [](ZBasicView& v) {
                v.document().toggleGridShow();
                return true;
            },
            {}, [](ZBasicView& v) { return v.document().gridShow != 0; });
        add(
            ImageCmd::ShowCrosshair,
            [](ZBasicView& v) {
                v.document().toggleShowTarget();
                return true;
            },
            {}, [](ZBasicView& v) { return v.document().showTarget != 0; });
        add(
            ShellCmd::ExportFile, [](ZBasicView& v) { return v.document().OnFileExport(); }, hasImage);
        add(ImageCmd::ImportImage, [](ZBasicView& v) { return v.document().OnFileImport(); });
        add(DimCmd::ImportDimensions, [](ZBasicView& v) {
            bool ok = v.document().OnImportDimensions();
            v.refreshDimensionList(0);
            return ok;
        });
        add(ImageCmd::Notes, [](ZBasicView& v) { return runNotesDialog(v.document(), &v); });
        add(DimCmd::ClearDimensions, [](ZBasicView& v) {
            v.document().clearCurrentList();
            v.refreshDimensionList(0);
            return true;
        });
        add(ShellCmd::FileSave, [](ZBasicView& v) { return save(v, false); });
        add(ShellCmd::FileSaveAs, [](ZBasicView& v) { return save(v, true); });
        add(
            ImageCmd::Undo, [](ZBasicView& v) { return v.document().Undo(); }, hasImage);
        add(
            ImageCmd::Redo, [](ZBasicView& v) { return v.document().Redo(); }, hasImage);
        add(ImageCmd::Duplicate, duplicate, hasImage);
        add(
            ImageCmd::Subtract, [](ZBasicView& v) { return v.document().OnSubtractImage(); }, hasImage);
        add(ImageCmd::LoadDustMask, [](ZBasicView& v) { return v.document().OnLoadDustMask(); });
        add(ImageCmd::SaveDustMask, [](ZBasicView& v) { return v.document().OnSaveDustMask(); });
        add(
            ImageCmd::DustMaskFilter,
            [](ZBasicView& v) {
                v.document().toggleDustMaskFilter();
                return true;
            },
            {}, [](ZBasicView&) { return ZBasicDoc::dustMaskFilterOn(); });
        add(
            ImageCmd::RemoveDustMark, [](ZBasicView& v) { return v.document().removeSingleDustMark(); },
            [](ZBasicView& v) { return hasImage(v) && v.document().hasRoi(); });
        add(
            DimCmd::TrimToRoi,
            [](ZBasicView& v) {
                bool ok = v.document().trimToRoi();
                v.refreshDimensionList(0);
                return ok;
            },
            [](ZBasicView& v) { return v.document().hasRoi(); });
        for (int i = 0; i < 10; ++i)
            add(
                ImageCmd::PaletteCommands[i],
                [i](ZBasicView& v) {
                    v.document().SetPalette(i);
                    return true;
                },
                {}, [i](ZBasicView& v) { return v.document().palette == i; });
        add(
            ImageCmd::ZeroAsBlack,
            [](ZBasicView& v) {
                v.document().toggleZeroAsBlack();
                return true;
            },
            {}, [](ZBasicView& v) { return v.document().zeroAsBlack; });
        add(ImageCmd::ColourWeighting, [](ZBasicView& v) { return runColourWeightingDialog(&v); });
        add(ImageCmd::Processing, [](ZBasicView& v) { return runProcessingDialog(&v); });
        add(ImageCmd::FocusSettings, [](ZBasicView& v) { return runFocusSettingsDialog(&v); });
        add(
            ImageCmd::CustomFilter, [](ZBasicView& v) { return runCustomFilterDialog(v.document(), &v); },
            hasImage);
        add(
            ImageCmd::BrightnessContrast,
            [](ZBasicView& v) { return runBrightnessContrastDialog(v.document(), &v); }, hasImage);
        add(
            ImageCmd::SimpleThreshold, [](ZBasicView& v) { return runThresholdDialog(v.document(), &v); },
            hasImage);
        // Every other filter: its window size and sigma are asked through the Input dialog.
        for (const FilterCommandInfo& f : filterCommands())
            if (!t.count(f.id))
                add(
                    f.id, [id = f.id](ZBasicView& v) { return v.document().OnFilterCommand(id); }, hasImage);
        return t;
    }();
    return table;
}
} // namespace

bool ZBasicView::commandState(int id, bool& enabled, bool& checked) {
    auto it = handlers().find(id);
    if (it == handlers().end()) return false;
    enabled = it->second.enabled ? it->second.enabled(*this) : true;
    checked = it->second.checked ? it->second.checked(*this) : false;
    return true;
}

bool ZBasicView::onCommand(int id) {
    auto it = handlers().find(id);
    if (it == handlers().end()) return false;
    if (it->second.enabled && !it->second.enabled(*this)) return false;
    bool done = it->second.run(*this);
    viewport()->update();
    updateStatus();
    return done;
}
