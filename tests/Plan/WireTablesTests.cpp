// The wiring data files: the shipped ones read whole, and a damaged one is
// refused with the file and the member named.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "Trailwick3D/Plan/WireTables.h"
#include "tests/Plan/WiringTestTables.h"

using namespace trailwick::wiring;
using trailwick::wiring::testing::readDataFile;

// Reads both shipped files and spot-checks the ends of each list, plus one metric ampacity that is
// worked out rather than listed.
TEST(WireTables, TheShippedTablesNameTheirSourcesAndReadWhole) {
    std::string error;
    const auto tables = WireTables::read(readDataFile("ampacity.json"), readDataFile("fuses.json"), error);
    ASSERT_TRUE(tables) << error;
    EXPECT_NE(tables->ampacitySource.find("33 CFR 183.425"), std::string::npos);
    EXPECT_FALSE(tables->fuseSource.empty());
    // Stops the test on a wrong count, before front() and back() are used on what could be an
    // empty list.
    ASSERT_EQ(tables->awg.size(), 15u);
    EXPECT_EQ(tables->awg.front().name, "18 AWG");
    EXPECT_EQ(tables->awg.back().name, "4/0 AWG");
    // The insulation rating in °C picks the column of amps to read.
    EXPECT_EQ(tables->awg.back().amps[*insulationColumn(105)], 445);
    // 25 mm2 lies between 4 AWG (21.151 mm2, 160 A) and 3 AWG (26.67 mm2,
    // 180 A): 160 x (180/160)^(ln(25/21.151) / ln(26.67/21.151)) = 174.18 A.
    const ConductorSize& mm25 = tables->metric[7];
    // Index 7 depends on the order in the data, so the name is checked first; otherwise a size
    // inserted earlier would have its amps compared with the figure for 25 mm².
    ASSERT_EQ(mm25.name, "25 mm²");
    EXPECT_NEAR(mm25.amps[*insulationColumn(105)], 174.1831, 1e-3);
    EXPECT_EQ(tables->fuseRatingsA.front(), 1);
    EXPECT_EQ(tables->fuseRatingsA.back(), 500);
}

// Damages one file at a time and leaves the other intact, so the error can only come from the
// change made.
TEST(WireTables, ADamagedFileIsRefusedNamingTheMember) {
    const std::string ampacity = readDataFile("ampacity.json");
    const std::string fuses = readDataFile("fuses.json");
    // Parses the text afresh for each edit, so changes do not add up from row to row. Dumping
    // gives valid JSON again, which means the refusal comes from the content and not the syntax.
    const auto edited = [](const std::string& text, auto edit) {
        auto document = nlohmann::json::parse(text);
        edit(document);
        return document.dump();
    };
    struct Row {
        const char* name;
        std::string ampacity, fuses;
        const char* message;
    };
    // Indexes in the messages count from 0, as in the edits. The 150 mm² row is refused because
    // metric amps are interpolated between neighbouring AWG sizes, and it has none above it.
    const Row rows[] = {
        {"not JSON", "{", fuses, "ampacity.json: not a JSON object"},
        {"another format", edited(ampacity, [](auto& d) { d["format"] = "x"; }), fuses, "not a version 1"},
        {"a newer version", ampacity, edited(fuses, [](auto& d) { d["version"] = 2; }), "fuses.json: not a version 1"},
        {"no source", edited(ampacity, [](auto& d) { d.erase("source"); }), fuses, "\"source\""},
        {"a negative area", edited(ampacity, [](auto& d) { d["awg"][3]["areaMm2"] = -1; }), fuses, "\"awg\"[3]"},
        {"sizes out of order", edited(ampacity, [](auto& d) { std::swap(d["awg"][1], d["awg"][2]); }), fuses,
         "from the smallest up"},
        {"a missing ampacity", edited(ampacity, [](auto& d) { d["awg"][0]["amps"].erase(0); }), fuses,
         "\"awg\"[0].amps"},
        {"a metric size beyond the AWG rows",
         edited(ampacity, [](auto& d) { d["metric"].push_back({{"size", "150 mm²"}, {"areaMm2", 150}}); }), fuses,
         "150 mm²"},
        {"a factor above 1", edited(ampacity, [](auto& d) { d["engineSpaceFactors"][4] = 1.2; }), fuses,
         "\"engineSpaceFactors\"[4]"},
        {"fuses out of order", ampacity, edited(fuses, [](auto& d) { d["ratingsA"][5] = 2; }),
         "fuses.json: \"ratingsA\"[5]"},
    };
    for (const Row& row : rows) {
        std::string error;
        EXPECT_FALSE(WireTables::read(row.ampacity, row.fuses, error)) << row.name;
        // Looks for a fragment only, so the rest of the wording may change as long as the file or
        // member is still named.
        EXPECT_NE(error.find(row.message), std::string::npos) << row.name << ": " << error;
    }
}
