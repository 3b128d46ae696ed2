// Image document commands: calibration and its table, the command frame and
// undo, duplicate, subtract, dust marks, dimension import and trimming.

#include "ZBasicDocTestSupport.h"

#include "core/analysis/ImageCommands.h"
#include "core/analysis/capillaries/FindCapillaries.h"
#include "core/analysis/document/DustMask.h"
#include "core/analysis/document/ZBasicDocTools.h"
#include "core/dimensions/DimListFile.h"
#include "core/dimensions/DimensionCommands.h"
#include "core/dimensions/ZDimDoc.h"
#include "core/settings/SettingsStore.h"

#include <cstring>

using ZBasicDocCommands = ImageDocFixture;

namespace {
// Adds a two-point line to the list: Add creates the entry at a and returns its index, and
// AddPoint then appends b to that same entry.
void addLine(CDimList& list, DimPoint a, DimPoint b) {
    int i = list.Add(a, 0);
    list.at(i)->AddPoint(b);
}
} // namespace

TEST_F(ZBasicDocCommands, CalibrationFromOneOrTwoLines) {
    auto doc = newDoc();
    addLine(doc->lists[0], {0, 0}, {200, 0});
    addLine(doc->lists[0], {0, 0}, {0, 100});
    // With a 200-pixel horizontal line and a 100-pixel vertical line, the scales come out as
    // 100/200 = 0.5 and 100/100 = 1.0; the last argument false records the calibration in the
    // magnification table and the settings but does not store magx as the default.
    doc->calibrate(100, 100, "x10", false);
    EXPECT_DOUBLE_EQ(doc->xScale, 0.5);
    EXPECT_DOUBLE_EQ(doc->yScale, 1.0);
    EXPECT_EQ(doc->calibrated, 1);
    EXPECT_EQ(MagTableCount(), 1);
    EXPECT_EQ(settings().getInt("settings", "calibrated", 0), 1);
    EXPECT_EQ(settings().getDouble("settings", "magx", -1), -1); // not made the default

    auto single = newDoc();
    addLine(single->lists[0], {10, 10}, {50, 30}); // extents 40 and 20
    // A single line sets both axes from its own extents, 20/40 = 0.5 and 20/20 = 1.0, and passing
    // true stores the x scale as the default magx.
    single->calibrate(20, 20, "one", true);
    EXPECT_DOUBLE_EQ(single->xScale, 0.5);
    EXPECT_DOUBLE_EQ(single->yScale, 1.0);
    EXPECT_DOUBLE_EQ(settings().getDouble("settings", "magx", -1), 0.5);

    auto flat = newDoc();
    flat->xScale = 3;
    addLine(flat->lists[0], {10, 10}, {10, 10}); // zero extents: keep x, copy it to y
    flat->calibrate(20, 20, "zero", false);
    EXPECT_DOUBLE_EQ(flat->xScale, 3);
    EXPECT_DOUBLE_EQ(flat->yScale, 3);
    addLine(flat->lists[0], {0, 0}, {0, 0});
    // The first line now spans x from 10 to 40 while every line still has zero y extent, so x
    // becomes 20 over 30 pixels and y copies it; the 7 asked for y is not used.
    flat->lists[0].at(0)->AddPoint({40, 10});
    flat->calibrate(20, 7, "y only zero", false);
    EXPECT_DOUBLE_EQ(flat->xScale, 20.0 / 30);
    EXPECT_DOUBLE_EQ(flat->yScale, 20.0 / 30);
}

TEST_F(ZBasicDocCommands, MagnificationTableSlotsAreNotReused) {
    MagTableAdd({1, 1, "a", 1});
    MagTableAdd({2, 2, "b", 2});
    MagTableAdd({3, 3, "c", 3});
    // Removing slot 0 shifts the later entries down, so "b" is read at index 0, while the settings
    // counter nextmag keeps counting and the fourth entry is stored under section "mag3".
    ASSERT_TRUE(MagTableRemove(0));
    EXPECT_EQ(MagTableCount(), 2);
    Magnification m;
    ASSERT_TRUE(MagTableGet(0, m));
    EXPECT_EQ(m.name, "b");
    MagTableAdd({4, 4, "d", 4});
    EXPECT_EQ(settings().getInt("settings", "nextmag", 0), 4);
    EXPECT_EQ(settings().getString("mag3", "magname", ""), "d");
    ASSERT_TRUE(MagTableGet(2, m));
    EXPECT_EQ(m.name, "d");
    Magnification untouched{9, 9, "keep", 9};
    // A failed MagTableGet leaves the output untouched, as the name "keep" shows; indices outside
    // 0..Count-1 fail for both get and remove.
    EXPECT_FALSE(MagTableGet(3, untouched));
    EXPECT_FALSE(MagTableGet(-1, untouched));
    EXPECT_EQ(untouched.name, "keep");
    EXPECT_FALSE(MagTableRemove(5));
}

