/*
 * Tests the filter-command layer. It covers 2x binning, Bayer-to-grey conversion, the history text
 * each command writes, lookup of commands by name or id, parameters stored in and read back from
 * settings, and applyFilter limited to a rectangle. The settings test points the store at a
 * temporary directory, and ProcessStateGuard puts process state back afterwards, so stored values
 * do not leak between tests.
 */
#include "core/analysis/filters/FilterCommands.h"
#include "core/analysis/ImageCommands.h"
#include "core/analysis/filters/GreyBin.h"

#include "FilterTestImages.h"
#include "core/settings/SettingsStore.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(Bin2, HalvesWithTheVerticalMeanOfEvenColumns) {
    auto image = randomImage(5, 3, 1);
    Grid s = gridOf(*image);
    // Source and destination are the same image here. A 5x3 image bins to 2x1, dropping the odd
    // last column and row.
    ASSERT_TRUE(Bin2(*image, *image));
    ASSERT_EQ(image->width, 2);
    ASSERT_EQ(image->height, 1);
    for (int x = 0; x < 2; ++x)
        EXPECT_EQ(image->row(0)[x], ((s[0][size_t(2 * x)] + s[1][size_t(2 * x)]) * 2) / 4);

    auto colour = randomImage(6, 4, 2, ColourSet::Colour);
    CZRimage binned;
    ASSERT_TRUE(Bin2(binned, *colour));
    EXPECT_EQ(binned.colourSet, ColourSet::Colour);
    // Colour pixels hold three interleaved channels, so output (2,1) channel 2 sits at index 2 * 3
    // + 2 and comes from source column 4, rows 2 and 3.
    EXPECT_EQ(binned.row(1)[2 * 3 + 2], (colour->row(2)[4 * 3 + 2] + colour->row(3)[4 * 3 + 2]) / 2);
}

TEST(ConvertToGrey, KeepsEvenSitesAndInterpolatesTheOthers) {
    auto mosaic = randomImage(8, 6, 3, ColourSet::Bayer);
    Grid s = gridOf(*mosaic);
    ASSERT_TRUE(ConvertToGrey(*mosaic));
    EXPECT_EQ(mosaic->colourSet, ColourSet::Grey);
    Grid g = gridOf(*mosaic);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2 == 0 && !(y == 5 && x == 0)) {
                EXPECT_EQ(g[size_t(y)][size_t(x)], s[size_t(y)][size_t(x)]);
            }
    // On row 0 an odd site is the mean of its left and right neighbours.
    EXPECT_EQ(g[0][1], (s[0][0] + s[0][2]) / 2);
    // At the right edge only the left neighbour exists, so it is copied.
    EXPECT_EQ(g[0][7], s[0][6]);
    EXPECT_EQ(g[5][0], s[5][1]);
    EXPECT_EQ(g[5][2], (s[5][1] + s[5][3]) / 2);
    // On the left column the mean uses the three neighbours that exist: up, down and right.
    EXPECT_EQ(g[1][0], (s[0][0] + s[2][0] + s[1][1]) / 3);
    // Interior odd sites take the integer mean of all four neighbours.
    EXPECT_EQ(g[1][4], (s[0][4] + s[2][4] + s[1][3] + s[1][5]) / 4);
    EXPECT_EQ(g[2][3], (s[1][3] + s[3][3] + s[2][2] + s[2][4]) / 4);

    auto grey = randomImage(8, 6, 3);
    // A grey image is not a mosaic, so the conversion reports failure and does nothing.
    EXPECT_FALSE(ConvertToGrey(*grey));
    auto odd = randomImage(7, 5, 4, ColourSet::Bayer); // odd sizes stay inside the rows
    // Odd widths and heights must still convert without reading past the rows.
    EXPECT_TRUE(ConvertToGrey(*odd));
}

