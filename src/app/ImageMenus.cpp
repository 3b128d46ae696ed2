// The menus of the image windows' commands.
#include "app/ImageMenus.h"

#include "app/CBasicMainFrame.h"
#include "core/analysis/ImageCommands.h"
#include "core/analysis/filters/FilterCommands.h"
#include "core/dimensions/DimensionCommands.h"
#include "core/shell/ShellCommands.h"

#include <QMenu>
#include <QMenuBar>

#include <vector>

void addImageMenus(CBasicMainFrame& frame, QMenuBar* bar) {
    using namespace ImageCmd;
    using namespace DimCmd;
    // A 0 in a list becomes a separator. Each filled menu also calls updateCommandUi whenever it
    // is about to show.
    auto fill = [&frame](QMenu* menu, const std::vector<int>& ids) {
        for (int id : ids) {
            if (id == 0)
                menu->addSeparator();
            else
                menu->addAction(frame.action(id));
        }
        QObject::connect(menu, &QMenu::aboutToShow, &frame, &CBasicMainFrame::updateCommandUi);
    };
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
    // Palettes come in array order, followed by a separator and ZeroAsBlack.
    std::vector<int> palettes(std::begin(PaletteCommands), std::end(PaletteCommands));
    palettes.push_back(0);
    palettes.push_back(ZeroAsBlack);
    fill(palette, palettes);
    QMenu* display = analysis->addMenu("&Display");
    fill(display, {AutoAdjustDisplay, DisplayBrighter, DisplayLessBright, DisplayDarker, DisplayLessDark});
    QMenu* filters = analysis->addMenu("&Filters");
    std::vector<int> filterIds;
    // The Filters submenu follows filterCommands' order, so adding a filter there adds its menu
    // item here.
    for (const FilterCommandInfo& f : filterCommands()) filterIds.push_back(f.id);
    fill(filters, filterIds);
    QMenu* dust = analysis->addMenu("D&ust mask");
    fill(dust, {DustMaskFilter, LoadDustMask, SaveDustMask, EditDustMask, RemoveDustMark});
    QMenu* capillaries = analysis->addMenu("Ca&pillaries");
    fill(capillaries,
         {FindCapillaries, Voronoi, 0, ThresholdCapillaries, ThresholdPreprocessCheck, ApexFilter,
          MinimaWithinWindow, MinimaWithinTolerance, FindEightRegions, WalkToMinima});
    // These four items go straight onto Analysis, below the submenus and without a second
    // aboutToShow connection.
    analysis->addSeparator();
    for (int id : {ImageResults, Histogram, GreyLevel, Linescan}) analysis->addAction(frame.action(id));

    // Dimensions lists the drawing tools, then the editing commands, then capillary width and its
    // method, then the dimension list.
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
                DimCmd::CapillaryWidth,
                CapillaryWidthMethod,
                0,
                DimensionList});
}