TEST_F(ZBasicDocCommands, SettingsAreReadWhenTheDocumentIsCreated) {
    settings().setInt("settings", "targetx", 11);
    settings().setDouble("settings", "magx", 0.7);
    settings().setString("settings", "userunits", "mm");
    settings().setInt("grid", "gridstyle", 1);
    settings().setDouble("grid", "grid spacing", 25);
    settings().setInt("dimlistN", "colour", 0x010203);
    settings().setInt("dimlistD", "colour", 0x040506);
    // The document reads all of these settings when it is constructed. The dust-mask list takes
    // the "dimlistD" colour, like the AMC list, and the amber list keeps 0x0080FF because no
    // setting was written for it.
    auto doc = newDoc();
    EXPECT_EQ(doc->target.x, 11);
    EXPECT_DOUBLE_EQ(doc->xScale, 0.7);
    EXPECT_EQ(doc->userUnits, "mm");
    EXPECT_EQ(doc->gridStyle, 1);
    EXPECT_DOUBLE_EQ(doc->gridSpacing, 25);
    EXPECT_EQ(doc->lists[ZBasicDoc::NNList].colour, 0x010203u);
    EXPECT_EQ(doc->lists[ZBasicDoc::AmcList].colour, 0x040506u);
    EXPECT_EQ(doc->lists[ZBasicDoc::DustmaskList].colour, 0x040506u);
    EXPECT_EQ(doc->lists[ZBasicDoc::AmberList].colour, 0x0080FFu);
    EXPECT_EQ(doc->GetUnitName(), "pixel");
    doc->SetUnits(true, "um");
    EXPECT_EQ(doc->GetUnitName(), "um");
    // A width set for a list is what the next document starts with.
    doc->currentList = ZBasicDoc::VoronoiList;
    doc->SetCurrentListWidth(4);
    EXPECT_EQ(newDoc()->lists[ZBasicDoc::VoronoiList].width, 4);
}

TEST_F(ZBasicDocCommands, CommandFrameUndoAndHistory) {
    auto doc = newDocWithImage(8, 6);
    auto invert = [](CZRimage& region) {
        for (int y = 0; y < region.height; ++y)
            for (int x = 0; x < region.width; ++x) region.row(y)[x] = uint8_t(255 - region.row(y)[x]);
    };
    EXPECT_FALSE(doc->Undo()); // nothing stored yet: the picture stays
    // The fixture's pixel at (x, y) is x * 10 + y, so (2, 1) starts at 21 and reads 234 once
    // inverted.
    ASSERT_TRUE(doc->runImageCommand("Invert", invert));
    EXPECT_EQ(doc->history, "Invert\r\n");
    EXPECT_EQ(doc->GetImage()->getPixel(2, 1), 255 - 21);
    EXPECT_EQ(doc->imageChanged, 1);
    EXPECT_TRUE(doc->IsModified());

    doc->roi = {1, 1, 3, 3};
    // With an ROI set, only the ROI is handed to the command, and the history line gains the ROI
    // corners; (4, 1) lies outside and keeps its inverted value 214.
    ASSERT_TRUE(doc->runImageCommand("Invert", invert));
    EXPECT_EQ(doc->history, "Invert\r\nInvert ROI (1,1)-(3,3).\r\n");
    EXPECT_EQ(doc->GetImage()->getPixel(2, 1), 21);       // inside: back again
    EXPECT_EQ(doc->GetImage()->getPixel(4, 1), 255 - 41); // outside: untouched

    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(doc->GetImage()->getPixel(2, 1), 255 - 21);
    // Undo swaps the current picture with the stored one, so a second swap brings the change back,
    // and each swap is logged as "undo".
    ASSERT_TRUE(doc->Redo()); // a second undo restores the change
    EXPECT_EQ(doc->GetImage()->getPixel(2, 1), 21);
    EXPECT_TRUE(doc->history.ends_with("undo\r\nundo\r\n"));
}

