// The chart window's own commands: the clipboard, the dialogs that collect
// values for the document, the cursor's marker, zooming, new windows and
// printing. Whatever the view does not answer goes to ZchartDoc::OnCommand.

#include "core/charts/ChartCommands.h"
#include "core/charts/ChartDocuments.h"
#include "core/charts/ChartResults.h"
#include "core/charts/ImageTraces.h"
#include "core/charts/TraceSamples.h"
#include "core/shell/CommandMap.h"
#include "core/shell/ShellCommands.h"
#include "gui/analysis/ZBasicView.h"
#include "gui/charts/ChartDialogs.h"
#include "gui/charts/ZchartView.h"
#include "gui/db/CResultView.h"
#include "gui/shell/WindowHost.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>

#include <cmath>

// Static handlers and enable tests for the view's commands. As a friend of ZchartView, it works
// directly on the view's document, cursor and viewport.
class ZchartViewCommands {
public:
    // Enable test for the commands that act on the active trace; they are greyed out while the
    // document has no active trace.
    static bool hasTrace(ZchartView& v) { return v.doc_->active() != nullptr; }
    // Only a trace that carries a vector more than one column wide counts as two-dimensional, so a
    // one-column vector does not enable image or row-profile commands.
    static bool hasTwoDimensional(ZchartView& v) {
        const ZRTrace* t = v.doc_->active();
        return t && t->vector && t->vector->width() > 1;
    }
    // The marker the cursor is on (within a few pixels), else the one nearest it.
    static int markerAtCursor(ZchartView& v) {
        // Returns -1 with no markers. Otherwise the search distance is unlimited, so some marker
        // index is always returned.
        if (v.doc_->markers.size() == 0) return -1;
        // With the mouse away, the plot's middle column stands in for the cursor. For example, a
        // plot 800 pixels wide uses the x at pixel 400.
        const double x = v.cursorX_.value_or(v.view_.xAt(v.view_.width / 2.0));
        return v.doc_->markers.nearest(x, std::numeric_limits<double>::max());
    }

