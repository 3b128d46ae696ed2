/*
 * Drives CReviewDoc's menu handlers with no window. Answers, numbers, choices and file names come
 * from the fixture's scripted prompts, and each test reads back the traces, messages, settings,
 * table rows or files a handler produced. The fixture document holds trace "y" (0, 1, 4, 9, 16 at
 * x step 0.5, in mV) and trace "flat" (5, 5, 5). Its modified flag is cleared, so a handler that
 * changes data can be seen to set it. Selections are x ranges, and the x step decides which
 * samples they cover.
 */
#include "ChartTestSupport.h"

#include "core/analysis/document/ZBasicDoc.h"
#include "core/charts/ChartCommands.h"
#include "core/charts/ChartDocuments.h"
#include "core/charts/ChartResults.h"
#include "core/db/CResultDoc.h"
#include "core/image/CZRimage.h"
#include "core/shell/ShellCommands.h"

namespace {

struct ChartDoc : ChartFixture {
    CReviewDoc doc;
    void SetUp() override {
        ChartFixture::SetUp();
        doc.OnNewDocument();
        auto y = doubleTrace({0, 1, 4, 9, 16}, "y");
        y->xStep = 0.5;
        y->yUnits = "mV";
        doc.addTrace(std::move(y));
        doc.addTrace(doubleTrace({5, 5, 5}, "flat"));
        doc.SetModifiedFlag(false);
    }
};

TEST_F(ChartDoc, ClearAsksFirstAndZeroesEverySample) {
    // The No answer makes the first clear return false with the data untouched. The Yes lets the
    // second clear zero every trace.
    prompts.answers = {UserPrompts::Answer::No, UserPrompts::Answer::Yes};
    EXPECT_FALSE(doc.OnClearTraces());
    EXPECT_EQ(doc.trace(0)->vector->getDouble(4), 16);
    EXPECT_TRUE(doc.OnClearTraces());
    EXPECT_EQ(prompts.questions[0], "Do you really want to clear all traces to zero?");
    EXPECT_EQ(rawValues(*doc.trace(1)), (std::vector<double>{0, 0, 0}));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(ChartDoc, DeleteZeroesTheSelectionOrRemovesTheTrace) {
    prompts.answers = {UserPrompts::Answer::Yes, UserPrompts::Answer::Yes};
    // x 0.5 to 1.0 covers samples 1 and 2 of y at step 0.5, and those are zeroed while the trace
    // stays.
    doc.selection = {{0.5, 1.0}};
    EXPECT_TRUE(doc.OnDelete());
    EXPECT_EQ(prompts.questions.back(), "Do you really want to delete selected data in y trace?");
    EXPECT_EQ(rawValues(*doc.trace(0)), (std::vector<double>{0, 0, 0, 9, 16}));
    doc.selection.reset();
    // With no selection the whole active trace is removed, which leaves flat as trace 0.
    EXPECT_TRUE(doc.OnDelete());
    EXPECT_EQ(prompts.questions.back(), "Do you really want to delete the y trace?");
    ASSERT_EQ(doc.traceCount(), 1u);
    EXPECT_EQ(doc.trace(0)->name, "flat");
}

TEST_F(ChartDoc, CutGivesTheClipboardTextBeforeDeleting) {
    prompts.answers = {UserPrompts::Answer::Yes};
    // x 1.0 to 1.5 covers samples 2 and 3, holding 4 and 9. They become the CRLF-separated text
    // and are then zeroed.
    doc.selection = {{1.0, 1.5}};
    std::optional<std::string> text = doc.OnCut();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "4\r\n9\r\n");
    EXPECT_EQ(prompts.questions.back(),
              "Do you really want to cut selected data from y trace to the clipboard?");
    EXPECT_EQ(rawValues(*doc.trace(0)), (std::vector<double>{0, 1, 0, 0, 16}));
    prompts.answers = {UserPrompts::Answer::No};
    doc.selection.reset();
    // Refusing the question with no selection returns no text and keeps both traces.
    EXPECT_FALSE(doc.OnCut());
    EXPECT_EQ(doc.traceCount(), 2u);
}

TEST_F(ChartDoc, AnalysesAddTracesAndBecomeActive) {
    EXPECT_TRUE(doc.OnDifferentiate());
    EXPECT_EQ(doc.active()->name, "dy/dx of y");
    // Each analysis makes its new trace active, so activeTrace is set back to y before the next
    // one.
    doc.activeTrace = 0;
    prompts.numbers = {3.0};
    EXPECT_TRUE(doc.OnSmoothing());
    EXPECT_EQ(doc.active()->name, "smoothed y");
    EXPECT_EQ(doc.smoothingWindow, 3);
    doc.activeTrace = 0;
    prompts.numbers = {0.25};
    EXPECT_TRUE(doc.OnFirFilter());
    EXPECT_EQ(doc.active()->name, "low-pass of y");
    doc.activeTrace = 0;
    prompts.numbers = {5.0}; // above half the sample rate of 2 per x unit
    // The refused cut-off adds no trace. The count of 5 is the two originals plus the derivative,
    // the smoothed and the low-pass traces.
    EXPECT_FALSE(doc.OnFirFilter());
    EXPECT_NE(prompts.messages.back().find("cut-off"), std::string::npos);
    EXPECT_EQ(doc.traceCount(), 5u);
    EXPECT_FALSE(doc.OnPsdProfile()); // five samples are too few
}

TEST_F(ChartDoc, AverageAndGoldenSearchAreShownAsMessages) {
    doc.selection = {{0.4, 1.6}};
    EXPECT_TRUE(doc.OnAverageOfSelection());
    // Samples at 0.5, 1.0 and 1.5 hold 1, 4 and 9, so the mean is 14/3 = 4.66667. The squared
    // deviations sum to 32.667, and 32.667/3 = 10.889 gives sd 3.29983, so the spread divides by
    // n, not n - 1.
    EXPECT_EQ(prompts.messages.back(), "Average of y from x=0.5 to 1.5: 4.66667 mV (sd 3.29983, 3 samples)");
    // The message's x=4 is the index of the sample holding 16, not its x value of 2.0.
    EXPECT_TRUE(doc.OnGoldenSearch());
    EXPECT_EQ(prompts.messages.back(),
              "x=4 val=16.000000 n=5"); // probes 1 and 2, then 1, 3 and 4 of the bracket
}

TEST_F(ChartDoc, ChartResultsAppendARowPerRun) {
    CResultDoc table;
    table.OnNewDocument();
    doc.SetTitle("flow.zr1");
    // The first run reports the active trace y and the second reports flat, each as a new row of
    // the same table.
    EXPECT_TRUE(doc.OnChartResults(table));
    doc.activeTrace = 1;
    EXPECT_TRUE(doc.OnChartResults(table));
    EXPECT_EQ(table.GetTitle(), "Chart-Results");
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.cellText(0, 0), "flow.zr1");
    EXPECT_EQ(table.cellText(0, 1), "y");
    // Column 4 holds the sample count 5, right-aligned in 8 characters. Column 5 matches the mean
    // of y, 30 / 5 = 6, in 10 characters with three decimals.
    EXPECT_EQ(table.cellText(0, 4), "       5");
    EXPECT_EQ(table.cellText(0, 5), "     6.000");
    EXPECT_EQ(table.cellText(0, 10), "mV");
    EXPECT_EQ(table.cellText(1, 1), "flat");
}