TEST_F(ZBasicDocCommands, FilterCommandsRunInTheFrame) {
    auto doc = newDocWithImage(8, 6);
    doc->roi = {0, 0, 4, 4};
    FilterParameters p;
    // Negative inside ROI 0..4 turns (1, 1) from 11 into 244, while (5, 1) outside keeps 51.
    ASSERT_TRUE(doc->runFilter(FilterCommand::Negative, p));
    EXPECT_EQ(doc->history, "Invert ROI (0,0)-(4,4).\r\n");
    EXPECT_EQ(doc->GetImage()->getPixel(1, 1), 255 - 11);
    EXPECT_EQ(doc->GetImage()->getPixel(5, 1), 51);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(doc->GetImage()->getPixel(1, 1), 11);

    // Bin: the whole image, the scales and the dimensions follow.
    doc->lists[0].Add({6, 4}, 0);
    doc->xScale = 0.5;
    // Binning halves the width from 8 to 4, doubles both scales (x from 0.5 to 1.0) and halves the
    // dimension points, so (6, 4) becomes (3, 2).
    ASSERT_TRUE(doc->OnFilterCommand(ImageCmd::Bin, true));
    EXPECT_EQ(doc->GetImage()->width, 4);
    EXPECT_DOUBLE_EQ(doc->xScale, 1.0);
    EXPECT_DOUBLE_EQ(doc->yScale, 2.0);
    EXPECT_EQ(doc->lists[0].at(0)->points[0], (DimPoint{3, 2}));
    EXPECT_TRUE(doc->history.ends_with("binned\r\n"));

    // A window size asked through the prompts is stored.
    auto low = newDocWithImage(20, 20);
    ASSERT_TRUE(low->OnFilterCommand(ImageCmd::LowPass));
    // The window size comes from the fixture's prompt answers and is written into the history
    // text.
    EXPECT_EQ(low->history, "Low pass (5x5)\r\n");
    EXPECT_FALSE(newDoc()->OnFilterCommand(ImageCmd::LowPass)); // no image: nothing
}

TEST_F(ZBasicDocCommands, DuplicateCopiesRecordAndPixels) {
    auto doc = newDocWithImage();
    doc->SetTitle("my image.cs1");
    doc->history = "h\r\n";
    doc->imageFileName = "x.bmp";
    doc->xScale = 0.3;
    doc->lists[2].Add({1, 2}, 0);
    doc->saveCount = 4;
    auto copy = doc->duplicate();
    // The title has its spaces replaced by '-', loses its extension and gains "-copy", so "my
    // image.cs1" becomes "my-image-copy".
    EXPECT_EQ(copy->GetTitle(), "my-image-copy");
    EXPECT_EQ(copy->history, "h\r\n Copy of my image.cs1 ");
    // The copy has no image file name and is flagged as changed, so its pixels are written when it
    // is saved; the source document's saveCount stays at 4.
    EXPECT_EQ(copy->imageFileName, "");
    EXPECT_EQ(copy->imageChanged, 1);
    EXPECT_TRUE(copy->IsModified());
    EXPECT_DOUBLE_EQ(copy->xScale, 0.3);
    EXPECT_EQ(copy->lists[2].GetCount(), 1);
    ASSERT_NE(copy->GetImage(), doc->GetImage());
    EXPECT_EQ(copy->GetImage()->getPixel(3, 2), 32);
    EXPECT_EQ(doc->saveCount, 4);
}