    static bool copy(ZchartView& v) {
        const std::string text = v.doc_->clipboardText();
        // Empty text means there is nothing to copy; the clipboard keeps its old contents and the
        // command reports failure.
        if (text.empty()) return false;
        QApplication::clipboard()->setText(QString::fromStdString(text));
        return true;
    }
    static bool cut(ZchartView& v) {
        // The document removes the data and returns its text; nullopt means nothing was cut, so
        // the clipboard is left alone.
        std::optional<std::string> text = v.doc_->OnCut();
        if (!text) return false;
        QApplication::clipboard()->setText(QString::fromStdString(*text));
        return true;
    }
    static bool traceProperties(ZchartView& v) {
        ZchartDoc& doc = *v.doc_;
        ZRTrace* t = doc.active();
        // The dialog starts from the active trace's current properties and its samples as text.
        // This dereferences the active trace.
        std::optional<TraceProperties> values =
            askTraceProperties(&v, TraceProperties::of(*t), samplesText(*t));
        if (!values) return false;
        std::string error;
        // The document checks the values. Its error text is shown through the document's prompts,
        // and the trace is left to the document.
        if (!doc.setTraceProperties(size_t(doc.activeTrace), *values, error)) {
            doc.prompts().message(error);
            return false;
        }
        return true;
    }
    static bool colour(ZchartView& v) {
        // Colours are packed with red in the low byte, green in the next and blue in the third.
        // For example, 0x0080FF is red 255, green 128, blue 0.
        const uint32_t c = v.doc_->active()->colour;
        const QColor chosen = QColorDialog::getColor(
            QColor(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255)), &v, "Trace colour");
        // QColorDialog returns an invalid colour when cancelled, so the trace keeps its colour.
        if (!chosen.isValid()) return false;
        return v.doc_->setActiveColour(uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 |
                                       uint32_t(chosen.blue()) << 16);
    }
    static bool insertMarker(ZchartView& v) {
        // The marker goes at the cursor, or at the plot's middle while the mouse is away.
        const double x = v.cursorX_.value_or(v.view_.xAt(v.view_.width / 2.0));
        v.doc_->insertMarker(x);
        return true;
    }
    static bool editMarker(ZchartView& v) {
        const int i = markerAtCursor(v);
        if (i < 0) return false;
        // The dialog is seeded with the marker nearest the cursor. The command fails on cancel or
        // when the document rejects the values.
        std::optional<CMarker> values = askMarker(&v, *v.doc_->markers.at(size_t(i)));
        return values && v.doc_->editMarker(size_t(i), *values);
    }
    static bool exchangeFormat(ZchartView& v) {
        DataExchangeSettings& settings = v.doc_->exchangeSettings();
        std::optional<DataExchangeFormat> values = askExchangeFormat(&v, settings.get());
        if (!values) return false;
        settings.get() = *values;
        // The edited settings are sanitised before they are stored, so only normalised values are
        // persisted.
        settings.get().sanitise();
        settings.store();
        return true;
    }
    static bool chartResults(ZchartView& v) {
        return CResultView::appendToNamedTable(
            ChartResultsTitle, prepareChartResults,
            [&v](CResultDoc& table) { return v.doc_->OnChartResults(table); });
    }
    static bool createImage(ZchartView& v) {
        // A null image means the document made none; otherwise the image opens in its own hosted
        // window.
        std::unique_ptr<ZBasicDoc> image = v.doc_->OnCreateImage();
        if (!image) return false;
        auto* view = new ZBasicView(std::move(image));
        hostWindow(view, view->windowTitle());
        return true;
    }
    static bool rowProfile(ZchartView& v) {
        ZRTrace* t = v.doc_->active();
        const double x = v.cursorX_.value_or(v.view_.xAt(v.view_.width / 2.0));
        // The profile is taken at the sample nearest the cursor's x.
        std::unique_ptr<ZRTrace> profile = ::rowProfile(*t, sampleNearX(*t, x));
        if (!profile) return false;
        auto chart = std::make_unique<xychartdoc>();
        chart->setAppState(&v.doc_->state());
        chart->OnNewDocument();
        chart->SetTitle(profile->name);
        chart->showTrace(std::move(profile));
        // The new chart is marked unmodified right after its trace is added.
        chart->SetModifiedFlag(false);
        showChartWindow(std::move(chart));
        return true;
    }
    static bool nextTrace(ZchartView& v) {
        ZchartDoc& doc = *v.doc_;
        if (doc.traceCount() < 2) return false;
        // The index wraps around, and a negative index counts as 0. With 3 traces, 2 goes to 0 and
        // -1 goes to 1.
        doc.activeTrace = int((size_t(std::max(0, doc.activeTrace)) + 1) % doc.traceCount());
        // Every view of the document redraws, so the axes and status follow the new active trace.
        doc.UpdateAllViews(nullptr, ZchartDoc::HintDisplay);
        return true;
    }
    static bool zoomSelection(ZchartView& v) {
        if (!v.doc_->selection) return false;
        v.showRange(v.doc_->selection->first, v.doc_->selection->second);
        return true;
    }

    static const CommandMap<ZchartView>& map() {
        // Built once, on first use, as a function-local static.
        static const CommandMap<ZchartView> m = [] {
            using namespace ChartCmd;
            CommandMap<ZchartView> m;
            m.on(ShellCmd::EditCopy, copy, hasTrace);
            m.on(ShellCmd::EditCut, cut, hasTrace);
            m.on(
                DeleteData, [](ZchartView& v) { return v.doc_->OnDelete(); }, hasTrace);
            m.on(Properties, traceProperties, hasTrace);
            m.on(TraceColour, colour, hasTrace);
            m.on(InsertMarker, insertMarker);
            m.on(EditMarker, editMarker, [](ZchartView& v) { return v.doc_->markers.size() > 0; });
            m.on(ExchangeSettings, exchangeFormat);
            m.on(ChartResults, chartResults, hasTrace);
            m.on(CreateImage, createImage, hasTwoDimensional);
            m.on(RowProfile, rowProfile, hasTwoDimensional);
            m.on(NextTrace, nextTrace, [](ZchartView& v) { return v.doc_->traceCount() > 1; });
            // The comma operator runs the zoom and then yields true, so these commands always
            // report success.
            m.on(ZoomInX, [](ZchartView& v) { return v.zoomX(2.0), true; });
            m.on(ZoomOutX, [](ZchartView& v) { return v.zoomX(0.5), true; });
            m.on(ZoomAll, [](ZchartView& v) { return v.showAll(), true; });
            m.on(ZoomSelection, zoomSelection, [](ZchartView& v) { return v.doc_->selection.has_value(); });
            m.on(ShellCmd::FilePrint, [](ZchartView& v) { return v.printToChosenDevice(); });
            m.on(ShellCmd::FilePrintPreview, [](ZchartView& v) { return v.showPrintPreview(); });
            return m;
        }();
        return m;
    }
};

bool ZchartView::commandState(int id, bool& enabled, bool& checked) {
    // The view's own table answers first; ids it does not know fall through to the document.
    return ZchartViewCommands::map().state(*this, id, enabled, checked) ||
           doc_->commandState(id, enabled, checked);
}

bool ZchartView::onCommand(int id) {
    bool done = false;
    // A document command runs only when the document reports it and it is enabled. Ids neither
    // side knows return false without a refresh.
    if (ZchartViewCommands::map().handles(id))
        done = ZchartViewCommands::map().run(*this, id);
    else if (bool enabled = false, checked = false; doc_->commandState(id, enabled, checked))
        done = enabled && doc_->OnCommand(id);
    else
        return false;
    // Every handled command refreshes the axes, the status panes and the plot, even one that
    // failed.
    updateAxes();
    updateStatus();
    update();
    return done;
}
