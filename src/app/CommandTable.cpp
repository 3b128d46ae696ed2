/*
 * Holds the main frame's fixed command descriptions, one CommandInfo per id, and looks a command
 * up by id. The table is built once, on the first call, as a function-local static, so the
 * references and pointers handed out stay valid for the rest of the run. findCommand searches this
 * table first and the image windows' table second. An id present in both therefore resolves to the
 * entry here.
 */
#include "app/CommandTable.h"

#include "app/CommandIds.h"
#include "app/ImageCommandTable.h"

#include <algorithm>

// Returns the table by reference. It is never changed after construction, and its order is the
// order of the entries as written. Blank lines in the list only group entries for reading; they
// add nothing to the vector.
const std::vector<CommandInfo>& commandTable() {
    using namespace Cmd;
    // A static local is initialised the first time control reaches it, once and thread-safely
    // under C++11, so every call returns the same vector. Each entry follows CommandInfo's field
    // order: id, menu text with & before the mnemonic letter, icon name or null, shortcut text or
    // null, checkable, then status tip. A null icon or shortcut means the command has none.
    // Checkable entries such as StartPauseCamera, Grid or Loop are toggles that can show a check.
    static const std::vector<CommandInfo> table = {
        {FileOpen, "&Open...", "open", "Ctrl+O", false, "Open an existing document"},
        {FileSave, "&Save", "save", "Ctrl+S", false, "Save the active document"},
        {FileSaveAs, "Save &As...", nullptr, nullptr, false, "Save the active document under a new name"},
        {ExportFile, "&Export...", nullptr, nullptr, false, "Export the active document as text"},
        {FileClose, "&Close", nullptr, "Ctrl+W", false, "Close the active document"},
        {CloseAll, "Close A&ll", nullptr, nullptr, false, "Close every document window"},
        {FilePrint, "&Print...", nullptr, "Ctrl+P", false, "Print the active document"},
        {Cytoscan, "Open C&ytoscan file...", nullptr, nullptr, false, "Import a Cytoscan recording"},
        {AppExit, "E&xit", nullptr, nullptr, false, "Quit Orvalis"},

        {EditCut, "Cu&t", "cut", "Ctrl+X", false, "Cut the selection to the clipboard"},
        {EditCopy, "&Copy", "copy", "Ctrl+C", false, "Copy the selection to the clipboard"},
        {EditPaste, "&Paste", "paste", "Ctrl+V", false, "Paste from the clipboard"},

        {SelectSubject, "&Select Subject...", nullptr, nullptr, false,
         "Select or add a subject and start an examination"},
        {ViewExams, "&View Exams", nullptr, nullptr, false,
         "Show the examinations of the subject and their results"},
        {ProcessResults, "&Process Results", nullptr, nullptr, false,
         "Open every image result of the examination"},

        {OpenAcquisitionWindows, "&Open acquisition windows", nullptr, nullptr, false,
         "Open the live video window"},
        {LiveVideo, "&Live Video", nullptr, nullptr, false, "Show the live camera picture"},
        {Start, "S&tart", nullptr, nullptr, false, "Start the camera"},
        {StartPauseCamera, "Start/&Pause camera", "camera_start", nullptr, true, "Start or pause the camera"},
        {Stop, "St&op", nullptr, nullptr, false, "Stop the camera"},
        {RecordSequence, "&Record sequence", "record", "F12", true, "Record a video sequence"},
        {SaveImage, "Save &Image", nullptr, "F4", false, "Freeze and save the live picture"},
        {Trigger, "Tri&gger", nullptr, "#", false, "Record a video or save an image, as the record bar says"},
        {ImageSequence, "Image se&quence...", nullptr, nullptr, false, "Save a timed series of images"},
        {Dvx1Monitor, "&DVX1 Monitor", nullptr, nullptr, false, "Show the DVX1 Doppler monitor"},
        {Laser, "La&ser", nullptr, nullptr, false, "Switch the DVX1 laser"},
        {DvxSlower, "DVX1 slower full scale", "dvx_slower", nullptr, false, "Lower the velocity full scale"},
        {DvxFaster, "DVX1 faster full scale", "dvx_faster", nullptr, false, "Raise the velocity full scale"},

        {Smoothing, "&Smoothing", "smooth", nullptr, false, "Smooth the image"},
        {Average, "&Average", "average", nullptr, false, "Average frames"},
        {DimBrighter, "&Brighter", "brighter", nullptr, false, "Make the display brighter"},
        {Dim, "&Dimmer", "dim", nullptr, false, "Make the display dimmer"},
        {ContrastUp, "Contrast &+", "contrast_up", nullptr, false, "Raise the display contrast"},
        {ContrastDown, "Contrast &-", "contrast_down", nullptr, false, "Lower the display contrast"},
        {AutoContrast, "Auto adjust display", "auto_contrast", "A", true,
         "Stretch the display to the image's grey levels"},
        {HideTrace, "&Hide trace", "hide_trace", nullptr, true, "Hide the trace"},

        {Origin, "&Origin", "origin", nullptr, true, "Set the image origin"},
        {Crosshair, "Cross&hair", "crosshair", nullptr, true, "Show a crosshair"},
        {Pan, "&Pan image", "pan", nullptr, true, "Move the picture with the mouse"},
        {ZoomIn, "&Zoom In", "zoom_in", nullptr, false, "Enlarge the picture"},
        {ZoomOut, "&Zoom out", "zoom_out", nullptr, false, "Reduce the picture"},
        {RoiTool, "&ROI", "roi", nullptr, true, "Draw a rectangular region of interest"},
        {CircularRoi, "C&ircular region", "circular_roi", nullptr, true,
         "Draw a circular region of interest"},
        {Grid, "&Grid", "grid", nullptr, true, "Show the counting grid"},
        {TimedSave, "&Timed save", "timed_save", nullptr, true, "Save images at intervals"},
        {DustMask, "Use Dust Mask filter", "dust_mask", nullptr, true, "Remove the camera's dust shadows"},

        {Measurement, "&Measurement tools", "measurement", nullptr, true, "Show the measurement buttons"},
        {Counting, "&Counting", "counting", nullptr, true, "Count capillaries by clicking"},
        {DimensionLines, "Dimension &Lines", "dim_line", nullptr, true, "Measure straight lengths"},
        {Polyline, "Dimension &polyline", "polyline", nullptr, true, "Measure along a polyline"},
        {FreehandLines, "&Freehand dimension lines", "freehand_line", nullptr, true,
         "Measure along a freehand line"},
        {FreehandArea, "Freehand area", "freehand_area", nullptr, true, "Measure a freehand area"},
        {Polygon, "&Irregular polygon", "polygon", nullptr, true, "Measure a polygon"},
        {Circle, "&Circle", "circle", nullptr, true, "Measure a circle"},
        {CapillaryWidth, "Find capillary &width", "capillary_width", nullptr, true,
         "Measure capillary widths"},
        {MeasureLoops, "Measure &loops", "measure_loops", nullptr, true, "Measure capillary loops"},
        {TraceCapillaries, "&Trace capillaries", "trace_capillaries", nullptr, true, "Trace capillaries"},
        {FindCapillaries, "&Find Capillaries", "find_capillaries", nullptr, true,
         "Find and count capillaries"},
        {Voronoi, "&Voronoi", "voronoi", nullptr, true, "Calculate Voronoi regions"},
        {HideDimensions, "&Hide dimensions", "hide_dims", nullptr, true, "Hide the measurements"},
        {SwitchList, "&Switch list", "switch_list", nullptr, true, "Switch the dimension list"},

        {ToolsGroup, "&Image tools", "tools", nullptr, true, "Show the image-processing buttons"},
        {Adjust, "&Adjust brightness/contrast", "adjust", nullptr, true, "Adjust the display"},
        {Equalise, "E&qualise", "equalise", nullptr, true, "Equalise the grey levels"},
        {HighPass, "&High pass filter", "high_pass", nullptr, true, "High-pass filter"},
        {Negative, "Ne&gative", "negative", nullptr, true, "Show the negative"},
        {Panoramic, "&Panoramic image", "panoramic", nullptr, true, "Create a nailfold panoramic image"},

        {Play, "&Play", "play", nullptr, true, "Play the video"},
        {StepBack, "Step &back", "step_back", nullptr, false, "One frame back"},
        {StepForward, "Step &forward", "step_forward", nullptr, false, "One frame forward"},
        {Loop, "&Loop", "loop", "Ctrl+L", true, "Play the video in a loop"},
        {AutoMovementCorrection, "Automatic &movement correction", "amc", nullptr, false,
         "Correct the movement of the video"},
        {EditAmcRegions, "Edit AMC &regions", "amc_regions", nullptr, true,
         "Edit the movement-correction regions"},
        {ManualCorrection, "Ma&nual correction", "manual_correction", nullptr, true,
         "Correct the movement by hand"},
        {Fcf, "&Functional capillary density", "fcf", nullptr, false,
         "Functional capillary density and flow"},
        {Velocity, "&Velocity", "velocity", nullptr, true, "Measure red-cell velocity in a line scan"},
        {FlyingSpot, "Flying &spot", "flying_spot", nullptr, true, "Flying-spot velocity"},
        {ExportUncompressedAvi, "Export uncompressed avi", nullptr, nullptr, false,
         "Export the video as an AVI file"},
        {AmcWithoutDisplay, "AMC without display", nullptr, nullptr, false,
         "Movement correction without display"},

        {ViewToolbar, "&Toolbar", nullptr, nullptr, true, "Show or hide the toolbars"},
        {ViewStatusBar, "&Status Bar", nullptr, nullptr, true, "Show or hide the status bar"},
        {Status, "Status &box", nullptr, nullptr, true, "Show or hide the status box"},
        {RecordBarToggle, "&Record bar", nullptr, nullptr, true, "Show or hide the record bar"},
        {EditButtons, "&Editing buttons", nullptr, nullptr, true,
         "Show or hide the editing buttons and the tools toolbar"},
        {AlwaysOnTop, "&Always on top", nullptr, nullptr, true, "Keep the window above the others"},
        {ExpertMode, "E&xpert Mode", nullptr, nullptr, true, "Show the toolbars and the record bar"},
        {PopupMenu10017, "Measurement menu", nullptr, nullptr, false, "Pop up the measurement menu"},
        {PopupMenu10026, "Tools menu", nullptr, nullptr, false, "Pop up the tools menu"},

        {WindowCascade, "&Cascade", nullptr, nullptr, false, "Arrange the windows overlapping"},
        {WindowTileHorz, "Tile &Horizontally", nullptr, nullptr, false,
         "Arrange the windows one above another"},
        {WindowTileVert, "&Tile Vertically", nullptr, nullptr, false, "Arrange the windows side by side"},

        {UserManual, "&User Manual", nullptr, "F1", false, "Open the user manual"},
        {AppAbout, "&About Orvalis...", nullptr, nullptr, false, "Version, memory and disk space"},
    };
    // The reference outlives the call because the vector is static. Its char pointers point at
    // string literals, which also have static storage, so nothing here needs freeing or copying.
    return table;
}

// A linear search over both tables, so adding a command needs only a new entry and no separate
// index kept in step. It returns null when neither table holds the id, for example for 0 or for a
// command that has no description.
const CommandInfo* findCommand(int id) {
    const auto& table = commandTable();
    // find_if stops at the first match, so if this table held one id twice, only the earlier entry
    // would ever be returned.
    auto it = std::find_if(table.begin(), table.end(), [id](const CommandInfo& c) { return c.id == id; });
    // &*it turns the iterator into a pointer into the static vector. The pointer stays valid for
    // the whole run because that vector never grows or shrinks.
    if (it != table.end()) return &*it;
    // Reached only when the main table lacks the id. The image table adds the image windows'
    // commands, palettes and filters.
    const auto& image = imageCommandTable();
    it = std::find_if(image.begin(), image.end(), [id](const CommandInfo& c) { return c.id == id; });
    // Null when neither table knows the id, so callers must check the result before reading text,
    // icon or tip.
    return it == image.end() ? nullptr : &*it;
}
