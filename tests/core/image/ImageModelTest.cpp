// Geometry, copies, children and pixel access of CZRimage.

#include "core/image/CZRchildimage.h"
#include "core/image/CZRimage.h"
#include "core/image/StreamCopy.h"
#include "core/shell/Log.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
// Every pixel byte gets a value from its stored position.
void fillPattern(CZRimage& image) {
    // Only the first rowBytes of each row are written, so padding up to the stride keeps whatever
    // the constructor left there. With y*31+b*7, neighbouring bytes and rows differ, so a
    // misplaced row or offset shows up in byte comparisons.
    for (int y = 0; y < image.height; ++y)
        for (int b = 0; b < image.rowBytes; ++b) image.row(y)[b] = uint8_t(y * 31 + b * 7);
}

class ImageModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings point into this test's own temporary directory, and logging is switched on, so
        // logText reads only the lines this test caused.
        useTestSettings(dir);
        enableLog(true);
    }
    std::string logText() { return readFileText(dir.file("orvalis.log")); }
    TempDir dir;
    ProcessStateGuard guard;
};
} // namespace

// A default image has frame number -1, zero width, no buffer, black at zero, one byte per pixel
// and the two-character name "00"; a default child image's name starts with 'c'.
TEST_F(ImageModelTest, NewImageDefaults) {
    CZRimage image;
    EXPECT_EQ(image.frameNumber, -1);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(image.blackZero, 1);
    EXPECT_EQ(image.bytesPerPixel, 1);
    EXPECT_STREQ(image.name, "00");
    CZRchildimage child;
    EXPECT_EQ(child.name[0], 'c');
}

TEST_F(ImageModelTest, RowsArePaddedToFourPixels) {
    struct Case {
        int width, colourSet, stride;
    };
    // Rows pad to a multiple of four pixels, not four bytes. Width 5 grey rounds to 8 pixels,
    // giving 8 bytes. Width 5 colour gives 8 pixels of 3 bytes, or 24. Width 1 colour gives 4
    // pixels, or 12. Width 8 Bayer needs no padding.
    for (Case c : {Case{5, ColourSet::Grey, 8}, Case{5, ColourSet::Colour, 24}, Case{8, ColourSet::Bayer, 8},
                   Case{1, ColourSet::Colour, 12}}) {
        CZRimage image(c.width, 4, 0, FieldMode::Frame, c.colourSet);
        EXPECT_EQ(image.stride, c.stride) << c.width << " " << c.colourSet;
        EXPECT_EQ(image.rowBytes, c.width * (c.colourSet == ColourSet::Colour ? 3 : 1));
        // The whole buffer, padding included, must start zeroed.
        for (int i = 0; i < image.stride * image.height; ++i) ASSERT_EQ(image.data[i], 0);
    }
}

TEST_F(ImageModelTest, FieldImagesStoreHalfTheRows) {
    // Field mode stores every second frame row, so 480 frame rows become 240 stored ones, while
    // frameHeight reports 480 again.
    CZRimage image(16, 480, 7, FieldMode::SecondField, ColourSet::Grey);
    EXPECT_EQ(image.height, 240);
    EXPECT_EQ(image.frameHeight(), 480);
    // setYOrigin takes a frame row and halves it with integer division. 21 becomes stored origin
    // 10, which maps back to frame row 20, so the odd row is lost.
    image.setYOrigin(21);
    EXPECT_EQ(image.yOrigin, 10);
    EXPECT_EQ(image.frameYOrigin(), 20);
    // resize also takes a frame height: 100 frame rows become 50 stored ones.
    EXPECT_TRUE(image.resize(20, 100));
    EXPECT_EQ(image.height, 50);
}

TEST_F(ImageModelTest, ResizeToTheSameByteCountKeepsTheBytes) {
    CZRimage image(100, 50, 0, FieldMode::Frame, ColourSet::Grey);
    fillPattern(image);
    const uint8_t* before = image.data;
    // A width of 100 has no padding, so 100 x 50 is exactly 5000 pixel bytes to compare after the
    // resize.
    std::vector<uint8_t> bytes(image.data, image.data + 5000);
    // 200 x 25 is also 5000 bytes, so the buffer is reused in place with its contents; only the
    // stride changes, to 200.
    EXPECT_TRUE(image.resizedata(200, 25, 1));
    EXPECT_EQ(image.data, before);
    EXPECT_EQ(std::vector<uint8_t>(image.data, image.data + 5000), bytes);
    EXPECT_EQ(image.stride, 200);
    // 50 x 100 pads its rows to 52 bytes: a different size, a fresh buffer.
    EXPECT_TRUE(image.resizedata(50, 100, 1));
    EXPECT_EQ(image.data[0], 0);
}

