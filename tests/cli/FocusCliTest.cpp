// orvalis-cli average, focus and widths over synthetic videos.

#include "support/TestSupport.h"

#include "core/dimensions/CDimList.h"
#include "core/dynamic/CDidoRedDoc.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {
// Each test gets its own temporary directory, and every CLI run through cli() is given that
// directory's path.
class FocusCliTest : public ::testing::Test {
protected:
    RunResult cli(const std::vector<std::string>& args) { return runCli(args, dir.path().string()); }
    // A shaken video with a focus drift, movement-corrected into "video.dcs".
    std::string correctedVideo() {
        const std::string movie = dir.file("drift.mve");
        EXPECT_EQ(cli({"synth", "video", movie, "--frames", "12", "--width", "160", "--height", "120",
                       "--shake", "2", "--flow", "0", "--focus-drift", "--seed", "4"})
                      .exitCode,
                  0);
        const std::string video = dir.file("video.dcs");
        const RunResult amc = cli({"amc", movie, "--save", video});
        EXPECT_EQ(amc.exitCode, 0);
        // The offsets are read only after a successful amc run, so a failed run's output is never
        // parsed. On failure the member stays empty, and the size assertion in the focus test then
        // fails.
        if (amc.exitCode == 0) amcOffsets = amc.json()["offsets"];
        return video;
    }
    TempDir dir;
    nlohmann::json amcOffsets; // [[x, y]...] as the movement correction left them
};

TEST_F(FocusCliTest, AveragesWholeAndInFocus) {
    const std::string video = correctedVideo();
    const nlohmann::json truth = nlohmann::json::parse(readFileText(dir.file("drift.mve") + ".truth.json"));
    // The bounds start at 0, so the reference position is always inside the range. The expected
    // average is the frame plus that spread: with x offsets running from -2 to +2, the width is
    // 160 + 2 - (-2) = 164.
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const auto& f : truth["frameList"]) {
        minX = std::min(minX, f["x"].get<int>()), maxX = std::max(maxX, f["x"].get<int>());
        minY = std::min(minY, f["y"].get<int>()), maxY = std::max(maxY, f["y"].get<int>());
    }
    RunResult whole = cli({"average", video, dir.file("whole.bmp")});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(whole.json()["frames"], 12);
    EXPECT_EQ(whole.json()["width"], 160 + maxX - minX);
    EXPECT_EQ(whole.json()["height"], 120 + maxY - minY);
    // The title gives the frame range as first-last with last exclusive, so the whole video of 12
    // frames reads 0-12.
    EXPECT_EQ(whole.json()["title"], "video.dcs Av0-12");
    EXPECT_TRUE(std::filesystem::exists(dir.file("whole.bmp")));

    RunResult sharp =
        cli({"average", video, dir.file("sharp.tif"), "--in-focus", "--divs", "2", "--first", "2"});
    ASSERT_EQ(sharp.exitCode, 0) << sharp.err;
    EXPECT_EQ(sharp.json()["title"], "video.dcs inFocusAv2-12");
    // With --first 2 there is one focus value for each of frames 2 to 11, which makes 10.
    EXPECT_EQ(sharp.json()["focus"].size(), 10u);
    EXPECT_FALSE(sharp.json()["frames"].empty());
    EXPECT_TRUE(std::filesystem::exists(dir.file("sharp.tif")));

    // Exit code 2 marks a usage error. The cases are a .png target, --divs 3 without --in-focus,
    // --divs 1 with it, an empty range (first equals last) and a missing target. Exit code 1 marks
    // an input that cannot be read.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"average", video, dir.file("x.png")}, 2},
        {{"average", video, dir.file("x.bmp"), "--divs", "3"}, 2},
        {{"average", video, dir.file("x.bmp"), "--in-focus", "--divs", "1"}, 2},
        {{"average", video, dir.file("x.bmp"), "--first", "5", "--last", "5"}, 2},
        {{"average", dir.file("none.dcs"), dir.file("x.bmp")}, 1},
        {{"average", dir.file("x.bmp")}, 2},
    };
    // The last argument is printed so that a failing case can be identified.
    for (const Case& c : cases) EXPECT_EQ(cli(c.args).exitCode, c.exitCode) << c.args.back();
}