TEST_F(ZBasicDocCommands, SubtractImageClampsAtZero) {
    auto doc = newDocWithImage(8, 6);
    auto other = makeGrey(4, 3, [](int, int) { return 25; });
    ASSERT_TRUE(other->save(dir.file("dark.bmp")));
    // The 25-valued picture is only 4 x 3, so subtraction covers just that corner, clamping 0 - 25
    // to 0 and giving 32 - 25 = 7 at (3, 2), while (6, 4) keeps 64.
    ASSERT_TRUE(doc->subtractImage(dir.file("dark.bmp")));
    EXPECT_EQ(doc->GetImage()->getPixel(0, 0), 0);  // 0 - 25
    EXPECT_EQ(doc->GetImage()->getPixel(3, 2), 7);  // 32 - 25
    EXPECT_EQ(doc->GetImage()->getPixel(6, 4), 64); // beyond the other picture
    EXPECT_EQ(doc->history, " subracted" + dir.file("dark.bmp") + "\r\n");
    EXPECT_FALSE(doc->subtractImage(dir.file("none.bmp")));
}

TEST_F(ZBasicDocCommands, BorderFillOfDustMarks) {
    auto image = makeGrey(12, 10, [](int x, int y) { return (x * 37 + y * 91) % 256; });
    CZRimage before;
    before.copyFrom(*image);
    // Rectangle {1, 2, 11, 9} has W = 10 and H = 7. Only pixels strictly inside the border columns
    // 1 and 10 and the border rows 2 and 8 are refilled, each with half the sum of the vertical
    // blend between rows 2 and 8 and the horizontal blend between columns 1 and 10, truncated to
    // an integer.
    fillFromBorder(*image, {1, 2, 11, 9}); // W 10, H 7
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            int want = before.getPixel(x, y);
            if (x > 1 && x < 10 && y > 2 && y < 8) {
                const double fx = (x - 1) / 10.0, fy = (y - 2) / 7.0;
                // For example, (6, 5) has fx = 5/10 = 0.5 and fy = 3/7, so the new value is the
                // average of the row blend and the column blend at those fractions.
                want = int(0.5 * (before.getPixel(x, 8) * fy + before.getPixel(x, 2) * (1 - fy) +
                                  before.getPixel(10, y) * fx + before.getPixel(1, y) * (1 - fx)));
            }
            EXPECT_EQ(image->getPixel(x, y), want) << x << "," << y;
        }
    }
    CZRimage narrow;
    narrow.copyFrom(*image);
    // Columns 3 and 4 are both border columns, so there is nothing to fill; the second rectangle
    // is clipped to rows and columns 0..1, all border, and the memcmp confirms that neither call
    // changes a byte.
    fillFromBorder(*image, {3, 3, 5, 9});     // two pixels wide: no interior
    fillFromBorder(*image, {-20, -20, 2, 2}); // clipped to two pixels
    EXPECT_EQ(std::memcmp(image->data, narrow.data, size_t(image->stride * image->height)), 0);
}