TEST_F(ChartDoc, CreateImageNeedsATwoDimensionalTrace) {
    // Both fixture traces are curves, so the command is refused with the message.
    EXPECT_FALSE(doc.OnCreateImage());
    EXPECT_EQ(prompts.messages.back(), ChartText::NeedsTwoDimensions);
    auto scan = std::make_unique<C2DTrace>();
    scan->vector = std::make_unique<CArrayVect1>(5);
    // Built with 5 and resized to 7, the array gives an image 7 wide and 5 high.
    scan->vector->resize(7);
    scan->name = "scan";
    doc.activeTrace = int(doc.addTrace(std::move(scan)));
    std::unique_ptr<ZBasicDoc> image = doc.OnCreateImage();
    ASSERT_TRUE(image && image->GetImage());
    EXPECT_EQ(image->GetImage()->width, 7);
    EXPECT_EQ(image->GetImage()->height, 5);
    EXPECT_EQ(image->GetTitle(), "image-of-scan");
    EXPECT_TRUE(image->IsModified());
}

TEST_F(ChartDoc, DisplayChangesAreDocumentState) {
    EXPECT_TRUE(doc.toggleHidden());
    EXPECT_EQ(doc.trace(0)->hidden, 1);
    EXPECT_TRUE(doc.setActiveColour(0x12345678));
    // Only the low 24 bits of the colour are kept, so 0x12345678 becomes 0x345678.
    EXPECT_EQ(doc.trace(0)->colour, 0x345678u);
    EXPECT_TRUE(doc.changeFullScale(2));
    EXPECT_EQ(doc.trace(0)->dispYScale, 2.0);
    // Zero and negative factors are refused here, unlike the flipped scale that trace properties
    // accept.
    EXPECT_FALSE(doc.changeFullScale(0));
    EXPECT_FALSE(doc.changeFullScale(-1));
    doc.trace(0)->yZero = -8; // values -8 ... 8
    EXPECT_TRUE(doc.minimumToBackground());
    EXPECT_EQ(doc.trace(0)->dispYOffset, 4); // 8 units at 2 per pixel
    // Linking the y axes copies trace 0's scale and offset to trace 1, and later scale changes
    // reach trace 1 too: 2 times 0.5 gives 1.0.
    doc.toggleLinkYAxis();
    EXPECT_EQ(doc.trace(1)->dispYScale, 2.0);
    EXPECT_EQ(doc.trace(1)->dispYOffset, 4);
    doc.changeFullScale(0.5);
    EXPECT_EQ(doc.trace(1)->dispYScale, 1.0);
    EXPECT_FALSE(doc.brighter()); // a curve has no picture brightness

    auto scan = std::make_unique<C2DTrace>();
    scan->vector = std::make_unique<CArrayVect1>(2);
    scan->vector->resize(2);
    scan->vector->set(0, 40, 0), scan->vector->set(0, 90, 1), scan->vector->set(1, 60, 0),
        scan->vector->set(1, 30, 1);
    scan->p1 = 500, scan->p2 = 2;
    doc.activeTrace = int(doc.addTrace(std::move(scan)));
    auto* twoD = static_cast<C2DTrace*>(doc.active());
    // For a picture trace, brighter halves p1 from 500 to 250, and each dim doubles it, 250 to 500
    // to 1000.
    EXPECT_TRUE(doc.brighter());
    EXPECT_EQ(twoD->p1, 250);
    EXPECT_TRUE(doc.dim());
    EXPECT_TRUE(doc.dim());
    EXPECT_EQ(twoD->p1, 1000);
    // Minimum to background stores the smallest value of the scan, 30, in p5.
    EXPECT_TRUE(doc.minimumToBackground());
    EXPECT_EQ(twoD->p5, 30);
}