TEST_F(FocusCliTest, FocusListsThreeMeasuresAndTheOffsets) {
    const std::string video = correctedVideo();
    RunResult r = cli({"focus", video});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json out = r.json();
    // Each of the three measures, and each offset axis, has one entry per frame.
    for (const char* key : {"focus1", "focus2", "focus3", "x", "y"}) ASSERT_EQ(out[key].size(), 12u) << key;
    // The blur peaks halfway: the ends are sharper than the middle by every measure.
    for (const char* key : {"focus1", "focus2", "focus3"})
        EXPECT_GT(out[key][0].get<double>(), out[key][6].get<double>()) << key;
    // The offsets the movement correction stored (the blur in the middle
    // frames is too heavy at this size for every one to be exact).
    ASSERT_EQ(amcOffsets.size(), 12u);
    // The focus command must report exactly the offsets that the amc run printed, frame by frame.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(out["x"][i], amcOffsets[i][0]) << i;
        EXPECT_EQ(out["y"][i], amcOffsets[i][1]) << i;
    }
}

TEST_F(FocusCliTest, WidthsPerLineInCalibratedUnits) {
    const std::string movie = dir.file("wave.mve");
    ASSERT_EQ(cli({"synth", "video", movie, "--frames", "6", "--width", "640", "--height", "480",
                   "--width-wave", "1", "--filled-loops", "--seed", "9"})
                  .exitCode,
              0);
    const nlohmann::json truth = nlohmann::json::parse(readFileText(movie + ".truth.json"));
    const std::string video = dir.file("wave.dcs");
    {
        CDidoRedDoc doc;
        doc.quiet = true;
        doc.OnNewDocument();
        ASSERT_TRUE(doc.importMovie(movie));
        // With a scale of 2.0 and calibration on, widths come out in calibrated units. The check
        // below therefore doubles the truth width and allows 2 × 1.5 units, which is 1.5 pixels.
        doc.xScale = doc.yScale = 2.0;
        doc.calibrated = 1;
        const auto& line = truth["loops"][0]["centreLine"];
        // The line is set horizontally at a point a fifth of the way along the first loop's centre
        // line. It runs from x - reach to x + reach/2 + 2: with a base width of 8, reach is 20, so
        // it runs from x-20 to x+12.
        const auto& at = line[line.size() / 5];
        const int x = int(at[0].get<double>()), y = int(at[1].get<double>());
        const int reach = int(2.5 * truth["loops"][0]["baseWidth"].get<double>());
        // List 2 matches the --list 2 given to the widths command below.
        CDimList& list = doc.lists[2];
        const int i = list.Add(DimPoint{x - reach, y}, 0);
        list.at(i)->AddPoint(DimPoint{x + reach / 2 + 2, y});
        list.at(i)->Recalc();
        ASSERT_TRUE(doc.OnSaveDocument(video));
    }
    RunResult r = cli({"widths", video, "--list", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json out = r.json();
    ASSERT_EQ(out["lines"].size(), 1u);
    ASSERT_EQ(out["lines"][0]["widths"].size(), 6u);
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(out["lines"][0]["widths"][k].get<double>(),
                    2.0 * truth["frameList"][k]["widths"][0].get<double>(), 2.0 * 1.5)
            << k;
    // Without --list the command reads list 0, which is empty here, so it gives 1. List 9 is
    // rejected as a usage error with 2.
    EXPECT_EQ(cli({"widths", video}).exitCode, 1) << "list 0 holds no dimension";
    EXPECT_EQ(cli({"widths", video, "--list", "9"}).exitCode, 2);
}
} // namespace
