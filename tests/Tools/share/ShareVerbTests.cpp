/*
 * Runs the share verb as a separate tool and checks its text, JSON and exit status against a share
 * code that the codec library makes in this process from the same example blueprint. Encoding must
 * therefore give the library's code, and decoding that code must give back the example JSON with a
 * newline. Status 1 marks content that fails and 2 a wrong command line.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "tests/Blueprints/BlueprintFixtures.h"
#include "tests/Tools/RunTool.h"

using orvane::testing::runOrvane;

namespace {
const std::string kJSON = orvane::testing::kExampleVanJSON;
const std::string kCode = orvane::OrvaneUGCShareCodec::encode(orvane::testing::exampleVan()).shareCode;
}  // namespace

TEST(OrvaneShareVerb, EncodePrintsThePackage) {
    const auto text = runOrvane({"share", "encode", "-"}, kJSON);
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("code:       " + kCode + "\n"), std::string::npos) << text.out;
    // The sizes and the hash belong to the example blueprint, so a change to that fixture changes
    // them here and in the JSON checks below.
    EXPECT_NE(text.out.find("Verified 149 B compressed (194 B JSON) \u00B7 SHA-256 37B46319"), std::string::npos);

    // Without a file or "-", encode reads standard input as well.
    const auto json = runOrvane({"share", "encode", "--json"}, kJSON);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto package = nlohmann::json::parse(json.out);
    EXPECT_EQ(package["shareCode"], kCode);
    EXPECT_EQ(package["deepLinkURL"], "orvane-3d://blueprint?code=" + kCode);
    EXPECT_EQ(package["compressedBytes"], 149);
    EXPECT_EQ(package["rawJSONBytes"], 194);
    EXPECT_EQ(package["sha256Prefix"], "37B46319");
    EXPECT_EQ(package["isValid"], true);
}

TEST(OrvaneShareVerb, EncodeReportsSharingRuleFailuresWithStatus1) {
    std::string blank = kJSON;
    // The search includes the quotes, so 5 characters are replaced by two quotes around two
    // spaces. The JSON stays valid and the title is blank without being empty, which the rule must
    // still catch.
    blank.replace(blank.find("\"Van\""), 5, "\"  \"");
    const auto r = runOrvane({"share", "encode", "--json"}, blank);
    EXPECT_EQ(r.exitCode, 1);
    const auto package = nlohmann::json::parse(r.out);
    EXPECT_EQ(package["isValid"], false);
    EXPECT_EQ(package["validationNotes"][0], "Blueprint title cannot be empty.");
}

TEST(OrvaneShareVerb, DecodePrintsCanonicalJsonOrFails) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int exitCode;
        std::string out;
    };
    // In the altered hash row, "OV3D-" and eight zeros make 13 characters, and substr(13) keeps
    // the rest of the real code, so only the eight characters after the dash change. The deep link
    // row adds a second query parameter, which must not end up in the code.
    const Row rows[] = {
        {"bare code", {"share", "decode", kCode}, "", 0, kJSON + "\n"},
        {"deep link with query", {"share", "decode", "orvane-3d://blueprint?code=" + kCode + "&source=chat"}, "", 0,
         kJSON + "\n"},
        {"code on standard input", {"share", "decode", "-"}, kCode + "\n", 0, kJSON + "\n"},
        {"standard input without '-'", {"share", "decode"}, kCode + "\n", 0, kJSON + "\n"},
        {"nothing on standard input", {"share", "decode"}, "", 1, ""},
        {"altered hash", {"share", "decode", "OV3D-00000000" + kCode.substr(13)}, "", 1, ""},
        {"not a code", {"share", "decode", "hello"}, "", 1, ""},
    };
    for (const auto& row : rows) {
        const auto r = runOrvane(row.args, row.input);
        EXPECT_EQ(r.exitCode, row.exitCode) << row.name << ": " << r.err;
        EXPECT_EQ(r.out, row.out) << row.name;
        if (row.exitCode != 0) {
            EXPECT_NE(r.err.find("invalid or incomplete"), std::string::npos) << row.name;
        }
    }
}

TEST(OrvaneShareVerb, UsageErrorsExit2AndHelpExits0) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
    };
    const Row rows[] = {
        {"no command", {"share"}, 2},
        {"unknown command", {"share", "frob"}, 2},
        {"unknown option", {"share", "encode", "--fast"}, 2},
        {"decode with two codes", {"share", "decode", "a", "b"}, 2},
        {"unknown verb", {"shared"}, 2},
        {"help", {"share", "--help"}, 0},
        {"help on a command", {"share", "encode", "--help"}, 0},
    };
    for (const auto& row : rows) {
        const auto r = runOrvane(row.args);
        EXPECT_EQ(r.exitCode, row.exitCode) << row.name;
        // Usage goes to standard output when it was asked for and to standard error when it
        // reports a mistake.
        EXPECT_NE((row.exitCode == 0 ? r.out : r.err).find("usage:"), std::string::npos) << row.name;
    }
}

TEST(OrvaneShareVerb, UnreadableInputIsAClearError) {
    // This is well-formed JSON, so the refusal has to come from reading it as a blueprint and not
    // from the parser.
    const auto notBlueprint = runOrvane({"share", "encode"}, R"({"kind":"trailerPark"})");
    EXPECT_EQ(notBlueprint.exitCode, 1);
    EXPECT_NE(notBlueprint.err.find("not a blueprint"), std::string::npos);
    const auto missing = runOrvane({"share", "encode", "/nonexistent/van.json"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
}