TEST_F(ChartDoc, TracePropertiesAreCheckedBeforeTheyApply) {
    TraceProperties p = TraceProperties::of(*doc.trace(0));
    EXPECT_EQ(p.name, "y");
    EXPECT_EQ(p.xStep, 0.5);
    EXPECT_EQ(samplesText(*doc.trace(0)), "5 samples");
    p.name = "pressure";
    // start is given in seconds and kept in milliseconds, so 1.25 becomes 1250.
    p.start = 1.25;
    p.dispYScale = -2; // a flipped trace is allowed
    std::string error;
    ASSERT_TRUE(doc.setTraceProperties(0, p, error)) << error;
    EXPECT_EQ(doc.trace(0)->name, "pressure");
    EXPECT_EQ(doc.trace(0)->startMs, 1250);
    EXPECT_EQ(doc.trace(0)->dispYScale, -2);

    struct Bad {
        void (*spoil)(TraceProperties&);
    } bad[] = {
        {[](TraceProperties& q) { q.xStep = 0; }},
        {[](TraceProperties& q) { q.dispXScale = std::nan(""); }},
        {[](TraceProperties& q) { q.dispYScale = 0; }},
        {[](TraceProperties& q) { q.start = 3e6; }},
        {[](TraceProperties& q) { q.pointSize = 0; }},
    };
    // Each spoiled copy must be refused with an error text and must leave the values applied
    // earlier in place.
    for (const Bad& b : bad) {
        TraceProperties q = TraceProperties::of(*doc.trace(0));
        b.spoil(q);
        EXPECT_FALSE(doc.setTraceProperties(0, q, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(doc.trace(0)->name, "pressure");
        EXPECT_EQ(doc.trace(0)->xStep, 0.5);
    }
    // Index 9 lies past the two traces and is refused.
    EXPECT_FALSE(doc.setTraceProperties(9, p, error));
}

TEST_F(ChartDoc, MarkersAreInsertedInOrderAndEdited) {
    doc.insertMarker(1.5, "b");
    // Markers stay ordered by position, so the later insert at 0.5 comes first.
    doc.insertMarker(0.5, "a", "first");
    ASSERT_EQ(doc.markers.size(), 2u);
    EXPECT_EQ(doc.markers.at(0)->label, "first");
    CMarker values;
    values.position = 2.0;
    values.text = "moved";
    // Moving marker 0 to 2.0 sorts it behind b at 1.5, so the edited marker is now at index 1.
    EXPECT_TRUE(doc.editMarker(0, values));
    EXPECT_EQ(doc.markers.at(1)->text, "moved");
    EXPECT_EQ(doc.markers.at(0)->text, "b");
    // An index past the two markers is refused.
    EXPECT_FALSE(doc.editMarker(5, values));
}

TEST_F(ChartDoc, ExportAsksScopeFormatAndFileAndRemembersTheFormat) {
    doc.selection = {{0.5, 1.0}};
    // All traces, the selected area, text, then the file.
    prompts.choices = {1, 0, 1};
    prompts.files = {dir.file("out.txt")};
    ASSERT_TRUE(doc.OnExport());
    // x 0.5 ... 1.0 holds samples 1 and 2 of "y" (x step 0.5) but only sample 1 of "flat".
    EXPECT_EQ(readFileText(dir.file("out.txt")), "1,5\r\n4,\r\n");
    // The chosen format is remembered as the binary setting: 0 after this text export and 1 after
    // the binary one.
    EXPECT_EQ(settings().getInt("chartdoc", "binary", -1), 0);

    prompts.choices = {0, 1, 0}; // the active trace, all of it, binary
    prompts.files = {dir.file("out.bin")};
    ASSERT_TRUE(doc.OnExport());
    // The whole active trace y, 5 samples, makes up the entire file as doubles.
    EXPECT_EQ(readFileBytes(dir.file("out.bin")).size(), 5 * sizeof(double));
    EXPECT_EQ(settings().getInt("chartdoc", "binary", -1), 1);

    prompts.choices = {std::nullopt};
    // Cancelling the first choice makes the export return false.
    EXPECT_FALSE(doc.OnExport());
}

TEST_F(ChartDoc, ImportAddsTracesAfterAskingItsNumbers) {
    // The first two bytes are the header, and the rest read as 1 and 2 in 16-bit little-endian
    // order.
    writeFileBytes(dir.file("raw.bin"), {0xFF, 0xFF, 1, 0, 2, 0});
    prompts.files = {dir.file("raw.bin")};
    prompts.choices = {3};             // 2 byte unsigned integer
    prompts.numbers = {2.0, 0.0, 0.0}; // header, block size, block skip
    ASSERT_TRUE(doc.OnImport());
    ASSERT_EQ(doc.traceCount(), 3u);
    EXPECT_EQ(rawValues(*doc.active()), (std::vector<double>{1, 2}));
    // The header size given is kept in binaryImport.
    EXPECT_EQ(doc.binaryImport.skipHeader, 2u);

    writeFileText(dir.file("cols.txt"), "1,2\n3,4\n");
    prompts.files = {dir.file("cols.txt")};
    prompts.numbers = {2.0, 0.0};
    // The text import asks two numbers and no type. Its two columns become traces col1 and col2,
    // and the last one added is active.
    ASSERT_TRUE(doc.OnImport());
    EXPECT_EQ(doc.traceCount(), 5u);
    EXPECT_EQ(doc.active()->name, "col2");

    prompts.files = {dir.file("raw.bin")};
    prompts.choices = {0};
    prompts.numbers = {-1.0, 0.0, 0.0};
    // A negative header size is refused and no trace is added.
    EXPECT_FALSE(doc.OnImport());
    EXPECT_EQ(doc.traceCount(), 5u);
}

TEST_F(ChartDoc, SettingsAreReadWithTheCurrentValuesAsDefaults) {
    // Values already stored become the new document's starting values. tcSecond has nothing stored
    // and keeps 3.0.
    settings().setInt("chartdoc", "NoPtsToSample", 250);
    settings().setDouble("chartdoc", "lastTC", 0.25);
    CReviewDoc other;
    other.OnNewDocument();
    EXPECT_EQ(other.pointsToSample, 250);
    EXPECT_EQ(other.tc, 0.25);
    EXPECT_EQ(other.tcSecond, 3.0);
    other.circular = 1;
    other.tcSecond = 4.5;
    // saveSettings writes tcSecond under the key "tc" and writes lastTCradio as 0.
    other.saveSettings();
    EXPECT_EQ(settings().getInt("chartdoc", "circular", 0), 1);
    EXPECT_EQ(settings().getDouble("chartdoc", "tc", 0), 4.5);
    EXPECT_EQ(settings().getInt("chartdoc", "lastTCradio", -1), 0);
}

} // namespace

// Commands are given by number through OnCommand. commandState fills enabled and checked for
// numbers the chart's tables know, and returns false for other numbers.
TEST_F(ChartDoc, CommandsRunThroughTheDocumentWithoutAWindow) {
    using namespace ChartCmd;
    bool enabled = false, checked = false;
    // Differentiate, then the toolbar's contrast and hide-trace buttons on the new trace.
    ASSERT_TRUE(doc.commandState(Differentiate, enabled, checked));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(doc.OnCommand(Differentiate));
    ASSERT_EQ(doc.traceCount(), 3u);
    EXPECT_EQ(doc.active()->name, "dy/dx of y");
    const double scale = doc.active()->dispYScale;
    EXPECT_TRUE(doc.OnCommand(ShellCmd::ContrastDown));
    // ContrastDown doubles the display scale of the active trace.
    EXPECT_EQ(doc.active()->dispYScale, scale * 2);
    EXPECT_TRUE(doc.OnCommand(ShellCmd::HideTrace));
    ASSERT_TRUE(doc.commandState(ShellCmd::HideTrace, enabled, checked));
    EXPECT_TRUE(checked);
    // Brighter and dim need a picture trace; the link toggles and shows its check.
    ASSERT_TRUE(doc.commandState(ShellCmd::DimBrighter, enabled, checked));
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(doc.OnCommand(ShellCmd::DimBrighter));
    EXPECT_TRUE(doc.OnCommand(LinkYAxis));
    ASSERT_TRUE(doc.commandState(LinkYAxis, enabled, checked));
    EXPECT_TRUE(checked);
    // Save and Save As still reach the base, with the chart's filter.
    ASSERT_TRUE(doc.commandState(ShellCmd::FileSave, enabled, checked));
    EXPECT_EQ(doc.saveFilter(), "Chart files (*.zr1)|*.zr1||");
    // A number no table gives is not the chart's.
    EXPECT_FALSE(doc.commandState(1, enabled, checked));
}
