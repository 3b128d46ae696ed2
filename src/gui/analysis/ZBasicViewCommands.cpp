// The commands the image window answers itself: mouse tools, zoom, display
// levels, the clipboard, printing, dialogs that collect values for document
// operations, and commands that open new windows. Everything else goes to the
// document (ZBasicDocCommandMap.cpp).
#include "core/analysis/ImageCommands.h"
#include "core/analysis/capillaries/CapillaryTools.h"
#include "core/analysis/document/ImageResults.h"
#include "core/analysis/voronoi/VoronoiCommand.h"
#include "core/dimensions/DimensionCommands.h"
#include "core/dimensions/ZDimDoc.h"
#include "core/image/DisplayStretch.h"
#include "core/shell/CommandMap.h"
#include "core/shell/ShellCommands.h"
#include "gui/analysis/ImageDialogs.h"
#include "gui/analysis/ZBasicView.h"
#include "gui/db/CResultView.h"
#include "gui/dimensions/ZDimView.h"
#include "gui/shell/WindowHost.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <cstring>

namespace {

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
    // The levels are stored before any window redraws, so every view below builds its colours from
    // the stored values.
    storeDisplayLevels();
    v.document().UpdateAllViews(nullptr);
    // Every widget of the application is scanned for other image windows; this view's own document
    // was already updated above and is skipped.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* other = qobject_cast<ZBasicView*>(w); other && other != &v)
            other->document().UpdateAllViews(nullptr);
    // Always true, so a level command counts as done even when a limit left the level unchanged.
    return true;
}

// setLineWidth reads the current shape's width without a null check, so it relies on hasCurrentDim
// having enabled the command.
bool setLineWidth(ZBasicView& v) {
    ZBasicDoc& doc = v.document();
    const CDim* dim = doc.currentDimList().currentDim();
    // The prompt starts from the shape's present width; a cancelled prompt gives no text and the
    // command fails.
    auto text = doc.prompts().askText("Input", "New line width", std::to_string(dim->width));
    // std::atoi turns text that is not a number into 0, and the document decides whether that
    // width is taken.
    if (!text || !doc.setCurrentDimWidth(std::atoi(text->c_str()))) return false;
    // Only the current shape's row of the list window is refreshed: HintRow is combined with that
    // shape's index.
    v.refreshDimensionList(ZDimDoc::HintRow | doc.currentDimList().current);
    return true;
}

bool rotateSelected(ZBasicView& v) {
    ZBasicDoc& doc = v.document();
    char shown[64];
    // The prompt offers the stored angle with two decimals, e.g. 12.5 is shown as 12.50.
    std::snprintf(shown, sizeof shown, "%.2f", ZBasicDoc::storedRotationAngle());
    auto text = doc.prompts().askText("Input", "Clockwise rotation (degrees)", shown);
    if (!text || !doc.rotateSelectedDims(std::atof(text->c_str()))) return false;
    // Hint 0 names no single row, since every selected shape may have moved.
    v.refreshDimensionList(0);
    return true;
}

bool capillaryWidth(ZBasicView& v) {
    ZBasicDoc& doc = v.document();
    // A width of zero or less means no capillary width was found along the current line; the user
    // is told and the command fails.
    const ::CapillaryWidth w = doc.measureCurrentDimWidth();
    if (w.width <= 0) {
        doc.prompts().message("No capillary width found along this line.", UserPrompts::Icon::Information);
        return false;
    }
    // The width is kept only when the result dialog answers with a positive value and the document
    // accepts it; a declined dialog still counts as the command done.
    if (runWidthResultDialog(w.width, doc.capillaryWidthText(w.width), &v) > 0 &&
        doc.acceptCapillaryWidth(w.width))
        v.refreshDimensionList(ZDimDoc::HintRow | doc.currentDimList().current);
    return true;
}

bool copyImage(ZBasicView& v) {
    // The picture goes out as the palette shows it at full frame height, not as raw pixel values.
    QImage img = v.displayImage();
    if (img.isNull()) return false;
    QApplication::clipboard()->setImage(img);
    return true;
}