TEST_F(ZBasicDocCommands, DustMaskFileFilterAndSingleMark) {
    state.dataFolder = dir.path().string() + "/";
    auto doc = newDocWithImage(12, 12);
    // The first mark is the rectangle 2..8; the second is only two pixels wide, so it has no
    // interior to fill.
    doc->lists[ZBasicDoc::DustmaskList].Add({2, 2}, CDimList::KindRect);
    doc->lists[ZBasicDoc::DustmaskList].at(0)->AddPoint({8, 8});
    doc->lists[ZBasicDoc::DustmaskList].Add({0, 0}, CDimList::KindRect);
    doc->lists[ZBasicDoc::DustmaskList].at(1)->AddPoint({2, 1}); // narrower than three pixels
    ASSERT_TRUE(doc->saveDustMask(dir.file("mask.dm")));
    // The settings keep only the mask's file name, while dataFolder points at the test directory.
    EXPECT_EQ(settings().getString("dustmask", "filename", ""), "mask.dm");

    CZRimage before;
    before.copyFrom(*doc->GetImage());
    doc->ApplyDustMask();
    EXPECT_EQ(doc->history, "Remove Dust\r\n");
    EXPECT_EQ(doc->GetImage()->getPixel(0, 0), before.getPixel(0, 0));
    EXPECT_EQ(doc->GetImage()->getPixel(2, 2), before.getPixel(2, 2)); // the border stays
    // Pixel (4, 5): fx = 2/6, fy = 3/6 over the rectangle 2..8.
    const double expect = 0.5 * (before.getPixel(4, 7) * 0.5 + before.getPixel(4, 2) * 0.5 +
                                 before.getPixel(7, 5) * (2.0 / 6) + before.getPixel(2, 5) * (4.0 / 6));
    // Over the rectangle 2..8, W = H = 6 and the far border is row and column 7, so (4, 5) gets fx
    // = 2/6 and fy = 3/6, matching expect.
    EXPECT_EQ(doc->GetImage()->getPixel(4, 5), int(expect));
    // Applying the mask also hides the dust-mask list.
    EXPECT_TRUE(doc->lists[ZBasicDoc::DustmaskList].hidden);

    // A new document with the filter on reads the mask and fills on load.
    auto saved = makeGrey(12, 12, [](int x, int y) { return x * 10 + y; });
    ASSERT_TRUE(saved->save(dir.file("p.bmp")));
    auto other = newDoc();
    ASSERT_FALSE(other->loadDustMask(dir.file("none.dm")));
    ASSERT_TRUE(other->loadDustMask(dir.file("mask.dm")));
    // Loading a mask switches the shared filter on, so LoadImageFile fills the marked areas right
    // after reading the pixels.
    EXPECT_TRUE(ZBasicDoc::dustMaskFilterOn());
    ASSERT_TRUE(other->LoadImageFile(dir.file("p.bmp")));
    EXPECT_EQ(other->GetImage()->getPixel(4, 5), int(expect));
    other->setDustMaskFilter(false); // back to the file's pixels
    // Turning the filter off brings back the file's pixel, 4 * 10 + 5 = 45.
    EXPECT_EQ(other->GetImage()->getPixel(4, 5), 45);

    EXPECT_FALSE(other->removeSingleDustMark()); // needs an ROI
    other->roi = {2, 2, 8, 8};
    // With an ROI set, the single-mark command fills that rectangle the way a mask entry would,
    // giving the same value at (4, 5).
    ASSERT_TRUE(other->removeSingleDustMark());
    EXPECT_EQ(other->GetImage()->getPixel(4, 5), int(expect));
    EXPECT_EQ(other->history, "Remove Dust ROI (2,2)-(8,8).\r\n");
}

TEST_F(ZBasicDocCommands, ImportDimensionsAndTrimToRoi) {
    writeFileText(dir.file("pts.txt"), "3\n1.9 2.2\n40 50\n-3.7 8\n");
    auto doc = newDoc();
    // The first line holds the count, and coordinates are truncated toward zero, so 1.9 becomes 1
    // and -3.7 becomes -3; each point's label is its 1-based position in the file, which is "3"
    // for the third point.
    ASSERT_TRUE(doc->importDimensions(dir.file("pts.txt")));
    ASSERT_EQ(doc->lists[0].GetCount(), 3);
    EXPECT_EQ(doc->lists[0].at(0)->points[0], (DimPoint{1, 2}));
    EXPECT_EQ(doc->lists[0].at(2)->points[0], (DimPoint{-3, 8}));
    EXPECT_EQ(doc->lists[0].at(2)->label, "3");
    writeFileText(dir.file("short.txt"), "100000000\n1 1\n");
    // A count larger than the number of points that follow still imports the pairs present, here
    // one more point.
    ASSERT_TRUE(doc->importDimensions(dir.file("short.txt")));
    EXPECT_EQ(doc->lists[0].GetCount(), 4);
    EXPECT_FALSE(doc->importDimensions(dir.file("none.txt")));

    EXPECT_FALSE(doc->trimToRoi());
    doc->roi = {0, 0, 20, 20};
    // Trimming keeps only the dimensions inside ROI 0..20, so of the four points (1, 2) and (1, 1)
    // remain.
    ASSERT_TRUE(doc->trimToRoi());
    EXPECT_EQ(doc->lists[0].GetCount(), 2); // (40, 50) and (-3, 8) lie outside
}

