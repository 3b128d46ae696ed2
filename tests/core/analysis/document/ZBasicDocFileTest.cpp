// Opening and saving image documents: the picture file beside the record, ROI
// trimming, the picture kind, and a missing picture relinked by the user.

#include "ZBasicDocTestSupport.h"

#include "core/settings/SettingsStore.h"

#include <filesystem>

namespace fs = std::filesystem;

using ZBasicDocFile = ImageDocFixture;

// A document whose picture has never been written gets it written on save even with imageChanged
// at 0. Reopening then reads fresh.bmp, found beside fresh.cs1, and pixel (5, 3) comes back as 53.
// The ROI test below shows the fixture's pattern, x * 10 + y.
TEST_F(ZBasicDocFile, PictureWithoutAFileIsWrittenEvenWhenUnchanged) {
    auto doc = newDocWithImage(16, 12);
    doc->imageChanged = 0;
    ASSERT_TRUE(doc->OnSaveDocument(dir.file("fresh.cs1")));
    EXPECT_TRUE(fs::exists(dir.file("fresh.bmp")));
    auto back = newDoc();
    ASSERT_TRUE(back->OnOpenDocument(dir.file("fresh.cs1")));
    ASSERT_NE(back->GetImage(), nullptr);
    EXPECT_EQ(back->GetImage()->getPixel(5, 3), 53);
}

// A full save and open cycle. The picture takes the record's stem, the save clears imageChanged
// and the modified flag, and a freshly opened document starts unmodified with the same width,
// pixels and history.
TEST_F(ZBasicDocFile, SaveWritesPictureAndRecordAndOpenReadsThemBack) {
    auto doc = newDocWithImage(16, 12);
    doc->imageChanged = 1;
    // The history keeps its CRLF line ends and is compared byte for byte after the round trip.
    doc->history = "made\r\n";
    const std::string path = dir.file("one.cs1");
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_TRUE(fs::exists(dir.file("one.bmp")));
    // When the picture lies beside the record, the stored name is bare: "one.bmp", not a full
    // path. Compare the absolute name kept when the record moves to another folder.
    EXPECT_EQ(doc->imageFileName, "one.bmp");
    EXPECT_EQ(doc->imageChanged, 0);
    EXPECT_FALSE(doc->IsModified());

    auto back = newDoc();
    ASSERT_TRUE(back->OnOpenDocument(path));
    ASSERT_NE(back->GetImage(), nullptr);
    EXPECT_EQ(back->GetImage()->width, 16);
    EXPECT_EQ(back->GetImage()->getPixel(5, 3), 53);
    EXPECT_EQ(back->history, "made\r\n");
    EXPECT_EQ(back->imageChanged, 0);
    EXPECT_FALSE(back->IsModified());
}

// The "imagetype" setting picks the extension for ordinary pictures. A Bayer mosaic is written as
// .zrg whatever the setting says, and no .tif copy of it appears.
TEST_F(ZBasicDocFile, PictureKindFollowsImageTypeExceptForMosaics) {
    settings().setString("settings", "imagetype", ".tif");
    auto grey = newDocWithImage();
    grey->imageChanged = 1;
    ASSERT_TRUE(grey->OnSaveDocument(dir.file("grey.cs1")));
    EXPECT_EQ(grey->imageFileName, "grey.tif");

    auto mosaic = newDocWithImage();
    mosaic->image->colourSet = ColourSet::Bayer;
    mosaic->imageChanged = 1;
    ASSERT_TRUE(mosaic->OnSaveDocument(dir.file("raw.cs1")));
    EXPECT_EQ(mosaic->imageFileName, "raw.zrg");
    EXPECT_TRUE(fs::exists(dir.file("raw.zrg")));
    EXPECT_FALSE(fs::exists(dir.file("raw.tif")));
}