bool pasteImage(ZBasicView& v) {
    QImage pasted = QApplication::clipboard()->image();
    if (pasted.isNull()) return false;
    // A picture whose pixels are all grey becomes a one-byte grey image; any colour makes it three
    // bytes per pixel in blue-green-red order.
    const bool grey = pasted.allGray();
    QImage src = pasted.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
    auto image = std::make_unique<CZRimage>(src.width(), src.height(), 0, FieldMode::Frame,
                                            grey ? ColourSet::Grey : ColourSet::Colour);
    // A null data pointer means the image could not be allocated, and nothing reaches the
    // document.
    if (!image->data) return false;
    // Rows are copied one by one because a QImage scan line is padded to a multiple of four bytes,
    // e.g. a 10-pixel colour row copies 30 of its 32 bytes.
    const size_t rowBytes = size_t(src.width()) * (grey ? 1u : 3u);
    for (int y = 0; y < src.height(); ++y) std::memcpy(image->row(y), src.constScanLine(y), rowBytes);
    return v.document().pasteImage(std::move(image));
}

// A document made from this one (a copy, a label image) in a window of its own.
bool openDerived(std::unique_ptr<ZBasicDoc> derived) {
    // A null document means the operation produced nothing: no window opens and the command fails.
    if (!derived) return false;
    // The new view takes ownership of the document and is hosted under the document's title.
    auto* view = new ZBasicView(std::move(derived));
    hostWindow(view, QString::fromStdString(view->document().GetTitle()));
    return true;
}

// Each run appends a row to the one "Voronoi-Results" window, opened on the first run.
bool voronoi(ZBasicView& v) {
    // The busy cursor lasts only while runVoronoiCommand computes, ending when the lambda returns.
    return CResultView::appendToNamedTable(VoronoiResultsTitle, prepareVoronoiResults,
                                           [&v](CResultDoc& table) {
                                               BusyCursor busy(v.document().prompts());
                                               return runVoronoiCommand(v.document(), table);
                                           });
}

bool imageResults(ZBasicView& v) {
    // The same named-table pattern as voronoi, with prepareImageResults setting up a new table and
    // no busy cursor.
    return CResultView::appendToNamedTable(ImageResultsTitle, prepareImageResults, [&v](CResultDoc& table) {
        return appendImageResults(v.document(), table);
    });
}

bool selectTool(ZBasicView& v, int tool) {
    // The choice goes through ImageTools with this view's tool target, and the repaint shows the
    // change at once.
    v.tools().selectTool(*v.toolTarget(), tool);
    v.viewport()->update();
    return true;
}