TEST_F(ZBasicDocCommands, OffsetAllMovesListsRoiTargetAndOrigin) {
    auto doc = newDoc();
    doc->lists[5].Add({10, 10}, 0);
    doc->roi = {5, 5, 15, 15};
    doc->target = {1, 2};
    // The same (-5, 3) shift applies to the list points, the ROI and the target, and it is also
    // recorded in origin.
    doc->OffsetAll(-5, 3);
    EXPECT_EQ(doc->lists[5].at(0)->points[0], (DimPoint{5, 13}));
    EXPECT_EQ(doc->roi, (ArchiveRect{0, 8, 10, 18}));
    EXPECT_EQ(doc->target, (ArchivePoint{-4, 5}));
    EXPECT_EQ(doc->origin, (ArchivePoint{-5, 3}));
}

TEST_F(ZBasicDocCommands, MenuCommandsByIdentifier) {
    auto doc = newDocWithImage(8, 8);
    ASSERT_TRUE(doc->OnCommand(ImageCmd::PaletteMulticolour)); // "&Multicolour"
    EXPECT_EQ(doc->palette, 5);
    EXPECT_TRUE(doc->IsCommandChecked(ImageCmd::PaletteMulticolour));
    EXPECT_FALSE(doc->IsCommandChecked(ImageCmd::PaletteGrey));
    doc->SetModifiedFlag(false);
    // Toggling the grid writes gridshow to the settings and marks the document modified, because
    // the switch is saved with the document.
    ASSERT_TRUE(doc->OnCommand(ImageCmd::GridToggle));
    EXPECT_EQ(settings().getInt("grid", "gridshow", 0), 1);
    EXPECT_TRUE(doc->IsCommandChecked(ImageCmd::GridToggle));
    EXPECT_TRUE(doc->IsModified());                  // the record holds the grid switch
    ASSERT_TRUE(doc->OnCommand(ImageCmd::Negative)); // "Ne&gative" through the filter table
    EXPECT_EQ(doc->GetImage()->getPixel(1, 0), 255 - 10);
    ASSERT_TRUE(doc->OnCommand(ImageCmd::Undo));
    EXPECT_EQ(doc->GetImage()->getPixel(1, 0), 10);
    EXPECT_FALSE(doc->OnCommand(DimCmd::TrimToRoi)); // trim needs an ROI
    EXPECT_FALSE(doc->OnCommand(12345));
}

TEST_F(ZBasicDocCommands, TheRoiStaysOnThePictureWhereverItIsSet) {
    auto doc = newDocWithImage(20, 16);
    const struct {
        ArchiveRect asked, kept;
    } cases[] = {
        {{-5, -5, 10, 10}, {0, 0, 10, 10}},
        {{12, 8, 40, 30}, {12, 8, 20, 16}},
        {{30, 30, 40, 40}, {}}, // off the picture altogether: no ROI
        {{15, 12, 5, 4}, {5, 4, 15, 12}},
    };
    for (const auto& c : cases) {
        // setRoi orders reversed corners and clips the rectangle to the 20 x 16 picture; a
        // rectangle with no part on the picture leaves an empty ROI.
        doc->setRoi(c.asked);
        EXPECT_EQ(doc->roi, c.kept);
    }

    // Drawn and moved with the mouse past the edge.
    setCurrentTool(Tool::Roi);
    ZBasicDocTools target(*doc);
    ImageTools tools;
    tools.press(target, {10, 10}, {});
    tools.move(target, {35, 25}, {}, true);
    tools.release(target, {35, 25}, {});
    // The ROI tool dragged out to (35, 25) is clipped to the picture edge, giving (10, 10, 20,
    // 16).
    EXPECT_EQ(doc->roi, (ArchiveRect{10, 10, 20, 16}));
    setCurrentTool(Tool::Select);
    tools.press(target, {12, 12}, {});
    tools.move(target, {2, 2}, {}, true);
    // Pressing inside the ROI with the select tool drags it by (-10, -10), so it keeps its 10 x 6
    // size and moves to (0, 0, 10, 6).
    EXPECT_EQ(doc->roi, (ArchiveRect{0, 0, 10, 6}));
    tools.release(target, {2, 2}, {});
    // The current tool is set through a free function, so it is put back to Select and later tests
    // start with it.
    setCurrentTool(Tool::Select);
}

