// Numbers that go into or out of files, settings and results keep their decimal
// point when the host program runs under a locale with a decimal comma.
#include "core/shell/NumberText.h"

#include "core/analysis/capillaries/CapillaryDetection.h"
#include "core/analysis/filters/FilterCommands.h"
#include "core/analysis/voronoi/VoronoiAnalysis.h"
#include "core/charts/CMarker.h"
#include "core/charts/DataExchange.h"
#include "core/charts/TypedVectors.h"
#include "core/db/CResultDoc.h"
#include "core/dimensions/CDimShapes.h"
#include "core/dimensions/DimListCsv.h"
#include "core/image/CZRimage.h"
#include "core/image/GreyConversion.h"
#include "core/settings/HeaderReader.h"
#include "core/settings/SettingsStore.h"

#include "support/CommaLocale.h"
#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// Each case is checked against its expected text and against snprintf with the same width and
// precision. A negative width pads on the right, so 2.0 at width -7 gives "2.000" and two spaces.
TEST(NumberText, FixedTextIsPrintfInTheCLocale) {
    const struct {
        double value;
        int precision, width;
        const char* text;
    } cases[] = {
        {0.5, 6, 0, "0.500000"},
        {0.299, 6, 0, "0.299000"},
        {-2.5, 1, 0, "-2.5"},
        {1234.5678, 2, 7, "1234.57"},
        {3.14159, 2, 7, "   3.14"},
        {0.125, 2, 0, "0.12"}, // ties to even, as printf
        {7.0, 0, 0, "7"},
        {2.0, 3, -7, "2.000  "},
        {1e20, 1, 0, "100000000000000000000.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fixedText(c.value, c.precision, c.width), c.text) << c.text;
        char printed[64];
        std::snprintf(printed, sizeof printed, "%*.*f", c.width, c.precision, c.value);
        EXPECT_EQ(fixedText(c.value, c.precision, c.width), printed);
    }
}

// 9 values, 5 conversions and 5 precisions make 225 comparisons with snprintf. The pattern is
// built at run time so that the conversion letter can vary.
TEST(NumberText, EveryConversionIsPrintfInTheCLocale) {
    for (double value : {0.0, 1.25, -2.5, 1234.5678, 1e-7, 1e20, 0.1, 123456789.0, -0.0})
        for (char conversion : {'f', 'e', 'E', 'g', 'G'})
            for (int precision : {0, 1, 3, 6, 17}) {
                const char pattern[] = {'%', '.', '*', conversion, '\0'};
                char printed[512];
                std::snprintf(printed, sizeof printed, pattern, precision, value);
                EXPECT_EQ(numberText(value, conversion, precision), printed) << pattern << " " << precision;
            }
}

// Leading blanks and a sign are taken and trailing text is ignored. Unreadable text gives 0,
// overflow gives plus or minus HUGE_VAL, underflow gives 0, and "0,5" stops at the comma.
// wholeNumber yields nothing unless the whole string is a number.
TEST(NumberText, LeadingNumberFollowsAtof) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"0.5", 0.5},          {"  \t-1.25e2xyz", -125.0},
                 {"+3", 3.0},           {".5", 0.5},
                 {"abc", 0.0},          {"", 0.0},
                 {"+-3", 0.0},          {"1e999", HUGE_VAL},
                 {"-1e999", -HUGE_VAL}, {"1e-999", 0.0},
                 {"0,5", 0.0}};
    for (const auto& c : cases) EXPECT_EQ(leadingNumber(c.text), c.value) << c.text;
    EXPECT_EQ(wholeNumber("-5"), -5.0);
    EXPECT_EQ(wholeNumber("2.5e1"), 25.0);
    for (const char* bad : {"", "5x", " 5", "1,5", "-"}) EXPECT_FALSE(wholeNumber(bad)) << bad;
}

// Tests here run under a locale with a decimal comma and are skipped where no such locale exists.
class DecimalComma : public ::testing::Test {
protected:
    void SetUp() override {
        useTestSettings(dir);
        if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma can be had here";
        // The locale really is in force for the C library.
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 0.5);
        // Without this check, a locale that still printed a point would let every test below pass
        // without testing anything.
        ASSERT_STREQ(text, "0,5");
    }
    TempDir dir;
    CommaLocale comma;
    ProcessStateGuard guard;
};

TEST_F(DecimalComma, SettingsWriteAndReadPoints) {
    // The value is written with a point, as "0.500000", and read back as 0.5 under the comma
    // locale.
    settings().setDouble("Settings", "red", 0.5);
    EXPECT_NE(readFileText(dir.file("orvalis.ini")).find("red=0.500000"), std::string::npos);
    EXPECT_DOUBLE_EQ(settings().getDouble("Settings", "red", 0), 0.5);
    EXPECT_DOUBLE_EQ(settings().getDouble("Settings", "missing", 0.299), 0.299);
    EXPECT_EQ(formatDouble(0.587), "0.587000");
}

TEST_F(DecimalComma, ColourPicturesKeepTheirGreyLevels) {
    writeFileText(dir.file("orvalis.ini"), "[Settings]\nred=0.299000\ngreen=0.587000\nblue=0.114000\n");
    // Loading must give the same weights as RgbWeights{}, which needs "0.299000" and the rest read
    // with a point; the grey level of a 200, 200, 200 pixel then matches the default weighting.
    loadRgbWeights();
    EXPECT_EQ(rgbWeights(), RgbWeights{});
    CZRimage colour(4, 2, 0, FieldMode::Frame, ColourSet::Colour);
    std::fill_n(colour.data, colour.stride * colour.height, uint8_t(200));
    CZRimage grey;
    ASSERT_TRUE(convertToGrey(grey, colour, GreyConverter(rgbWeights())));
    EXPECT_EQ(grey.colourSet, ColourSet::Grey);
    EXPECT_EQ(grey.row(1)[3], weightedGrey(RgbWeights{}, 200, 200, 200));
}

