/*
 * A 200 x 200 grey image document with a 5 x 5 grid of points in list 2 is saved, and voronoi runs
 * over that list and saves its result. The test checks the summary counts, the three printed lists
 * and the saved file, then the usage and input errors.
 */
#include "core/analysis/document/ZBasicDoc.h"
#include "core/image/CZRimage.h"

#include "support/ProcessStateGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

TEST(VoronoiCli, PrintsTheRowAndTheThreeLists) {
    TempDir home;
    ProcessStateGuard guard;
    useTestSettings(home);
    {
        ZBasicDoc doc;
        doc.quiet = true;
        doc.OnNewDocument();
        doc.image = std::make_unique<CZRimage>(200, 200, 0, FieldMode::Frame, ColourSet::Grey);
        doc.imageChanged = 1;
        // Points sit at 20, 60, ..., 180 on both axes, which makes 25 points, 40 apart.
        for (int y = 20; y <= 180; y += 40)
            for (int x = 20; x <= 180; x += 40) doc.lists[2].Add({x, y}, 0);
        ASSERT_TRUE(doc.OnSaveDocument(home.file("grid.cs1")));
    }
    RunResult r = runCli({"voronoi", home.file("grid.cs1"), "--list", "2", "--save", home.file("out.cs1")},
                         home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto j = r.json();
    EXPECT_EQ(j["filename"], "grid.cs1");
    EXPECT_EQ(j["#caps"], 25);
    // Nine regions are expected, with an average area of 1600, which is 40 × 40, the grid spacing
    // squared.
    EXPECT_EQ(j["#regions"], 9);
    EXPECT_DOUBLE_EQ(j["Av Area"].get<double>(), 1600.0);
    EXPECT_EQ(j["voronoi"].size(), 9u);
    EXPECT_EQ(j["krogh"][0]["class"], "CDimCircle");
    EXPECT_EQ(j["nn"][0]["points"].size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(home.file("out.cs1")));

    // Without --list, list 0 is read and it is empty (exit 1). List 9 is a usage error (exit 2),
    // and a missing document is an input error (exit 1).
    EXPECT_EQ(runCli({"voronoi", home.file("grid.cs1")}, home.path()).exitCode, 1); // list 0 is empty
    EXPECT_EQ(runCli({"voronoi", home.file("grid.cs1"), "--list", "9"}, home.path()).exitCode, 2);
    EXPECT_EQ(runCli({"voronoi", home.file("missing.cs1")}, home.path()).exitCode, 1);
}

} // namespace