TEST_F(ImageModelTest, ImpossibleSizesFailAndKeepTheImage) {
    CZRimage image(10, 10, 0, FieldMode::Frame, ColourSet::Grey);
    fillPattern(image);
    uint8_t* before = image.data;
    // 100000 x 100000 (10^10 bytes), a negative width and two bytes per pixel are each refused.
    // After every refusal the buffer pointer and width stay as they were, and a failure line goes
    // to the log.
    EXPECT_FALSE(image.resizedata(100000, 100000, 1));
    EXPECT_FALSE(image.resizedata(-5, 10, 1));
    EXPECT_FALSE(image.resizedata(10, 10, 2));
    EXPECT_EQ(image.data, before);
    EXPECT_EQ(image.width, 10);
    EXPECT_NE(logText().find("image::resize failed!\n"), std::string::npos);
}

TEST_F(ImageModelTest, SetColourSetResizesAndLogs) {
    CZRimage image(6, 2, 0, FieldMode::Frame, ColourSet::Grey);
    image.name[0] = 'G';
    // Grey to colour reallocates. Width 6 pads to 8 pixels of 3 bytes, giving stride 24 and 18
    // pixel bytes per row. The log line carries the name and the old and new colour set numbers.
    EXPECT_TRUE(image.setColourSet(ColourSet::Colour));
    EXPECT_EQ(image.bytesPerPixel, 3);
    EXPECT_EQ(image.stride, 24);
    EXPECT_EQ(image.rowBytes, 18);
    EXPECT_NE(logText().find("G0 colourset 0->1\n"), std::string::npos);
}

TEST_F(ImageModelTest, CopyFromMakesAnIndependentCopy) {
    CZRimage source(7, 5, 12, FieldMode::FirstField, ColourSet::Colour);
    source.xOrigin = 3;
    source.yOrigin = 4;
    source.palette = 5;
    source.blackZero = 0;
    source.name[0] = 'S';
    fillPattern(source);
    CZRimage copy;
    // copyFrom takes over the geometry and each header field checked below. The FirstField source
    // of 5 frame rows stores 5 / 2 = 2 rows, hence height 2.
    ASSERT_TRUE(copy.copyFrom(source));
    EXPECT_EQ(copy.width, 7);
    EXPECT_EQ(copy.height, 2);
    EXPECT_EQ(copy.frameNumber, 12);
    EXPECT_EQ(copy.fieldMode, FieldMode::FirstField);
    EXPECT_EQ(copy.colourSet, ColourSet::Colour);
    EXPECT_EQ(copy.xOrigin, 3);
    EXPECT_EQ(copy.yOrigin, 4);
    EXPECT_EQ(copy.palette, 5);
    EXPECT_EQ(copy.blackZero, 0);
    // The copy's name holds the source's first name character at index 1.
    EXPECT_EQ(copy.name[1], 'S');
    EXPECT_NE(copy.data, source.data);
    // Only the 21 pixel bytes of each row (7 x 3) are compared, not the padding.
    for (int y = 0; y < 2; ++y) EXPECT_EQ(std::memcmp(copy.row(y), source.row(y), 21), 0);
}

