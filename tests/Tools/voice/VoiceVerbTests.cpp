/*
 * Runs the voice verb and checks how a phrase becomes an action, what the listings print and which
 * command lines are refused. A phrase is resolved within one domain, trailwick unless --domain
 * names another, and the result comes as labelled text or, with --json, as one object.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/Tools/RunTool.h"

using orvane::testing::runOrvane;

TEST(OrvaneVoiceVerb, ParsePrintsTheResolution) {
    const auto json = runOrvane({"voice", "parse", "--json", "FILL WATER TANK"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto r = nlohmann::json::parse(json.out);
    // The transcript keeps the capitals it was given, although matching ignores case.
    EXPECT_EQ(r["transcript"], "FILL WATER TANK");
    EXPECT_EQ(r["domain"], "trailwick");
    EXPECT_EQ(r["actionID"], "toggle_water");
    EXPECT_EQ(r["slotValue"], "waterTank");
    EXPECT_EQ(r["confidence"], 0.94);
    // Only the type is checked, since a measured time differs from run to run.
    EXPECT_TRUE(r["parseMs"].is_number());

    // The shell's separate words are taken together as one phrase.
    const auto words = runOrvane({"voice", "parse", "Drop", "Murphy", "bed"});
    EXPECT_EQ(words.exitCode, 0);
    EXPECT_NE(words.out.find("action:      toggle_murphy_bed\n"), std::string::npos) << words.out;

    const auto other = runOrvane({"voice", "parse", "--domain", "reefTank", "--json", "Feed the fish"});
    EXPECT_EQ(nlohmann::json::parse(other.out)["actionID"], "feed_fish");
}

TEST(OrvaneVoiceVerb, CommandsAndDomains) {
    const auto commands = runOrvane({"voice", "commands"});
    EXPECT_EQ(commands.out, "Drop Murphy bed\nCheck axle weight\nToggle solar clouds\nFill water tank\n");
    const auto domains = runOrvane({"voice", "domains"});
    // The newline on both sides asks for a whole line, and for one that is not the first.
    EXPECT_NE(domains.out.find("\ntrailwick\n"), std::string::npos);
}

TEST(OrvaneVoiceVerb, UsageErrorsExit2AndHelpExits0) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
    };
    const Row rows[] = {
        {"no command", {"voice"}, 2},
        {"parse without phrase", {"voice", "parse"}, 2},
        {"unknown domain", {"voice", "parse", "bed", "--domain", "Trailwick"}, 2},
        {"domain without value", {"voice", "parse", "bed", "--domain"}, 2},
        {"unknown command", {"voice", "speak", "bed"}, 2},
        {"help", {"voice", "--help"}, 0},
    };
    for (const auto& row : rows) {
        const auto r = runOrvane(row.args);
        EXPECT_EQ(r.exitCode, row.exitCode) << row.name;
        EXPECT_NE((row.exitCode == 0 ? r.out : r.err).find("usage:"), std::string::npos) << row.name;
    }
}