TEST_F(DecimalComma, HeaderValuesReadWithAPoint) {
    double pixel = 0;
    ASSERT_TRUE(findDouble("\r\nPIXEL=0.25\r\n", "PIXEL", pixel));
    EXPECT_DOUBLE_EQ(pixel, 0.25);
}

TEST_F(DecimalComma, ResultCellsCsvRowsAndHistoryTextsUsePoints) {
    CResultDoc table;
    const ColumnDefinition columns[] = {
        {0, 0, "File", 80, 0, 0}, {1, 0, "Units", 40, 0, 0}, {2, 0, "Area", 60, 8, 3}};
    table.setColumns(3, columns);
    table.addRow({"a.cs1", "um", {12.3456}});
    // Column 2 has width 8 and precision 3, so 12.3456 prints as "  12.346".
    EXPECT_EQ(table.cellText(0, 2), "  12.346");

    auto line = std::make_unique<CDimLine>();
    line->points = {{0, 0}, {3, 4}};
    std::vector<std::string> row = dimListRow(*line, 0, {0, 0}, 0.5, 0.5);
    // The line from (0, 0) to (3, 4) is 5 pixels long, and at 0.5 per pixel that gives 2.50.
    EXPECT_EQ(row[3], "   2.50");
    EXPECT_EQ(row[7], " 0.0000");

    EXPECT_EQ(densityReport(25, 1000, 1000, 1.0, 1.0).resultText,
              " 25.000, capillary density,   1.000, area");
    FilterParameters p;
    p.gain = 1.5;
    p.constant = -10.25;
    // The gain prints with two decimals and the constant with one; -10.25 ties to even as in
    // printf, giving -10.2.
    EXPECT_EQ(filterHistoryText(FilterCommand::BrightnessContrast, p), "(x 1.50 + -10.2)");
    EXPECT_FLOAT_EQ(blurSigma("1.5"), 1.5f);
}

TEST_F(DecimalComma, ChartExportsImportsAndMarkerLinesUsePoints) {
    ZRTrace trace;
    trace.vector = std::make_unique<CdoubleVect>(std::vector<double>{1.25, -2.5});
    DataExchangeFormat f;
    f.precision = 2;
    f.colDelimiter = 0;
    // Each value goes on its own CRLF line, and the pair after the trace picks the values: {0, 2}
    // writes both and {1, 2} writes only the second. The general format prints -2.5 with precision
    // + 1 = 3 significant digits as "-2.5".
    EXPECT_EQ(exportText({{&trace, {0, 2}}}, f), "1.25\r\n-2.50\r\n");
    f.format = 0; // scientific
    EXPECT_EQ(exportText({{&trace, {0, 1}}}, f), "1.25E+00\r\n");
    f.format = 2; // general, one digit more
    EXPECT_EQ(exportText({{&trace, {1, 2}}}, f), "-2.5\r\n");

    writeFileText(dir.file("in.txt"), "0.5\t1.5e1\n");
    TextImport import;
    import.columns = 2;
    import.colDelimiter = 0;
    // "1.5e1" in the second column must still read as 15 under the comma locale.
    ImportOutcome in = importText(dir.file("in.txt"), import);
    ASSERT_EQ(in.error, "");
    ASSERT_EQ(in.traces.size(), 2u);
    EXPECT_DOUBLE_EQ(in.traces[0]->vector->getDouble(0), 0.5);
    EXPECT_DOUBLE_EQ(in.traces[1]->vector->getDouble(0), 15.0);

    CMarker marker;
    marker.position = 12.5;
    marker.text = "cuff";
    // The first 17 characters are two fields of width 8 with three decimals, separated by a space:
    // "  12.500" and "  -3.250".
    EXPECT_EQ(markerTextLine(marker, -3.25, 0).substr(0, 17), "  12.500   -3.250");
}

// Four sites on a square around (100, 100) and twelve on a circle of radius 75 make the input. The
// voronoi.txt file the analysis writes into the folder must contain no comma.
TEST_F(DecimalComma, VoronoiExchangeFilesKeepTheirNumbers) {
    CDimList sites, nn, cells, krogh;
    for (auto [x, y] : {std::pair{80, 80}, {120, 80}, {120, 120}, {80, 120}}) sites.Add({x, y}, 0);
    for (int i = 0; i < 12; ++i) {
        const double a = i * std::numbers::pi / 6 + 0.1;
        sites.Add({int(100 + 75 * std::cos(a)), int(100 + 75 * std::sin(a))}, 0);
    }
    VoronoiInput in;
    in.sites = &sites;
    in.imageWidth = in.imageHeight = 200;
    in.region = {0, 0, 200, 200};
    in.folder = dir.path().string() + "/";
    VoronoiResult r = runVoronoiAnalysis(in, nn, cells, krogh);
    ASSERT_EQ(r.status, VoronoiResult::Status::Done);
    EXPECT_GE(cells.GetCount(), 4);
    EXPECT_EQ(readFileText(dir.file("voronoi.txt")).find(','), std::string::npos);
}

} // namespace