TEST_F(ImageModelTest, CopyPixelsConvertsBetweenColourSets) {
    CZRimage grey(4, 2, 0, FieldMode::Frame, ColourSet::Grey);
    fillPattern(grey);
    CZRimage colour(3, 3, 0, FieldMode::Frame, ColourSet::Colour);
    // copyPixels keeps the destination's own 3 x 3 colour geometry. It writes each grey byte into
    // all three bytes of the matching colour pixel, over the overlap of both sizes.
    ASSERT_TRUE(colour.copyPixels(grey));
    EXPECT_EQ(colour.width, 3); // its own geometry stays
    for (int x = 0; x < 3; ++x)
        for (int b = 0; b < 3; ++b) EXPECT_EQ(colour.row(1)[3 * x + b], grey.row(1)[x]);
    EXPECT_EQ(colour.row(2)[0], 0); // beyond the smaller height

    CZRimage back(3, 2, 0, FieldMode::Frame, ColourSet::Grey);
    colour.row(0)[3] = 9;  // blue of pixel 1
    colour.row(0)[4] = 99; // green
    // Pixel 1 comes back as its first byte, 9, even though its green byte is 99.
    ASSERT_TRUE(back.copyPixels(colour));
    EXPECT_EQ(back.row(0)[1], 9);
}

TEST_F(ImageModelTest, ExtractTakesEverySecondRowForAField) {
    CZRimage frame(8, 480, 42, FieldMode::Frame, ColourSet::Grey);
    // Each frame row's first byte holds its row number, so an extracted row shows which frame row
    // it came from.
    for (int y = 0; y < 480; ++y) frame.row(y)[0] = uint8_t(y);
    frame.xOrigin = 5;
    for (int field : {1, 2}) {
        CZRimage out;
        ASSERT_TRUE(out.extractfrom(&frame, field));
        EXPECT_EQ(out.height, 240);
        EXPECT_EQ(out.fieldMode, field);
        EXPECT_EQ(out.frameNumber, 42);
        EXPECT_EQ(out.xOrigin, 0);
        // Field 1 takes frame rows 0, 2, 4 and so on; field 2 takes rows 1, 3, 5. Stored row y is
        // frame row 2y + field - 1, so row 3 of field 2 comes from frame row 7. The x origin
        // resets to 0, while the frame number carries over.
        for (int y = 0; y < 240; ++y) ASSERT_EQ(out.row(y)[0], uint8_t(2 * y + field - 1));
    }
    CZRimage whole;
    // Field 0 copies the whole frame with all 480 rows.
    ASSERT_TRUE(whole.extractfrom(&frame, 0));
    EXPECT_EQ(whole.height, 480);
    // A null source still reports success.
    EXPECT_TRUE(whole.extractfrom(nullptr, 1));

    CZRimage colour(8, 4, 0, FieldMode::Frame, ColourSet::Colour);
    // A source of another colour set is refused; the log shows target set 1 against source set 0.
    EXPECT_FALSE(colour.extractfrom(&frame, 1));
    EXPECT_NE(logText().find("CZRimage::extractfrom() colour missmatch! 1<-0\n"), std::string::npos);
}

// The streaming copy handles unaligned heads and ragged tails itself.
TEST(StreamCopy, CopiesEveryLengthAndAlignmentExactly) {
    std::vector<uint8_t> source(400), target(420);
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 37 + 11);
    // Target offsets 0, 1, 7, 15 and 16 against a source offset by 3 give misaligned heads.
    // Lengths from 0 to 383 cover empty copies, copies under 16 bytes, 64-byte boundaries and
    // ragged tails.
    for (size_t shift : {0, 1, 7, 15, 16}) {
        for (size_t bytes : {0, 1, 15, 16, 63, 64, 65, 200, 383}) {
            // Refilling with 0xEE makes any write before or after the copied range visible. The
            // largest copy ends at 16 + 383 = 399, inside 420, and reads up to 3 + 383 = 386,
            // inside 400.
            std::fill(target.begin(), target.end(), uint8_t(0xEE));
            streamCopy(target.data() + shift, source.data() + 3, bytes);
            for (size_t i = 0; i < target.size(); ++i) {
                const bool inside = i >= shift && i < shift + bytes;
                ASSERT_EQ(target[i], inside ? source[i - shift + 3] : 0xEE)
                    << shift << " " << bytes << " " << i;
            }
        }
    }
}