TEST(FilterCommands, HistoryLinesAndRoiNotes) {
    FilterParameters p;
    p.window = 4;
    ImageRect roi{1, 2, 30, 40}, none{};
    struct Case {
        FilterCommand command;
        ImageRect roi;
        std::string line;
    } cases[] = {
        {FilterCommand::LowPass, none, "Low pass (4x4)\r\n"},
        {FilterCommand::HighPass, roi, "High pass (4x4) ROI (1,2)-(30,40).\r\n"},
        {FilterCommand::Blur, none, "blur sigma 1.0\r\n"},
        {FilterCommand::SumModifiedLaplacian, none, "SML w=4\r\n\r\n"},
        {FilterCommand::Min3x3, roi, "min3x3 ROI (1,2)-(30,40).\r\n"},
        {FilterCommand::Negative, none, "Invert\r\n"},
        {FilterCommand::BrightnessContrast, none, "(x 1.00 +   0.0)\r\n"},
        {FilterCommand::Threshold, none, "simple threshold\r\n"},
        {FilterCommand::ConvertToGrey, roi, "convert to grey\r\n"},
        {FilterCommand::Bin, roi, "binned\r\n"},
        {FilterCommand::MLULU, none, "MLULU\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(filterHistoryLine(c.command, p, c.roi), c.line);
    // Lookup works by lowercase text name and by ImageCmd id; an unknown name gives nullptr.
    EXPECT_EQ(findFilterCommand("sml")->id, ImageCmd::SumModifiedLaplacian);
    EXPECT_EQ(findFilterCommand(ImageCmd::Equalise)->command, FilterCommand::Equalise);
    EXPECT_EQ(findFilterCommand("nope"), nullptr);
}

TEST(FilterCommands, StoredDefaultsAndWrittenKeys) {
    TempDir dir;
    ProcessStateGuard guard;
    useTestSettings(dir);
    // These are the defaults returned when nothing has been stored yet.
    EXPECT_EQ(storedFilterParameters(FilterCommand::LowPass).window, 5);
    EXPECT_EQ(storedFilterParameters(FilterCommand::HighPass).window, 51);
    EXPECT_EQ(storedFilterParameters(FilterCommand::SumModifiedLaplacian).window, 5);
    EXPECT_EQ(storedFilterParameters(FilterCommand::Blur).sigmaText, "1.0");
    EXPECT_EQ(storedFilterParameters(FilterCommand::Threshold).level, 128);
    FilterParameters custom = storedFilterParameters(FilterCommand::Custom);
    // The custom kernel defaults to all-zero weights with factor 1.
    EXPECT_EQ(custom.weights, Kernel3x3Weights{});
    EXPECT_EQ(custom.factor, 1.0);

    custom.weights = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    custom.factor = 0.5;
    custom.offset = -7;
    storeFilterParameters(FilterCommand::Custom, custom);
    // The weights are stored as separate keys in section ProcessingArgs; custom8 holds the last
    // weight, 9.
    EXPECT_EQ(settings().getInt("ProcessingArgs", "custom8", 0), 9);
    FilterParameters back = storedFilterParameters(FilterCommand::Custom);
    EXPECT_EQ(back.weights, custom.weights);
    EXPECT_EQ(back.factor, 0.5);
    EXPECT_EQ(back.offset, -7);
    // Eleven keys are read for the custom filter. Threshold writes just one key, and Negative
    // reads none.
    EXPECT_EQ(filterSettingsRead(FilterCommand::Custom).size(), 11u);
    EXPECT_EQ(filterSettingsWritten(FilterCommand::Threshold),
              (std::vector<SettingsKey>{{"settings", "simpleimagethreshold"}}));
    EXPECT_TRUE(filterSettingsRead(FilterCommand::Negative).empty());
}

TEST(FilterCommands, ApplyWorksOnTheRoiOnly) {
    auto image = randomImage(20, 16, 5);
    Grid before = gridOf(*image);
    FilterParameters p;
    // The rectangle is half-open: x 4..11 and y 3..9 are inverted, and every other pixel keeps its
    // value.
    ASSERT_TRUE(applyFilter(*image, {4, 3, 12, 10}, FilterCommand::Negative, p));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x) {
            bool in = x >= 4 && x < 12 && y >= 3 && y < 10;
            EXPECT_EQ(image->row(y)[x],
                      in ? 255 - before[size_t(y)][size_t(x)] : before[size_t(y)][size_t(x)]);
        }
    ASSERT_TRUE(applyFilter(*image, {4, 3, 12, 10}, FilterCommand::Bin, p));
    // Binning halves the whole 20-wide image to 10 whatever rectangle is passed.
    EXPECT_EQ(image->width, 10); // bin ignores the ROI
    CZRimage empty;
    // An empty image makes applyFilter return false.
    EXPECT_FALSE(applyFilter(empty, {}, FilterCommand::Laplacian, p));
    EXPECT_EQ(blurSigma("2.5"), 2.5f);
    // Text that does not parse as a number gives a sigma of 0.
    EXPECT_EQ(blurSigma("abc"), 0.0f);
}

} // namespace
