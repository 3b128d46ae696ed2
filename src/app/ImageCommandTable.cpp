// The commands of the image windows as the menus show them, and the menus
// that hold them.
#include "app/ImageCommandTable.h"

#include "app/CBasicMainFrame.h"
#include "core/analysis/filters/FilterCommands.h"
#include "gui/analysis/ImageCommandIds.h"

#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <deque>
#include <string>

// Builds the image windows' command list once, on the first call, from three sources in order: the
// fixed entries below, one checkable entry for each display palette, and one entry for each image
// filter that is not already listed.
const std::vector<CommandInfo>& imageCommandTable() {
    using namespace ImageCmd;
    // The immediately invoked lambda lets the table be assembled with loops while still being a
    // const static that is initialised once. Later calls reuse the same vector.
    static const std::vector<CommandInfo> table = [] {
        std::vector<CommandInfo> t = {
            {Calibrate, "&Calibrate magnification...", nullptr, nullptr, false,
             "Calibrate from one or two lines of known length"},
            {Magnification, "&Magnification...", nullptr, nullptr, false,
             "Choose or edit a named calibration"},
            {Units, "&Units...", nullptr, nullptr, false, "Pixels or user units"},
            {GridSettings, "&Grid...", nullptr, nullptr, false, "Style, spacing and colour of the grid"},
            {ShowCrosshair, "Show &Crosshair", nullptr, nullptr, true, "Show or hide the crosshair"},
            {ImportImage, "&Import...", nullptr, nullptr, false, "Replace the image from a picture file"},
            {ImportDimensions, "Import Dimensions...", nullptr, nullptr, false,
             "Read points from a text file"},
            {Notes, "&Notes...", nullptr, nullptr, false, "Notes and processing history"},
            {ClearDimensions, "Clear &all dimensions", nullptr, nullptr, false, "Empty the current list"},
            {Undo, "&Undo", nullptr, "Ctrl+Z", false, "Undo the last image operation"},
            {Redo, "&Redo", nullptr, "Ctrl+Y", false, "Redo the last image operation"},
            {Duplicate, "Duplicate image in new window", nullptr, nullptr, false, "A copy in a new window"},
            {Subtract, "Subtract image", nullptr, nullptr, false, "Subtract another picture file"},
            {LoadDustMask, "Load dust mask", nullptr, nullptr, false, "Choose a dust mask file"},
            {SaveDustMask, "Save Dust Mask", nullptr, nullptr, false, "Write the dust marks to a file"},
            {RemoveDustMark, "Remove single dust mark", nullptr, nullptr, false,
             "Fill the ROI from its border"},
            {TrimToRoi, "Trim to ROI", nullptr, nullptr, false, "Keep only the dimensions inside the ROI"},
            {ZeroAsBlack, "&zero as black", nullptr, nullptr, true, "Show pixel value 0 black"},
            {ColourWeighting, "Colour &weighting on import...", nullptr, nullptr, false,
             "Weights of colour-to-grey conversion"},
            {Processing, "Processing...", nullptr, nullptr, false, "Capillary processing parameters"},
            {FocusSettings, "Focus measurement settings...", nullptr, nullptr, false,
             "Focus measure display"},
            {Polygon, "&Irregular polygon", "polygon", nullptr, true, "Measure a polygon"},
            {DeleteDim, "&Delete", nullptr, "Del", false, "Delete the current dimension"},
            {EditDustMask, "Edit dust mask", nullptr, nullptr, true, "Draw dust marks"},
            {CapillaryWidthMethod, "capillary width method ...", nullptr, nullptr, false,
             "How capillary widths are found"},
            {SetLineWidth, "Set line width", nullptr, nullptr, false, "Line width of the current dimension"},
            {RotateSelected, "&Rotate selected dimensions", nullptr, nullptr, false,
             "Rotate the selected dimensions"},
            {DimensionList, "&Dimension list", nullptr, nullptr, false, "Show the dimension list"},
            {GreyLevel, "&Grey level", nullptr, nullptr, false, "Grey levels along the current line"},
            {Linescan, "&Linescan", nullptr, nullptr, false, "Line scan along the current line"},
            {ImageResults, "&Image Results", nullptr, nullptr, false,
             "Add the grey levels of the ROI or the image to the Image-Results table"},
            {Histogram, "&Histogram", nullptr, nullptr, false, "Histogram of the grey levels"},
            {ThresholdCapillaries, "Threshold Capillaries", nullptr, nullptr, false,
             "Capillary detection on a copy, showing the labels"},
            {ThresholdPreprocessCheck, "Threshold &preprocess check", nullptr, nullptr, false,
             "The detection's preprocessing on a copy"},
            {ApexFilter, "apex filter", nullptr, nullptr, false, "Apex filter on the ROI"},
            {MinimaWithinWindow, "find minima within &window", nullptr, nullptr, false,
             "Local minima within a window"},
            {MinimaWithinTolerance, "find minima within &tolerance", nullptr, nullptr, false,
             "Local minima within a tolerance"},
            {FindEightRegions, "find &8 regions", nullptr, nullptr, false,
             "Regions of equal grey in a new window"},
            {WalkToMinima, "&Walk to minima", nullptr, nullptr, false,
             "Descent walk from a point in a new window"},
            {DisplayBrighter, "display brightness up", nullptr, "}", false,
             "Raise the display brightness level"},
            {DisplayLessBright, "display brightness down", nullptr, "{", false,
             "Lower the display brightness level"},
            {DisplayDarker, "display darkeness up", nullptr, "]", false, "Raise the display darkness level"},
            {DisplayLessDark, "display darkness down", nullptr, "[", false,
             "Lower the display darkness level"},
            {PrintPreview, "Print Pre&view", nullptr, nullptr, false, "Show the printed page"},
            {CustomFilter, "Custo&m Filter", nullptr, nullptr, false, "A 3 x 3 filter of your own"},
            {BrightnessContrast, "&Adjust brightness/contrast", "adjust", nullptr, false,
             "Brightness and contrast with a live preview"},
            {SimpleThreshold, "&Simple threshold", nullptr, nullptr, false, "Black and white at a level"},
        };
        // Names for the first ten PaletteCommands, matched by position. PaletteCommands[0] gets
        // "&Greylevel" and PaletteCommands[9] gets "Contour&16"; reordering either array changes
        // which palette each menu name selects.
        const char* paletteNames[10] = {"&Greylevel",   "&Colour",   "&Red",      "&Green",    "&Blue",
                                        "&Multicolour", "Contour&2", "Contour&4", "Contour&8", "Contour&16"};
        // Each palette entry is checkable and has the tip "Display palette", with no icon and no
        // shortcut.
        for (int i = 0; i < 10; ++i)
            t.push_back({PaletteCommands[i], paletteNames[i], nullptr, nullptr, true, "Display palette"});
        // Filter entries come from filterCommands(). A filter whose id already has an entry, such
        // as one written in the fixed list, is skipped, so the fixed text and tip win and no id
        // appears twice. The check scans the growing table, palettes and earlier filters included,
        // which also drops a repeated id within filterCommands itself.
        for (const FilterCommandInfo& f : filterCommands())
            if (std::none_of(t.begin(), t.end(), [&](const CommandInfo& c) { return c.id == f.id; }))
                t.push_back({f.id, f.menuText, nullptr, nullptr, false, "Image filter"});
        // The finished vector initialises the static table, so this lambda body runs exactly once.
        return t;
    }();
    // Callers hold a reference to the same static vector on every call.
    return table;
}