TEST_F(ImageModelTest, PixelAccessUsesFrameCoordinates) {
    // SecondField with 20 frame rows stores 10. setPixel and pixelAt take frame coordinates,
    // shifted by the origins and with y halved.
    CZRimage image(10, 20, 0, FieldMode::SecondField, ColourSet::Grey); // 10 stored rows
    image.xOrigin = 100;
    image.setYOrigin(40);        // stored row origin 20
    // For frame point (103, 45), x is 103 - 100 = 3. y is 45 / 2 = 22, minus stored origin 20,
    // which gives stored row 2.
    image.setPixel(103, 45, 77); // stored row 22 - 20 = 2
    EXPECT_EQ(image.row(2)[3], 77);
    EXPECT_EQ(image.pixelAt(103, 45), 77);
    // Frame rows 44 and 45 both halve to 22, so they share one stored row.
    EXPECT_EQ(image.pixelAt(103, 44), 77); // both lines of a field row
    // Outside the image pixelAt reads -1. x 99 is column -1 and x 110 is column 10 of width 10. y
    // 39 halves to 19, which is row -1, and y 60 halves to 30, which is row 10.
    EXPECT_EQ(image.pixelAt(99, 45), -1);
    EXPECT_EQ(image.pixelAt(110, 45), -1);
    EXPECT_EQ(image.pixelAt(103, 39), -1); // row -1, also with the halving
    EXPECT_EQ(image.pixelAt(103, 60), -1);
    // getPixel takes a stored column and a frame row that is only halved, with no origins; out of
    // range it reads 0, not -1.
    EXPECT_EQ(image.getPixel(3, 4), 77); // stored coordinates, y halved
    EXPECT_EQ(image.getPixel(30, 4), 0);
    image.setPixel(500, 500, 1); // outside: ignored
    CZRimage empty;
    // An image without a buffer reads -1 everywhere.
    EXPECT_EQ(empty.pixelAt(0, 0), -1);
}

TEST_F(ImageModelTest, ClipRectMapsFrameRectanglesToStoredOnes) {
    // With FirstField, 80 frame rows store 40. xOrigin 10 counts columns, while yOrigin 5 counts
    // stored rows.
    CZRimage image(100, 80, 0, FieldMode::FirstField, ColourSet::Grey); // 40 stored rows
    image.xOrigin = 10;
    image.yOrigin = 5;
    struct Case {
        ImageRect in, out;
    };
    // Take {20,20,30,40}. Columns lose xOrigin, giving 10..20. Rows are halved, then lose yOrigin:
    // 10 - 5 = 5 and 20 - 5 = 15. A reversed rectangle is reordered first, an oversized one is
    // clipped to 100 x 40, one entirely outside becomes all zeros, and an all-zero one selects the
    // whole image.
    for (Case c : {Case{{0, 0, 0, 0}, {0, 0, 100, 40}},      // empty: the whole image
                   Case{{20, 20, 30, 40}, {10, 5, 20, 15}},  // halved rows, origin subtracted
                   Case{{30, 40, 20, 20}, {10, 5, 20, 15}},  // drawn backwards
                   Case{{0, 0, 500, 500}, {0, 0, 100, 40}},  // clipped
                   Case{{500, 0, 600, 30}, {0, 0, 0, 0}}}) { // outside
        ImageRect r = c.in;
        image.clipRect(r);
        EXPECT_EQ(r, c.out) << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom;
    }
}

TEST_F(ImageModelTest, ChildViewsTheParentsPixels) {
    CZRimage parent(20, 10, 3, FieldMode::Frame, ColourSet::Colour);
    parent.xOrigin = 100;
    parent.name[0] = 'P';
    fillPattern(parent);
    // childOf takes frame corners with right and bottom exclusive, so width is 110 - 104 = 6 and
    // height is 6 - 2 = 4. Its data points into parent row 2 at stored column 104 - 100 = 4, which
    // is 12 bytes for 3-byte pixels, and it keeps the parent's stride.
    auto child = parent.childOf(104, 2, 110, 6);
    EXPECT_EQ(child->width, 6);
    EXPECT_EQ(child->height, 4);
    EXPECT_EQ(child->stride, parent.stride);
    EXPECT_EQ(child->data, parent.row(2) + 4 * 3);
    EXPECT_EQ(child->xOrigin, 104);
    EXPECT_EQ(child->yOrigin, 2);
    EXPECT_EQ(child->colourSet, ColourSet::Colour);
    EXPECT_EQ(child->frameNumber, 3);
    EXPECT_EQ(child->name[1], 'P');
    // The child doesn't own its buffer, so writes through it land in the parent's pixels.
    EXPECT_FALSE(child->ownsData());
    // Frame coordinates agree between parent and child.
    EXPECT_EQ(child->pixelAt(105, 3), parent.pixelAt(105, 3));
    child->setPixel(105, 3, 200);
    EXPECT_EQ(parent.pixelAt(105, 3), 200);

    // A copy into a child writes into the parent.
    CZRimage patch(6, 4, 0, FieldMode::Frame, ColourSet::Colour);
    std::memset(patch.data, 9, size_t(patch.stride) * 4);
    // Copying a same-sized colour picture into the child keeps the child's place and puts byte 9
    // into parent row 2 from byte 12 on.
    ASSERT_TRUE(child->copyFrom(patch));
    EXPECT_EQ(parent.row(2)[12], 9);
}

