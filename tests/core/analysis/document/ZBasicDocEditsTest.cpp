// The document operations behind the image window's dialogs, clipboard and
// routing: each runs headless and leaves the document as the window shows it.

#include "ZBasicDocTestSupport.h"

#include "core/analysis/ImageCommands.h"
#include "core/analysis/filters/FocusMeasureSwitch.h"
#include "core/dimensions/CapillaryWidth.h"
#include "core/dimensions/DimensionCommands.h"
#include "core/image/GreyConversion.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/ShellCommands.h"

#include <cstdlib>
#include <filesystem>

using ZBasicDocEdits = ImageDocFixture;

namespace {
int addLine(CDimList& list, DimPoint a, DimPoint b) {
    const int i = list.Add(a, 0);
    list.at(i)->AddPoint(b);
    list.current = i;
    return i;
}

// Counts the updates the document sends, with their hints.
struct HintRecorder : DocumentView {
    std::vector<long> hints;
    void OnUpdate(DocumentView*, long hint, void*) override { hints.push_back(hint); }
};
} // namespace

TEST_F(ZBasicDocEdits, PasteReplacesTheImageUndoably) {
    auto doc = newDocWithImage(8, 6);
    doc->undoImage = std::make_unique<CZRimage>();
    doc->palette = 3;
    doc->history.clear();
    // Nothing usable on the clipboard: the picture stays and nothing is recorded.
    EXPECT_FALSE(doc->pasteImage(nullptr));
    EXPECT_FALSE(doc->pasteImage(std::make_unique<CZRimage>()));
    EXPECT_EQ(doc->history, "");
    EXPECT_FALSE(doc->IsModified());

    ASSERT_TRUE(doc->pasteImage(makeGrey(4, 2, [](int x, int) { return 200 + x; })));
    EXPECT_EQ(doc->GetImage()->width, 4);
    EXPECT_EQ(doc->GetImage()->palette, 3);
    EXPECT_EQ(doc->history, "pasted\r\n");
    EXPECT_EQ(doc->imageChanged, 1);
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->Undo()); // the picture before the paste comes back
    EXPECT_EQ(doc->GetImage()->width, 8);
    EXPECT_EQ(doc->GetImage()->getPixel(1, 0), 10);

    auto empty = newDoc(); // a new document gets an undo image with its first picture
    ASSERT_TRUE(empty->pasteImage(makeGrey(4, 2, [](int, int) { return 1; })));
    EXPECT_NE(empty->undoImage, nullptr);
}

TEST_F(ZBasicDocEdits, RoundRoiTogglesAndSquaresTheRoi) {
    struct Case {
        ArchiveRect roi;
        ArchiveRect squared;
    };
    const Case cases[] = {
        {{10, 20, 50, 40}, {20, 20, 40, 40}}, // wide: the square of the height about the centre
        {{0, 0, 9, 31}, {0, 11, 8, 19}},      // tall, odd sizes: halves round down
        {{}, {}},                             // no ROI: only the flag
    };
    for (const Case& c : cases) {
        auto doc = newDocWithImage();
        doc->roi = c.roi;
        ASSERT_TRUE(doc->OnCommand(ImageCmd::RoundRoi));
        EXPECT_TRUE(doc->roiIsRound());
        EXPECT_TRUE(doc->IsCommandChecked(ImageCmd::RoundRoi));
        EXPECT_EQ(doc->roi, c.squared);
        ASSERT_TRUE(doc->OnCommand(ImageCmd::RoundRoi));
        EXPECT_FALSE(doc->roiIsRound());
        EXPECT_EQ(doc->roi, c.squared); // switching off keeps the square
    }
}

TEST_F(ZBasicDocEdits, NotesEditTheHistoryWithPlainLineEnds) {
    auto doc = newDocWithImage();
    doc->history = "Blur 1.0\r\nundo\r\n";
    doc->imageFileName = "a.bmp";
    EXPECT_EQ(doc->historyForEditing(), "Blur 1.0\nundo\n");
    doc->setNotes("Blur 1.0\nchecked by hand\n", "a.bmp");
    EXPECT_EQ(doc->history, "Blur 1.0\r\nchecked by hand\r\n");
    EXPECT_EQ(doc->imageChanged, 0); // same picture file: nothing to write
    EXPECT_TRUE(doc->IsModified());
    doc->setNotes("", "b.bmp");
    EXPECT_EQ(doc->imageFileName, "b.bmp");
    EXPECT_EQ(doc->imageChanged, 1);
}

