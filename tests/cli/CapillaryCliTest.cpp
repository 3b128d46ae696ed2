// orvalis-cli synth and find-capillaries end to end.

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace {
TEST(SynthCli, WritesThePictureAndItsTruth) {
    TempDir dir;
    RunResult r = runCli({"synth", "image", dir.file("scene.bmp"), "--seed", "4", "--capillaries", "20",
                          "--noise", "8", "--blur", "1"},
                         dir.path().string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.json()["capillaries"], 20);
    nlohmann::json truth = nlohmann::json::parse(readFileText(dir.file("scene.bmp.truth.json")));
    ASSERT_EQ(truth["capillaries"].size(), 20u);
    EXPECT_EQ(truth["capillaries"][0]["kind"], "loop");
    EXPECT_EQ(truth["capillaries"][19]["kind"], "dot");
    EXPECT_TRUE(truth["capillaries"][0]["radius"].is_number());

    r = runCli({"synth", "image", dir.file("mosaic.zrg"), "--bayer", "--width", "320", "--height", "240"},
               dir.path().string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = runCli({"info", dir.file("mosaic.zrg")}, dir.path().string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.json()["width"], 320);

    for (const std::vector<std::string>& bad : {std::vector<std::string>{"synth", "movie", dir.file("x.bmp")},
                                                {"synth", "image", dir.file("x.bmp"), "--width", "0"},
                                                {"synth", "image", dir.file("x.bmp"), "--noise", "-1"},
                                                {"synth", "image", dir.file("x.bmp"), "--seed", "1.5"}})
        EXPECT_EQ(runCli(bad, dir.path().string()).exitCode, 2) << bad[1] << " " << bad.back();
}

TEST(FindCapillariesCli, DetectsTheSyntheticCapillariesWithDensity) {
    TempDir dir;
    ASSERT_EQ(
        runCli({"synth", "image", dir.file("scene.zrg"), "--seed", "9", "--noise", "8"}, dir.path().string())
            .exitCode,
        0);
    nlohmann::json truth =
        nlohmann::json::parse(readFileText(dir.file("scene.zrg.truth.json")))["capillaries"];
    RunResult r =
        runCli({"find-capillaries", dir.file("scene.zrg"), "--scale", "1.5,1.5"}, dir.path().string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    nlohmann::json j = r.json();
    EXPECT_TRUE(j["detected"]);
    const int count = j["count"];
    EXPECT_GE(count, 27);
    EXPECT_EQ(j["circles"].size(), size_t(count));
    EXPECT_NEAR(j["area"].get<double>(), 1280 * 960 * 2.25e-6, 1e-9);
    EXPECT_NEAR(j["density"].get<double>(), count / j["area"].get<double>(), 1e-9);
    char text[100];
    std::snprintf(text, sizeof text, "%7.3f, capillary density, %7.3f, area", j["density"].get<double>(),
                  j["area"].get<double>());
    EXPECT_EQ(j["resultText"], text);
    // Every circle lies on a capillary.
    for (const auto& c : j["circles"]) {
        const double cx = (c[0].get<int>() + c[2].get<int>()) / 2.0,
                     cy = (c[1].get<int>() + c[3].get<int>()) / 2.0;
        bool onOne = false;
        for (const auto& t : truth)
            onOne |= std::hypot(cx - t["x"].get<double>(), cy - t["y"].get<double>()) <=
                     t["radius"].get<double>() + 2;
        EXPECT_TRUE(onOne) << cx << "," << cy;
    }

    // The left half of the picture holds fewer.
    r = runCli({"find-capillaries", dir.file("scene.zrg"), "--roi", "0,0,640,960"}, dir.path().string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_LT(r.json()["count"].get<int>(), count);
    EXPECT_NEAR(r.json()["area"].get<double>(), 640 * 960 * 1e-6, 1e-12);

    EXPECT_EQ(runCli({"find-capillaries", dir.file("missing.bmp")}, dir.path().string()).exitCode, 1);
    EXPECT_EQ(
        runCli({"find-capillaries", dir.file("scene.zrg"), "--save", dir.file("x.txt")}, dir.path().string())
            .exitCode,
        2);
    EXPECT_EQ(
        runCli({"find-capillaries", dir.file("scene.zrg"), "--roi", "1,2,3"}, dir.path().string()).exitCode,
        2);
    EXPECT_EQ(runCli({"find-capillaries", dir.file("scene.zrg"), "--roi", "5000,5000,6000,6000"},
                     dir.path().string())
                  .exitCode,
              2);
}
TEST(FindCapillariesCli, SavedDocumentKeepsTheCirclesAndCountsThemNextTime) {
    TempDir dir;
    ASSERT_EQ(
        runCli({"synth", "image", dir.file("scene.zrg"), "--seed", "3", "--noise", "8"}, dir.path().string())
            .exitCode,
        0);
    RunResult first =
        runCli({"find-capillaries", dir.file("scene.zrg"), "--scale", "1,1", "--save", dir.file("scene.cs1")},
               dir.path().string());
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const int count = first.json()["count"];
    ASSERT_GT(count, 0);

    // The marks are now in the current list: the second run counts them and detects nothing.
    RunResult second = runCli({"find-capillaries", dir.file("scene.cs1")}, dir.path().string());
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_FALSE(second.json()["detected"]);
    EXPECT_EQ(second.json()["count"], count);
    EXPECT_TRUE(second.json()["circles"].empty());
    EXPECT_EQ(second.json()["resultText"], first.json()["resultText"]);

    RunResult info = runCli({"info", dir.file("scene.cs1")}, dir.path().string());
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const std::string history = info.json()["history"];
    EXPECT_NE(history.find(first.json()["resultText"].get<std::string>() + "\r\n"), std::string::npos);
}
} // namespace