TEST_F(ImageModelTest, ChildResizeOnlyWithinTheViewedBuffer) {
    CZRimage parent(8, 8, 0, FieldMode::Frame, ColourSet::Grey);
    // The child views columns and rows 2..5 of an 8 x 8 buffer with stride 8.
    auto child = parent.childOf(2, 2, 6, 6);
    // A child resize is allowed while each row fits within the viewed stride and all rows fit in
    // the parent's buffer. Six rows from row 2 end exactly at row 8.
    EXPECT_TRUE(child->resizedata(6, 6, 1));
    EXPECT_EQ(child->width, 6);
    // 9 bytes per row exceed stride 8. The log shows the old and the requested width, height and
    // bytes per pixel.
    EXPECT_FALSE(child->resizedata(9, 4, 1)); // wider than the stride
    EXPECT_NE(logText().find("fail CZRchildimage::resizedata! from 6,6,1 to 9,4,1\n"), std::string::npos);
    // Seven rows from row 2 would reach row 9 of an 8-row buffer. After both refusals the child
    // keeps its 6 x 6.
    EXPECT_FALSE(child->resizedata(4, 7, 1)); // rows past the parent's end
    EXPECT_EQ(child->width, 6);
    EXPECT_EQ(child->height, 6);
}

TEST_F(ImageModelTest, UsedataofViewsTheSourceOrARectangle) {
    CZRimage source(12, 6, 9, FieldMode::Frame, ColourSet::Grey);
    fillPattern(source);
    CZRchildimage view;
    // A null source leaves the view without data and writes a log line.
    view.usedataof(nullptr);
    EXPECT_EQ(view.data, nullptr);
    EXPECT_NE(logText().find("usedataof(NULL)!\n"), std::string::npos);
    view.usedataof(&source);
    EXPECT_EQ(view.data, source.data);
    EXPECT_EQ(view.width, 12);
    EXPECT_EQ(view.frameNumber, 9);
    // With rectangle {4,1,8,3} the view starts at source row 1, column 4, and is 8 - 4 = 4 wide
    // and 3 - 1 = 2 high.
    view.usedataof(&source, {4, 1, 8, 3});
    EXPECT_EQ(view.data, source.row(1) + 4);
    EXPECT_EQ(view.width, 4);
    EXPECT_EQ(view.height, 2);
}

TEST_F(ImageModelTest, CopyRoiCopiesTheOverlapInPlace) {
    CZRimage source(10, 10, 0, FieldMode::Frame, ColourSet::Grey);
    fillPattern(source);
    CZRimage target(10, 10, 0, FieldMode::Frame, ColourSet::Grey);
    target.xOrigin = 2; // the same frame place is 2 columns further left here
    // The rectangle is in frame coordinates. The source has origin 0, so columns 4..6 and rows
    // 3..4 are read from it. They land in target columns 2..4, because the target's xOrigin is 2;
    // everything else stays zero.
    ASSERT_TRUE(target.copyROI(source, {4, 3, 7, 5}));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            bool inside = y >= 3 && y < 5 && x >= 2 && x < 5;
            ASSERT_EQ(target.row(y)[x], inside ? source.row(y)[x + 2] : 0) << x << "," << y;
        }
    CZRimage field(10, 20, 0, FieldMode::FirstField, ColourSet::Grey);
    // A field target with a frame source is refused, with a logged message.
    EXPECT_FALSE(field.copyROI(source, {1, 1, 3, 3}));
    EXPECT_NE(logText().find("copyROI failed. different interlace or colour!\n"), std::string::npos);
    // An empty rectangle makes copyROI a whole copy, which turns the field target into the
    // source's 10 x 10 frame.
    ASSERT_TRUE(field.copyROI(source, {0, 0, 0, 0})); // empty: a whole copy
    EXPECT_EQ(field.height, 10);
    EXPECT_EQ(field.fieldMode, FieldMode::Frame);
}