// Appends two menus to the bar, Analysis and then Dimensions. Each item is the QAction that
// frame.action returns for a command id, so the frame must be able to supply an action for every
// id listed here.
void addImageMenus(CBasicMainFrame& frame, QMenuBar* bar) {
    using namespace ImageCmd;
    // fill adds the frame's action for each id in order and turns a 0 into a separator, so 0
    // cannot be used as a real command id in these lists. It also connects the menu's aboutToShow
    // signal to updateCommandUi, so that slot runs each time this menu is about to open.
    auto fill = [&frame](QMenu* menu, const std::vector<int>& ids) {
        for (int id : ids) {
            if (id == 0)
                menu->addSeparator();
            else
                menu->addAction(frame.action(id));
        }
        QObject::connect(menu, &QMenu::aboutToShow, &frame, &CBasicMainFrame::updateCommandUi);
    };
    // Analysis is filled first; its submenus are added after its own items, so they appear below
    // Undo and Redo.
    QMenu* analysis = bar->addMenu("A&nalysis");
    fill(analysis, {Calibrate,
                    Magnification,
                    Units,
                    0,
                    GridSettings,
                    GridToggle,
                    ShowCrosshair,
                    0,
                    Notes,
                    Processing,
                    ColourWeighting,
                    FocusSettings,
                    0,
                    ImportImage,
                    ImportDimensions,
                    0,
                    Duplicate,
                    Subtract,
                    0,
                    Undo,
                    Redo});
    QMenu* palette = analysis->addMenu("&Palette");
    // Copying the array into a vector lets a separator and ZeroAsBlack be appended after the
    // palettes before the list goes to fill.
    std::vector<int> palettes(std::begin(PaletteCommands), std::end(PaletteCommands));
    palettes.push_back(0);
    palettes.push_back(ZeroAsBlack);
    fill(palette, palettes);
    QMenu* display = analysis->addMenu("&Display");
    fill(display, {AutoAdjustDisplay, DisplayBrighter, DisplayLessBright, DisplayDarker, DisplayLessDark});
    QMenu* filters = analysis->addMenu("&Filters");
    // The Filters menu lists every filterCommands id in that list's own order. This includes
    // filters that were skipped when the table was built, which then show the fixed entry's text.
    std::vector<int> filterIds;
    for (const FilterCommandInfo& f : filterCommands()) filterIds.push_back(f.id);
    fill(filters, filterIds);
    QMenu* dust = analysis->addMenu("D&ust mask");
    fill(dust, {DustMaskFilter, LoadDustMask, SaveDustMask, EditDustMask, RemoveDustMark});
    QMenu* capillaries = analysis->addMenu("Ca&pillaries");
    fill(capillaries,
         {FindCapillaries, Voronoi, 0, ThresholdCapillaries, ThresholdPreprocessCheck, ApexFilter,
          MinimaWithinWindow, MinimaWithinTolerance, FindEightRegions, WalkToMinima});
    // These four items are added directly rather than through fill, so Analysis gets no second
    // aboutToShow connection.
    analysis->addSeparator();
    for (int id : {ImageResults, Histogram, GreyLevel, Linescan}) analysis->addAction(frame.action(id));

    // The Dimensions menu groups the drawing tools, then the editing commands, then the capillary
    // width pair, each group separated by a 0.
    QMenu* dims = bar->addMenu("&Dimensions");
    fill(dims, {Pan,
                RoiTool,
                RoundRoi,
                Origin,
                Crosshair,
                0,
                Counting,
                DimensionLines,
                Polyline,
                FreehandLines,
                Circle,
                Polygon,
                FreehandArea,
                TraceCapillaries,
                0,
                DeleteDim,
                SetLineWidth,
                RotateSelected,
                ClearDimensions,
                TrimToRoi,
                0,
                CapillaryWidth,
                CapillaryWidthMethod,
                0,
                DimensionList});
}