TEST_F(ZBasicDocEdits, CurrentDimensionWidthRotationAndDelete) {
    auto doc = newDocWithImage(64, 48);
    HintRecorder view;
    doc->AddView(&view);
    // Nothing to act on without a current dimension.
    EXPECT_FALSE(doc->setCurrentDimWidth(3));
    EXPECT_FALSE(doc->rotateSelectedDims(90));
    EXPECT_FALSE(doc->deleteCurrentDim());
    bool enabled = true, checked = false;
    ASSERT_TRUE(doc->commandState(DimCmd::DeleteDim, enabled, checked));
    EXPECT_FALSE(enabled);

    CDimList& list = doc->currentDimList();
    addLine(list, {10, 10}, {30, 10});
    for (int bad : {0, 400}) EXPECT_FALSE(doc->setCurrentDimWidth(bad)) << bad;
    ASSERT_TRUE(doc->setCurrentDimWidth(5));
    EXPECT_EQ(list.at(0)->width, 5);

    list.at(0)->selected = true;
    ASSERT_TRUE(doc->rotateSelectedDims(90));
    EXPECT_DOUBLE_EQ(ZBasicDoc::storedRotationAngle(), 90.0);
    const DimPoint a = list.at(0)->points[0], b = list.at(0)->points[1];
    EXPECT_NEAR(a.x, b.x, 1);                // upright now, about the same centre
    EXPECT_NEAR(std::abs(b.y - a.y), 20, 1); // the rotation rounds to whole pixels
    EXPECT_EQ((a.y + b.y) / 2, 10);

    view.hints.clear();
    ASSERT_TRUE(doc->OnCommand(DimCmd::DeleteDim));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.current, -1);
    EXPECT_EQ(view.hints, std::vector<long>{ZBasicDoc::HintDimensionList});
    doc->RemoveView(&view);
}

TEST_F(ZBasicDocEdits, AcceptedCapillaryWidthLabelsALineWithoutOne) {
    // A dark vertical band 6 pixels wide on a bright background, crossed by a line.
    auto doc = newDoc();
    doc->image = makeGrey(64, 48, [](int x, int) { return x >= 29 && x < 35 ? 40 : 200; });
    EXPECT_LT(doc->measureCurrentDimWidth().width, 0); // no line
    addLine(doc->currentDimList(), {10, 24}, {54, 24});
    const CapillaryWidth w = doc->measureCurrentDimWidth();
    ASSERT_GT(w.width, 0);
    EXPECT_NEAR(w.width, 6, 1.5);
    doc->SetUnits(true, "um");
    doc->xScale = doc->yScale = 2.0;
    const CapillaryWidth scaled = doc->measureCurrentDimWidth();
    EXPECT_NEAR(scaled.width, 2 * w.width, 1e-9);
    EXPECT_EQ(doc->capillaryWidthText(12.34), "12.3 um");
    ASSERT_TRUE(doc->acceptCapillaryWidth(12.34));
    EXPECT_EQ(doc->currentDimList().currentDim()->label, "w=12.3 um");
    // A label the user gave the line stays.
    doc->currentDimList().currentDim()->label = "loop 3";
    ASSERT_TRUE(doc->acceptCapillaryWidth(14.0));
    EXPECT_EQ(doc->currentDimList().currentDim()->label, "loop 3");
}

TEST_F(ZBasicDocEdits, DialogSettingsShareOneSetOfDefaults) {
    const CapillaryWidthSettings defaults = readCapillaryWidthSettings();
    EXPECT_EQ(defaults.method, CapillaryWidthSettings{}.method);
    EXPECT_EQ(defaults.fraction, CapillaryWidthSettings{}.fraction);
    storeCapillaryWidthSettings({1, 0.5});
    EXPECT_EQ(readCapillaryWidthSettings().method, 1);
    EXPECT_EQ(readCapillaryWidthSettings().fraction, 0.5);

    const RgbWeights before = rgbWeights();
    storeRgbWeights({0.5, 0.25, 0.25});
    EXPECT_EQ(rgbWeights(), (RgbWeights{0.5, 0.25, 0.25}));
    EXPECT_EQ(settings().getDouble("Settings", "green", 0), 0.25);
    storeRgbWeights(before);

    EXPECT_FALSE(storedFocusMeasureEnabled());
    storeFocusMeasureEnabled(true);
    EXPECT_EQ(settings().getInt("focus", "enable", 0), 1);
    EXPECT_TRUE(storedFocusMeasureEnabled());
}

TEST_F(ZBasicDocEdits, SaveAndSaveAsAreTheDocumentsOwn) {
    auto doc = newDocWithImage();
    doc->SetTitle("scan");
    bool enabled = false, checked = true;
    ASSERT_TRUE(doc->commandState(ShellCmd::FileSave, enabled, checked));
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(checked);
    // A new document asks for a name; Cancel saves nothing.
    EXPECT_FALSE(doc->OnCommand(ShellCmd::FileSave));
    EXPECT_EQ(prompts.fileTitles, std::vector<std::string>{"Save image"});

    const std::string path = dir.file("first");
    prompts.files.push_back(path); // the extension is added
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(doc->OnCommand(ShellCmd::FileSave));
    EXPECT_EQ(doc->GetPathName(), path + ".cs1");
    EXPECT_TRUE(std::filesystem::exists(path + ".cs1"));
    EXPECT_FALSE(doc->IsModified());
    // Save again writes without asking; Save As asks.
    ASSERT_TRUE(doc->OnCommand(ShellCmd::FileSave));
    EXPECT_EQ(prompts.fileTitles.size(), 2u);
    prompts.files.push_back(dir.file("second.cs1"));
    ASSERT_TRUE(doc->OnCommand(ShellCmd::FileSaveAs));
    EXPECT_EQ(doc->GetPathName(), dir.file("second.cs1"));
}