TEST_F(ZBasicDocCommands, DensityDividesByThePartOfTheRoiOnThePicture) {
    auto doc = newDocWithImage(20, 16);
    for (auto [x, y] : {std::pair{12, 10}, {18, 14}, {2, 2}}) doc->currentDimList().Add({x, y}, 0);
    doc->roi = {10, 8, 40, 40}; // as an older record may hold it
    doc->calibrated = 1;
    // The ROI is clipped to 10 x 8 pixels on the 20 x 16 picture; at scale 100 that part is 0.8
    // mm2.
    doc->xScale = doc->yScale = 100.0; // the part on the picture, 10 x 8 pixels, is 0.8 mm2
    FindCapillariesOutcome out;
    ASSERT_TRUE(findCapillaries(*doc, out));
    EXPECT_EQ(out.count, 2);
    EXPECT_DOUBLE_EQ(out.report.area, 0.8);
    // Only (12, 10) and (18, 14) lie in the ROI, so the count is 2 and the density is 2 / 0.8 =
    // 2.5.
    EXPECT_DOUBLE_EQ(out.report.density, 2.5);
}

TEST_F(ZBasicDocCommands, SwitchListLeavesTheDustMaskListAndHideDimensionsHidesTheCurrentList) {
    auto doc = newDocWithImage(20, 16);
    // Editing the dust mask makes its list current and visible, and SwitchList shows as checked
    // while that list is current.
    doc->editDustMask();
    ASSERT_EQ(doc->currentList, ZBasicDoc::DustmaskList);
    EXPECT_FALSE(doc->lists[ZBasicDoc::DustmaskList].hidden);
    EXPECT_TRUE(doc->IsCommandChecked(DimCmd::SwitchList));
    // Switching away from the dust-mask list goes to the user list and hides the mask; the next
    // switch moves on to the amber list.
    ASSERT_TRUE(doc->OnCommand(DimCmd::SwitchList));
    EXPECT_EQ(doc->currentList, ZBasicDoc::UserList);
    EXPECT_TRUE(doc->lists[ZBasicDoc::DustmaskList].hidden);
    EXPECT_FALSE(doc->IsCommandChecked(DimCmd::SwitchList));
    ASSERT_TRUE(doc->OnCommand(DimCmd::SwitchList));
    EXPECT_EQ(doc->currentList, ZBasicDoc::AmberList);
    doc->currentList = ZBasicDoc::UserList;

    EXPECT_FALSE(doc->IsCommandChecked(DimCmd::HideDimensions));
    // HideDimensions toggles the hidden flag of the current list, and its checked state follows
    // that flag.
    ASSERT_TRUE(doc->OnCommand(DimCmd::HideDimensions));
    EXPECT_TRUE(doc->lists[ZBasicDoc::UserList].hidden);
    EXPECT_TRUE(doc->IsCommandChecked(DimCmd::HideDimensions));
    ASSERT_TRUE(doc->OnCommand(DimCmd::HideDimensions));
    EXPECT_FALSE(doc->lists[ZBasicDoc::UserList].hidden);
}

TEST_F(ZBasicDocCommands, AClosedImageTakesItsRowsOutOfTheDimensionList) {
    ZDimDoc table;
    // Constructing a ZDimDoc makes it the instance that documents report to.
    ASSERT_EQ(ZDimDoc::instance(), &table);
    auto kept = newDocWithImage(20, 16);
    kept->currentDimList().Add({1, 1}, 0);
    {
        auto closing = newDocWithImage(20, 16);
        closing->currentDimList().Add({2, 2}, 0);
        closing->currentDimList().Add({3, 3}, 0);
        // Another image's list shown before: closing this one leaves it alone.
        table.Refresh(ZDimDoc::HintAll, {}, 1, 1, &kept->currentDimList(), "");
        // The table shows kept's list, so closing this document leaves kept's one row in place.
        closing.reset();
        EXPECT_EQ(table.rows.size(), 1u);
        closing = newDocWithImage(20, 16);
        closing->currentDimList().Add({2, 2}, 0);
        table.Refresh(ZDimDoc::HintAll, {}, 1, 1, &closing->currentDimList(), "");
        EXPECT_EQ(table.rows.size(), 1u);
        EXPECT_TRUE(table.shows(&closing->currentDimList()));
    }
    // Destroying the document whose list is shown empties the table and leaves nothing shown.
    EXPECT_TRUE(table.rows.empty());
    EXPECT_FALSE(table.shows(&kept->currentDimList()));
}