TEST_F(ImageModelTest, CopyRectFromTakesTheClippedRectangle) {
    CZRimage source(10, 8, 4, FieldMode::Frame, ColourSet::Colour);
    source.xOrigin = 1;
    source.palette = 3;
    fillPattern(source);
    CZRimage part;
    // Corners are frame coordinates, right and bottom exclusive. After shifting by xOrigin 1,
    // columns clip at width 10, leaving 8; rows 2..4 give 3. The pixels come from source row 2
    // starting at byte 6 (2 pixels x 3), 24 bytes long. The origin resets to 0, while frame number
    // and palette carry over.
    ASSERT_TRUE(part.copyRectFrom(source, 3, 2, 30, 5));
    EXPECT_EQ(part.width, 8); // frame columns 3..10 are stored columns 2..9
    EXPECT_EQ(part.height, 3);
    EXPECT_EQ(part.xOrigin, 0);
    EXPECT_EQ(part.frameNumber, 4);
    EXPECT_EQ(part.palette, 3);
    EXPECT_EQ(std::memcmp(part.row(0), source.row(2) + 6, 24), 0);
}

// Each case copies from a child view of the image into that same image, whose buffer the copy may
// replace or rearrange.
TEST_F(ImageModelTest, CopiesFromAViewOfTheirOwnPixels) {
    // The source looks into the buffer the copy replaces: it must be read first.
    const struct {
        const char* what;
        int width, height; // of the result
        bool (*copy)(CZRimage& image, const CZRimage& view);
    } cases[] = {
        {"copyFrom", 40, 20, [](CZRimage& i, const CZRimage& v) { return i.copyFrom(v); }},
        {"copyRectFrom", 30, 15,
         [](CZRimage& i, const CZRimage& v) { return i.copyRectFrom(v, 0, 0, 30, 15); }},
        {"extractfrom", 40, 20, [](CZRimage& i, const CZRimage& v) { return i.extractfrom(&v, 0); }},
    };
    for (const auto& c : cases) {
        CZRimage image(64, 48, 0, FieldMode::Frame, ColourSet::Grey);
        fillPattern(image);
        CZRimage expected;
        // expected is taken from the untouched pattern before any view exists.
        ASSERT_TRUE(expected.copyRectFrom(image, 0, 0, c.width, c.height));
        // The view keeps stride 64 while the result is 40 or 30 wide, so its rows lie in memory
        // the new layout reuses.
        auto view = image.childOf(0, 0, 40, 20);
        ASSERT_TRUE(c.copy(image, *view)) << c.what;
        ASSERT_EQ(image.width, c.width) << c.what;
        ASSERT_EQ(image.height, c.height) << c.what;
        for (int y = 0; y < c.height; ++y)
            ASSERT_EQ(std::memcmp(image.row(y), expected.row(y), size_t(c.width)), 0)
                << c.what << " row " << y;
    }
    // A view copied into another view of the same picture, overlapping it.
    CZRimage image(64, 48, 0, FieldMode::Frame, ColourSet::Grey);
    fillPattern(image);
    CZRimage expected;
    ASSERT_TRUE(expected.copyRectFrom(image, 0, 0, 32, 24));
    // target starts one row down and two columns right of source in the same buffer. Writing
    // target row 0 (image row 1) overwrites source row 1 before it is read, unless the copy guards
    // against the overlap.
    auto target = image.childOf(2, 1, 34, 25);
    auto source = image.childOf(0, 0, 32, 24);
    ASSERT_TRUE(target->copyFrom(*source));
    for (int y = 0; y < 24; ++y) ASSERT_EQ(std::memcmp(target->row(y), expected.row(y), 32), 0) << y;
}