// Trace of the trim. The ROI (4, 3)-(14, 11) gives a 10 x 8 picture, and every position shifts by
// (-4, -3): target (6, 5) becomes (2, 2), origin (10, 10) becomes (6, 7), list 0's (5, 4) becomes
// (1, 1), list 8's (12, 9) becomes (8, 6), and the ROI becomes (0, 0)-(10, 8).
TEST_F(ZBasicDocFile, SavingTheRoiTrimsPictureAndMovesEverythingWithIt) {
    auto doc = newDocWithImage(20, 16);
    doc->roi = {4, 3, 14, 11};
    doc->target = {6, 5};
    doc->origin = {10, 10};
    doc->lists[0].Add({5, 4}, 0);
    doc->lists[8].Add({12, 9}, 0);
    // The prompts fake answers each question from this queue; 0 means the first button.
    prompts.choices = {0}; // "&Region of interest"
    ASSERT_TRUE(doc->OnSaveDocument(dir.file("roi.cs1")));
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0], ImageDocText::RoiOrWhole);
    // The button order fixes which index each answer stands for: 0 trims to the ROI, 1 keeps the
    // whole image.
    EXPECT_EQ(prompts.choiceButtons[0], (std::vector<std::string>{"&Region of interest", "&Whole image"}));

    CZRimage saved;
    ASSERT_TRUE(saved.load(dir.file("roi.bmp")));
    EXPECT_EQ(saved.width, 10);
    EXPECT_EQ(saved.height, 8);
    // Written pixel (0, 0) is source pixel (4, 3), so the pattern gives 43.
    EXPECT_EQ(saved.getPixel(0, 0), 4 * 10 + 3);
    EXPECT_EQ(doc->target, (ArchivePoint{2, 2}));
    EXPECT_EQ(doc->origin, (ArchivePoint{6, 7}));
    EXPECT_EQ(doc->roi, (ArchiveRect{0, 0, 10, 8}));
    EXPECT_EQ(doc->lists[0].at(0)->points[0], (DimPoint{1, 1}));
    EXPECT_EQ(doc->lists[8].at(0)->points[0], (DimPoint{8, 6}));
    // The pixels in memory are those written, so the moved marks stay on them.
    EXPECT_EQ(doc->GetImage()->width, 10);
    // Pixel (1, 1) in memory is source (5, 4), so it reads 54. This is the same pixel the moved
    // list-0 mark now points at.
    EXPECT_EQ(doc->GetImage()->getPixel(1, 1), 5 * 10 + 4);

    // Reopening shows that the shifted marks and the trimmed width were written to the record, not
    // just held in memory.
    auto back = newDoc();
    ASSERT_TRUE(back->OnOpenDocument(dir.file("roi.cs1")));
    EXPECT_EQ(back->lists[0].at(0)->points[0], (DimPoint{1, 1}));
    EXPECT_EQ(back->GetImage()->width, 10);
}

// A cancelled answer (nullopt) makes the save return false and writes neither the record nor the
// picture. Answer 1 writes the full 20-pixel width and leaves the ROI where it was.
TEST_F(ZBasicDocFile, RoiQuestionWholeImageOrCancel) {
    auto doc = newDocWithImage(20, 16);
    doc->roi = {4, 3, 14, 11};
    prompts.choices = {std::nullopt};
    EXPECT_FALSE(doc->OnSaveDocument(dir.file("c.cs1")));
    // The record is missing as well as the picture, so the question comes before anything is
    // written.
    EXPECT_FALSE(fs::exists(dir.file("c.cs1")));
    EXPECT_FALSE(fs::exists(dir.file("c.bmp")));

    prompts.choices = {1}; // "&Whole image"
    ASSERT_TRUE(doc->OnSaveDocument(dir.file("w.cs1")));
    CZRimage saved;
    ASSERT_TRUE(saved.load(dir.file("w.bmp")));
    EXPECT_EQ(saved.width, 20);
    EXPECT_EQ(doc->roi, (ArchiveRect{4, 3, 14, 11}));

    // Save whole image: no question at all.
    doc->saveWholeImage = 1;
    // The list is cleared so that any question this save asked would show up here.
    prompts.questions.clear();
    ASSERT_TRUE(doc->OnSaveDocument(dir.file("w2.cs1")));
    EXPECT_TRUE(prompts.questions.empty());
}

// The first save clears imageChanged, so saving again to sub/b.cs1 writes no new picture. Instead
// the record links a.bmp by its absolute path.
TEST_F(ZBasicDocFile, UnchangedPictureIsNotRewrittenButStaysLinked) {
    auto doc = newDocWithImage();
    doc->imageChanged = 1;
    ASSERT_TRUE(doc->OnSaveDocument(dir.file("a.cs1")));
    fs::create_directory(dir.file("sub"));
    ASSERT_TRUE(doc->OnSaveDocument(dir.file("sub/b.cs1")));
    EXPECT_FALSE(fs::exists(dir.file("sub/b.bmp")));
    // A bare "a.bmp" would be looked for in sub/, where relative names resolve (see the
    // working-folder test). That is why the link becomes absolute.
    EXPECT_EQ(doc->imageFileName, dir.file("a.bmp"));
    auto back = newDoc();
    ASSERT_TRUE(back->OnOpenDocument(dir.file("sub/b.cs1")));
    EXPECT_NE(back->GetImage(), nullptr);
}