// Built once, on the first call, and shared by every image window; each entry takes the command
// id, its action, and optional enabled and checked tests.
const CommandMap<ZBasicView>& viewCommands() {
    static const CommandMap<ZBasicView> map = [] {
        using namespace ImageCmd;
        CommandMap<ZBasicView> m;
        // Each pair maps a menu command to the tool it selects; each such command is enabled only
        // with an image and checked while its tool is current.
        const std::pair<int, int> tools[] = {{Pan, Tool::Pan},
                                             {RoiTool, Tool::Roi},
                                             {Origin, Tool::Origin},
                                             {Crosshair, Tool::Crosshair},
                                             {DimCmd::Counting, Tool::Counting},
                                             {DimCmd::DimensionLines, Tool::DimensionLine},
                                             {DimCmd::Polyline, Tool::Polyline},
                                             {DimCmd::FreehandLines, Tool::FreehandLine},
                                             {DimCmd::Circle, Tool::Circle},
                                             {DimCmd::Polygon, Tool::Polygon},
                                             {DimCmd::FreehandArea, Tool::FreehandArea},
                                             {DimCmd::TraceCapillaries, Tool::Trace}};
        // The tool is captured by value in both lambdas, since the loop variable does not outlive
        // the loop.
        for (auto [id, tool] : tools)
            m.on(
                id, [tool](ZBasicView& v) { return selectTool(v, tool); }, hasImage,
                [tool](ZBasicView&) { return currentTool() == tool; });
        m.on(
            ZoomIn,
            [](ZBasicView& v) {
                ViewZoom z = v.zoom();
                // zoomIn works on a copy and returns false at the top of the ladder, so the view's
                // zoom changes only through setZoom and only on success.
                if (!z.zoomIn()) return false;
                v.setZoom(z);
                return true;
            },
            [](ZBasicView& v) { return v.zoom().canZoomIn(); });
        m.on(
            ZoomOut,
            [](ZBasicView& v) {
                ViewZoom z = v.zoom();
                // At the bottom of the ladder the copy is refused and the view keeps its zoom.
                if (!z.zoomOut()) return false;
                v.setZoom(z);
                return true;
            },
            [](ZBasicView& v) { return v.zoom().canZoomOut(); });
        m.on(
            EditDustMask,
            [](ZBasicView& v) {
                // After the document turns to editing its dust mask, the dust-mark tool becomes
                // current, and the command shows checked while it stays so.
                v.document().editDustMask();
                setCurrentTool(Tool::DustMark);
                return true;
            },
            hasImage, [](ZBasicView&) { return currentTool() == Tool::DustMark; });
        m.on(
            DimCmd::SwitchList,
            [](ZBasicView& v) {
                v.document().switchList();
                // The dust-mark tool draws only into the Dustmask list.
                if (currentTool() == Tool::DustMark && v.document().currentList != ZBasicDoc::DustmaskList)
                    v.tools().selectTool(*v.toolTarget(), Tool::Select);
                v.refreshDimensionList(ZDimDoc::HintAll);
                return true;
            },
            hasImage, [](ZBasicView& v) { return v.document().currentList != ZBasicDoc::UserList; });

        // Display levels, shared by all image windows.
        m.on(
            DisplayBrighter,
            [](ZBasicView& v) {
                DisplayAdjustment& a = displayAdjustment();
                // The bright end stops at 255.
                if (a.light < 255) ++a.light;
                return displayChanged(v);
            },
            greyOnAdjustedPalette);
        m.on(
            DisplayLessBright,
            [](ZBasicView& v) {
                DisplayAdjustment& a = displayAdjustment();
                // The bright end must stay more than ten above the dark end after the step: with
                // dark 20, light steps down to 31 and no further.
                if (a.light - 1 > a.dark + 10) --a.light;
                return displayChanged(v);
            },
            greyOnAdjustedPalette);
        m.on(
            DisplayDarker,
            [](ZBasicView& v) {
                DisplayAdjustment& a = displayAdjustment();
                // The dark end rises only while it stays eleven or more below the bright end: with
                // light 100, dark stops at 89.
                if (a.dark + 1 < a.light - 10) ++a.dark;
                return displayChanged(v);
            },
            greyOnAdjustedPalette);
        m.on(
            DisplayLessDark,
            [](ZBasicView& v) {
                DisplayAdjustment& a = displayAdjustment();
                // The dark end stops at 1, not 0.
                if (a.dark > 1) --a.dark;
                return displayChanged(v);
            },
            greyOnAdjustedPalette);
        m.on(
            AutoAdjustDisplay,
            [](ZBasicView& v) {
                // Turning the adjustment off also disables the four level commands, since
                // greyOnAdjustedPalette requires it on.
                displayAdjustment().on = !displayAdjustment().on;
                return displayChanged(v);
            },
            {}, [](ZBasicView&) { return displayAdjustment().on; });

        // Clipboard and printing.
        m.on(ShellCmd::EditCopy, copyImage, hasImage);
        // Asked every 400 ms: the clipboard's formats tell, without decoding its picture.
        m.on(ShellCmd::EditPaste, pasteImage, [](ZBasicView&) {
            const QMimeData* data = QApplication::clipboard()->mimeData();
            return data && data->hasImage();
        });
        m.on(
            ShellCmd::FilePrint, [](ZBasicView& v) { return v.printToChosenDevice(); }, hasImage);
        m.on(
            ShellCmd::FilePrintPreview, [](ZBasicView& v) { return v.showPrintPreview(); }, hasImage);

        // Values asked for the document, and the dimension list window.
        m.on(DimCmd::SetLineWidth, setLineWidth, hasCurrentDim);
        m.on(DimCmd::RotateSelected, rotateSelected, hasCurrentDim);
        m.on(DimCmd::CapillaryWidth, capillaryWidth, hasCurrentDim);
        m.on(DimCmd::CapillaryWidthMethod, [](ZBasicView& v) { return runCapillaryWidthMethodDialog(&v); });
        m.on(DimCmd::DimensionList, [](ZBasicView& v) {
            // The list window is opened or brought forward, then filled with this view's current
            // list.
            ZDimView::openOrActivate();
            v.refreshDimensionList(ZDimDoc::HintAll);
            return true;
        });
        m.on(
            Calibrate, [](ZBasicView& v) { return runCalibrateDialog(v.document(), &v); }, hasImage);
        m.on(ImageCmd::Magnification, [](ZBasicView& v) { return runMagnificationDialog(v.document(), &v); });
        m.on(Units, [](ZBasicView& v) { return runUnitsDialog(v.document(), &v); });
        m.on(GridSettings, [](ZBasicView& v) { return runGridDialog(v.document(), &v); });
        m.on(Notes, [](ZBasicView& v) { return runNotesDialog(v.document(), &v); });
        m.on(ColourWeighting, [](ZBasicView& v) { return runColourWeightingDialog(&v); });
        m.on(Processing, [](ZBasicView& v) { return runProcessingDialog(&v); });
        m.on(FocusSettings, [](ZBasicView& v) { return runFocusSettingsDialog(&v); });
        m.on(
            CustomFilter, [](ZBasicView& v) { return runCustomFilterDialog(v.document(), &v); }, hasImage);
        m.on(
            BrightnessContrast, [](ZBasicView& v) { return runBrightnessContrastDialog(v.document(), &v); },
            hasImage);
        m.on(
            SimpleThreshold, [](ZBasicView& v) { return runThresholdDialog(v.document(), &v); }, hasImage);

        // New windows.
        m.on(
            Duplicate, [](ZBasicView& v) { return openDerived(v.document().duplicate()); }, hasImage);
        // One entry per capillary operation; the id is captured so the shared lambda runs the
        // right one.
        for (int id : {ThresholdCapillaries, ThresholdPreprocessCheck, FindEightRegions, WalkToMinima})
            m.on(
                id,
                [id](ZBasicView& v) {
                    std::unique_ptr<ZBasicDoc> derived;
                    {
                        BusyCursor busy(v.document().prompts());
                        derived = OnCapillaryWindowCommand(v.document(), id);
                    }
                    return openDerived(std::move(derived));
                },
                hasImage);
        // Enabled only with an image and when the document passes canRunVoronoi; the image test
        // runs first.
        m.on(Voronoi, voronoi, [](ZBasicView& v) { return hasImage(v) && canRunVoronoi(v.document()); });
        m.on(ImageResults, imageResults, hasImage);
        return m;
    }();
    return map;
}
} // namespace

bool ZBasicView::commandState(int id, bool& enabled, bool& checked) {
    // The view's own map answers first; ids it does not know fall to the document, so a view entry
    // shadows a document entry with the same id.
    return viewCommands().state(*this, id, enabled, checked) || doc_->commandState(id, enabled, checked);
}

bool ZBasicView::onCommand(int id) {
    bool done = false;
    // Document commands run only when enabled; an id neither side knows returns false at once,
    // with no repaint or status update.
    if (viewCommands().handles(id))
        done = viewCommands().run(*this, id);
    else if (bool enabled = false, checked = false; doc_->commandState(id, enabled, checked))
        done = enabled && doc_->OnCommand(id);
    else
        return false;
    // After any command taken here, even a failed one, the view repaints and refreshes its status
    // panes.
    viewport()->update();
    updateStatus();
    return done;
}
