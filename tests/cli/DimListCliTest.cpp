#include "core/dimensions/CDimList.h"
#include "core/dimensions/CDimShapes.h"
#include "core/dimensions/DimListFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(DimListCli, InfoListsTheDustMarks) {
    TempDir home;
    CDimList list;
    list.colour = 0x00FF00;
    list.width = 2;
    list.Add({3, 4}, 0);
    list.Add({0, 0}, CDimList::KindCircle);
    list.at(1)->AddPoint({10, 0});
    list.at(1)->label = "dust \xB5m"; // a Latin-1 byte from an old file
    std::string error;
    ASSERT_TRUE(writeDimListFile(home.file("mask.dm"), list, error)) << error;
    RunResult r = runCli({"info", home.file("mask.dm")}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    nlohmann::json expected = {
        {"kind", "dimension list"},
        {"dims",
         {{{"class", "CDimLine"}, {"colour", 0x00FF00}, {"width", 2}, {"label", ""}, {"points", {{3, 4}}}},
          {{"class", "CDimCircle"},
           {"colour", 0x00FF00},
           {"width", 2},
           {"label", "dust \xC2\xB5m"},
           {"points", {{0, 0}, {10, 0}}}}}}};
    EXPECT_EQ(r.json(), expected);
}

TEST(DimListCli, BadMasksAreInputErrors) {
    TempDir home;
    writeFileBytes(home.file("cut.dm"), {1, 0, 0xFF, 0xFF, 1, 0, 8, 0, 'C', 'D', 'i', 'm'});
    writeFileBytes(home.file("empty.dm"), {});
    for (const char* name : {"cut.dm", "empty.dm"}) {
        RunResult r = runCli({"info", home.file(name)}, home.path());
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find("cannot read"), std::string::npos) << r.err;
    }
}