// After the picture is moved, opening asks for its new location through a file prompt. Cancelling
// (nullopt) fails the open after the message. Picking moved/m2.bmp loads it, stores that absolute
// name and marks the document modified, since the record on disk still names m.bmp. With quiet
// set, the open simply fails.
TEST_F(ZBasicDocFile, MissingPictureIsRelinkedThroughThePrompts) {
    auto doc = newDocWithImage();
    doc->imageChanged = 1;
    ASSERT_TRUE(doc->OnSaveDocument(dir.file("m.cs1")));
    fs::create_directory(dir.file("moved"));
    fs::rename(dir.file("m.bmp"), dir.file("moved/m2.bmp"));

    prompts.files = {std::nullopt};
    auto cancelled = newDoc();
    EXPECT_FALSE(cancelled->OnOpenDocument(dir.file("m.cs1")));
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages.back(), "Cannot find image file m.bmp.\nPlease specify new location.");

    prompts.files = {dir.file("moved/m2.bmp")};
    auto relinked = newDoc();
    ASSERT_TRUE(relinked->OnOpenDocument(dir.file("m.cs1")));
    ASSERT_NE(relinked->GetImage(), nullptr);
    EXPECT_EQ(relinked->imageFileName, dir.file("moved/m2.bmp"));
    EXPECT_TRUE(relinked->IsModified());

    auto quiet = newDoc();
    quiet->quiet = true;
    EXPECT_FALSE(quiet->OnOpenDocument(dir.file("m.cs1")));
}

// The record in d/ names r.bmp, and a 3 x 3 decoy of the same name sits in the working folder. The
// 16-pixel width proves that d/r.bmp was read.
TEST_F(ZBasicDocFile, RelativeNamesAreFoundInTheDocumentsFolderNotTheWorkingFolder) {
    auto doc = newDocWithImage();
    doc->imageChanged = 1;
    fs::create_directory(dir.file("d"));
    ASSERT_TRUE(doc->OnSaveDocument(dir.file("d/r.cs1")));
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    auto decoy = makeGrey(3, 3, [](int, int) { return 9; });
    decoy->save("r.bmp");
    auto back = newDoc();
    const bool opened = back->OnOpenDocument(dir.file("d/r.cs1"));
    // The working folder is restored before any ASSERT, which returns from the test on failure. A
    // failed check would otherwise leave the folder changed for later tests.
    fs::current_path(cwd);
    ASSERT_TRUE(opened);
    EXPECT_EQ(back->GetImage()->width, 16);
}

// The picture file holds text, not a bitmap. The open still succeeds, keeping the record without
// pixels, and the last message reports CouldNotLoadImage.
TEST_F(ZBasicDocFile, UnreadablePictureKeepsTheDocumentOpenWithoutPixels) {
    auto doc = newDocWithImage();
    doc->imageChanged = 1;
    ASSERT_TRUE(doc->OnSaveDocument(dir.file("u.cs1")));
    writeFileText(dir.file("u.bmp"), "not a bitmap");
    auto back = newDoc();
    ASSERT_TRUE(back->OnOpenDocument(dir.file("u.cs1")));
    EXPECT_EQ(prompts.messages.back(), ImageDocText::CouldNotLoadImage);
}

// exportImage with true writes only the ROI: (2, 2)-(6, 5) is 4 pixels wide. Exporting leaves the
// document unmodified. importImage replaces the pixels, sets imageChanged to 1 and gives a nonzero
// captureTime.
TEST_F(ZBasicDocFile, ExportAndImport) {
    auto doc = newDocWithImage(20, 16);
    doc->roi = {2, 2, 6, 5};
    EXPECT_TRUE(doc->exportImage(dir.file("part.zrg"), true));
    EXPECT_TRUE(doc->exportImage(dir.file("whole.zrg"), false));
    CZRimage part;
    ASSERT_TRUE(part.load(dir.file("part.zrg")));
    EXPECT_EQ(part.width, 4);
    EXPECT_FALSE(doc->IsModified());

    auto other = newDoc();
    ASSERT_TRUE(other->importImage(dir.file("whole.zrg"), false));
    EXPECT_EQ(other->GetImage()->width, 20);
    EXPECT_EQ(other->imageChanged, 1); // the imported pixels must be saved with the document
    EXPECT_NE(other->captureTime, 0);

    // A cancelled first answer stops the export before any file dialog is titled.
    prompts.choices = {std::nullopt};
    EXPECT_FALSE(doc->OnFileExport());
    EXPECT_EQ(prompts.fileTitles.size(), 0u);
}

