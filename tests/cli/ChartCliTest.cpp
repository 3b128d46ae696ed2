// orvalis-cli info on charts, chart export and import, and profile.

#include "core/charts/ChartDocuments.h"
#include "core/image/CZRimage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// A chart of a double trace and a 2-byte trace, with a plain and an image marker.
void writeChart(const std::string& path) {
    CReviewDoc doc;
    doc.quiet = true;
    doc.OnNewDocument();
    auto a = std::make_unique<ZRTrace>(8, 4);
    for (uint32_t i = 0; i < 4; ++i) a->vector->set(i, 1.5 * i);
    a->name = "pressure";
    a->yUnits = "mmHg";
    a->xUnits = "s";
    a->xStep = 0.25;
    doc.addTrace(std::move(a));
    auto b = std::make_unique<ZRTrace>(3, 2);
    b->vector->set(0, -7);
    b->vector->set(1, 9);
    b->name = "flux";
    doc.addTrace(std::move(b));
    doc.insertMarker(0.5, "cuff", "arm");
    auto image = std::make_unique<CImageMarker>();
    image->position = 0.75;
    image->imageFileName = "IMG1.cs1";
    doc.markers.insert(std::move(image));
    ASSERT_TRUE(doc.OnSaveDocument(path));
}

TEST(ChartCli, InfoListsTracesAndMarkers) {
    TempDir home;
    writeChart(home.file("c.zr1"));
    RunResult r = runCli({"info", home.file("c.zr1")}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    nlohmann::json j = r.json();
    EXPECT_EQ(j["kind"], "chart");
    EXPECT_EQ(j["magic"], true);
    ASSERT_EQ(j["traces"].size(), 2u);
    EXPECT_EQ(j["traces"][0]["name"], "pressure");
    EXPECT_EQ(j["traces"][0]["class"], "ZRTrace");
    EXPECT_EQ(j["traces"][0]["dataType"], "CdoubleVect");
    EXPECT_EQ(j["traces"][0]["samples"], 4);
    EXPECT_EQ(j["traces"][0]["xStep"], 0.25);
    EXPECT_EQ(j["traces"][0]["yUnits"], "mmHg");
    EXPECT_EQ(j["traces"][0]["firstValues"], nlohmann::json({0.0, 1.5, 3.0, 4.5}));
    EXPECT_EQ(j["traces"][1]["dataType"], "Cbyte2Vect");
    ASSERT_EQ(j["markers"].size(), 2u);
    EXPECT_EQ(j["markers"][0]["text"], "cuff");
    EXPECT_EQ(j["markers"][0]["label"], "arm");
    EXPECT_EQ(j["markers"][1]["class"], "CImageMarker");
    EXPECT_EQ(j["markers"][1]["imageFile"], "IMG1.cs1");

    writeFileText(home.file("junk.zr1"), "not a chart at all");
    r = runCli({"info", home.file("junk.zr1")}, home.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("not a chart"), std::string::npos);
}

TEST(ChartCli, ExportWritesTheChosenTracesAndFormat) {
    TempDir home;
    writeChart(home.file("c.zr1"));
    RunResult r = runCli({"chart", "export", home.file("c.zr1"), home.file("all.txt"), "--precision", "2",
                          "--col-delimiter", "semicolon", "--row-delimiter", "lf", "--headers", "1"},
                         home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.json()["rows"], 4);
    EXPECT_EQ(readFileText(home.file("all.txt")),
              "\"pressure\";\"flux\"\n0.00;-7.00\n1.50;9.00\n3.00;\n4.50;\n");

    r = runCli(
        {"chart", "export", home.file("c.zr1"), home.file("one.bin"), "--trace", "1", "--swapbytes", "1"},
        home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.json()["binary"], true);
    EXPECT_EQ(readFileBytes(home.file("one.bin")), (std::vector<uint8_t>{0xFF, 0xF9, 0x00, 0x09}));

    r = runCli({"chart", "export", home.file("c.zr1"), home.file("sel.txt"), "--trace", "0", "--from", "0.2",
                "--to", "0.5", "--x-scaled", "1", "--precision", "2"},
               home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFileText(home.file("sel.txt")), "0.25,1.50\r\n0.50,3.00\r\n");

    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } bad[] = {
        {{"--trace", "2"}, 2},
        {{"--format", "pretty"}, 2},
        {{"--from", "1"}, 2},
        {{"--precision", "40"}, 2},
    };
    for (const Case& c : bad) {
        std::vector<std::string> args{"chart", "export", home.file("c.zr1"), home.file("x.txt")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(runCli(args, home.path()).exitCode, c.exitCode) << c.args[0];
    }
    EXPECT_EQ(runCli({"chart", "export", home.file("none.zr1"), home.file("x.txt")}, home.path()).exitCode,
              1);
    EXPECT_EQ(runCli({"chart", "list", home.file("c.zr1"), home.file("x.txt")}, home.path()).exitCode, 2);
}

TEST(ChartCli, ImportMakesAChartFromBinaryOrText) {
    TempDir home;
    // A 4-byte header, then big-endian 2-byte integers.
    writeFileBytes(home.file("raw.bin"), {1, 2, 3, 4, 0x01, 0x00, 0xFF, 0xFE, 0x00, 0x07});
    RunResult r = runCli({"chart", "import", home.file("raw.bin"), home.file("raw.zr1"), "--type", "short",
                          "--skip", "4", "--swapbytes", "1"},
                         home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.json()["traces"][0]["samples"], 3);
    r = runCli({"info", home.file("raw.zr1")}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.json()["traces"][0]["firstValues"], nlohmann::json({256.0, -2.0, 7.0}));
    EXPECT_EQ(r.json()["traces"][0]["name"], "raw");

    writeFileText(home.file("cols.txt"), "\"a\" \"b\"\n1 2\n3 4\n5 6\n");
    r = runCli({"chart", "import", home.file("cols.txt"), home.file("cols.zr1"), "--type", "text",
                "--columns", "2", "--rows", "2", "--col-delimiter", "blank"},
               home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    nlohmann::json traces = r.json()["traces"];
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[1]["name"], "col2");
    EXPECT_EQ(traces[1]["samples"], 2);

    EXPECT_EQ(runCli({"chart", "import", home.file("raw.bin"), home.file("x.zr1")}, home.path()).exitCode, 2);
    EXPECT_EQ(runCli({"chart", "import", home.file("raw.bin"), home.file("x.zr1"), "--type", "short",
                      "--skip", "100"},
                     home.path())
                  .exitCode,
              1);
}

TEST(ChartCli, ProfileSamplesAlongTheLine) {
    TempDir home;
    CZRimage image(32, 16, 0, FieldMode::Frame, ColourSet::Grey);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) image.row(y)[x] = uint8_t(4 * x + y);
    ASSERT_TRUE(image.save(home.file("g.bmp")));
    RunResult r = runCli({"profile", home.file("g.bmp"), "--line", "2,5,7,5"}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    nlohmann::json j = r.json();
    EXPECT_EQ(j["samples"], 6);
    EXPECT_EQ(j["xUnits"], "pixel");
    EXPECT_EQ(j["values"], nlohmann::json({13.0, 17.0, 21.0, 25.0, 29.0, 33.0}));

    r = runCli({"profile", home.file("g.bmp"), "--line", "2,4,7,4", "--width", "3"}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.json()["values"][0], 12.0); // rows 3, 4 and 5 average to row 4

    EXPECT_EQ(runCli({"profile", home.file("g.bmp"), "--line", "1,1,1,1"}, home.path()).exitCode, 2);
    EXPECT_EQ(runCli({"profile", home.file("g.bmp")}, home.path()).exitCode, 2);
    EXPECT_EQ(runCli({"profile", home.file("none.bmp"), "--line", "0,0,3,3"}, home.path()).exitCode, 1);
}

} // namespace