// For each picture kind, an ROI hanging off the top-left corner is clipped to (0, 0)-(8, 6). The
// written picture is 8 x 6, and pixel (7, 2) holds 72. The clipped ROI starts at the image's
// corner, so the offset is zero and nothing moves.
TEST_F(ZBasicDocFile, EveryPictureKindWritesOnlyThePartOfTheRoiOnThePicture) {
    // The ROI hangs off the top-left corner: the part on the picture is (0, 0)-(8, 6).
    for (const char* kind : {".bmp", ".tif", ".zrg"}) {
        SCOPED_TRACE(kind);
        settings().setString("settings", "imagetype", kind);
        auto doc = newDocWithImage(20, 16);
        doc->roi = {-4, -3, 8, 6};
        doc->target = {5, 5};
        doc->lists[0].Add({7, 2}, 0);
        prompts.choices = {0}; // "&Region of interest"
        // kind + 1 skips the dot, giving names such as "clipbmp.cs1" with the picture
        // "clipbmp.bmp".
        const std::string name = std::string("clip") + (kind + 1);
        ASSERT_TRUE(doc->OnSaveDocument(dir.file(name + ".cs1")));
        CZRimage saved;
        ASSERT_TRUE(saved.load(dir.file(name + kind)));
        EXPECT_EQ(saved.width, 8);
        EXPECT_EQ(saved.height, 6);
        EXPECT_EQ(saved.getPixel(7, 2), 7 * 10 + 2);
        // Nothing moves: the written picture starts where the image does.
        EXPECT_EQ(doc->target, (ArchivePoint{5, 5}));
        EXPECT_EQ(doc->lists[0].at(0)->points[0], (DimPoint{7, 2}));
        EXPECT_EQ(doc->roi, (ArchiveRect{0, 0, 8, 6}));
    }
}

// The record is saved with the ROI (10, 8)-(19, 15), and its picture is then replaced by a 12 x 10
// one. Opening clips the ROI to the new picture, giving (10, 8)-(12, 10).
TEST_F(ZBasicDocFile, AnRoiLargerThanTheOpenedPictureIsClipped) {
    auto doc = newDocWithImage(20, 16);
    doc->imageChanged = 1;
    doc->saveWholeImage = 1;
    doc->roi = {10, 8, 19, 15};
    ASSERT_TRUE(doc->OnSaveDocument(dir.file("big.cs1")));
    // Another, smaller picture behind the same record.
    CZRimage small(12, 10, 0, FieldMode::Frame, ColourSet::Grey);
    ASSERT_TRUE(small.save(dir.file("big.bmp")));
    auto back = newDoc();
    ASSERT_TRUE(back->OnOpenDocument(dir.file("big.cs1")));
    EXPECT_EQ(back->roi, (ArchiveRect{10, 8, 12, 10}));
}

// loadRequested with a .cs1 path replaces the path, pixels and lists: the two old marks give way
// to the record's single (3, 4). With a .bmp path it loads a bare picture: the lists are emptied,
// the title is the file stem, the path name is empty and the document is unmodified.
TEST_F(ZBasicDocFile, LoadRequestsReplaceTheDocumentWithTheFileAsked) {
    auto saved = newDocWithImage(20, 16);
    saved->lists[0].Add({3, 4}, 0);
    saved->imageChanged = 1;
    ASSERT_TRUE(saved->OnSaveDocument(dir.file("asked.cs1")));
    CZRimage other(12, 10, 0, FieldMode::Frame, ColourSet::Grey);
    ASSERT_TRUE(other.save(dir.file("other.bmp")));

    auto doc = newDocWithImage(30, 30);
    doc->lists[0].Add({7, 7}, 0);
    doc->lists[0].Add({8, 8}, 0);
    ASSERT_TRUE(doc->loadRequested(dir.file("asked.cs1")));
    EXPECT_EQ(doc->GetPathName(), dir.file("asked.cs1"));
    EXPECT_EQ(doc->GetImage()->width, 20);
    ASSERT_EQ(doc->lists[0].GetCount(), 1);
    EXPECT_EQ(doc->lists[0].at(0)->points[0], (DimPoint{3, 4}));

    ASSERT_TRUE(doc->loadRequested(dir.file("other.bmp")));
    EXPECT_EQ(doc->GetImage()->width, 12);
    EXPECT_EQ(doc->lists[0].GetCount(), 0);
    EXPECT_EQ(doc->GetTitle(), "other");
    EXPECT_EQ(doc->GetPathName(), "");
    EXPECT_FALSE(doc->IsModified());

    // A quiet request for a missing file fails and leaves the document with no image at all.
    doc->quiet = 1;
    EXPECT_FALSE(doc->loadRequested(dir.file("missing.bmp")));
    EXPECT_EQ(doc->GetImage(), nullptr);
}
