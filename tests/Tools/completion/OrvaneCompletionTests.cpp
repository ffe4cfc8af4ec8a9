// The bash completion the build generates from the verbs' own argument
// tables, loaded into bash and asked as a shell would ask it.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Tools/RunTool.h"

namespace {

const std::string kCompletion = std::string(ORVANE_BINARY_DIR) + "/tools/orvane/generated/orvane.bash";
const std::string kAppCompletion = std::string(ORVANE_BINARY_DIR) + "/generated/trailwick3d.bash";

/// The words bash offers for the command line `words`, the last one being
/// the word under the cursor; `words[0]` names the program.
std::vector<std::string> complete(const std::vector<std::string>& words) {
    std::string array;
    for (const auto& word : words) array += " '" + word + "'";
    const bool app = words.front() == "trailwick3d";
    const std::string script = "source '" + (app ? kAppCompletion : kCompletion) + "'; COMP_WORDS=(" + array +
                               "); COMP_CWORD=" + std::to_string(words.size() - 1) + "; " +
                               (app ? "_trailwick3d" : "_orvane") + "; printf '%s\\n' \"${COMPREPLY[@]}\"";
    const auto r = orvane::testing::runProgram("bash", {"-c", script});
    std::vector<std::string> offered;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) offered.push_back(line);
    }
    return offered;
}

}  // namespace

TEST(OrvaneCompletion, OffersVerbsCommandsAndTheFlagsEachVerbParses) {
    struct Row {
        const char* name;
        std::vector<std::string> words;
        std::vector<std::string> offered;
    };
    const Row rows[] = {
        {"verbs", {"orvane", "sh"}, {"share"}},
        {"help topics", {"orvane", "help", "vo"}, {"voice"}},
        {"commands", {"orvane", "voice", ""}, {"parse", "commands", "run", "domains"}},
        {"flags", {"orvane", "share", "encode", "--"}, {"--help", "--code", "--json"}},
        {"options with a value", {"orvane", "ledger", "show", "--a"}, {"--app"}},
        {"no flags a verb does not parse", {"orvane", "physics", "cargo", "--j"}, {}},
    };
    for (const Row& row : rows) EXPECT_EQ(complete(row.words), row.offered) << row.name;
}

// The values come from the tables the verbs parse them with: each offered
// value is one the verb takes, checked by running it.
TEST(OrvaneCompletion, OffersTheValuesAVerbLooksUpInItsTables) {
    struct Row {
        const char* name;
        std::vector<std::string> words;
        std::vector<std::string> offered;
    };
    const Row rows[] = {
        {"voice --domain", {"orvane", "voice", "parse", "--domain", "trail"}, {"trailwick"}},
        {"sound --space", {"orvane", "sound", "render", "--space", "studio"}, {"studioIndoor"}},
        {"sound --variant", {"orvane", "sound", "render", "--variant", ""}, {"0", "1", "2", "3"}},
        {"bake --preset", {"orvane", "bake", "maps", "--preset", "poured"}, {"pouredConcrete"}},
        {"contracts --app", {"orvane", "contracts", "--app", "bright"}, {"brightmoor3D"}},
        {"ledger --app", {"orvane", "ledger", "show", "--app", "bright"}, {"brightmoor3D"}},
        {"match --mode", {"orvane", "match", "host", "--mode", "golf"}, {"golfMatchPlay1v1"}},
        {"sound render CUE", {"orvane", "sound", "render", "subBass"}, {"subBassThump"}},
        {"a CUE after an option and its value",
         {"orvane", "sound", "render", "--space", "studioIndoor", "subBass"},
         {"subBassThump"}},
    };
    for (const Row& row : rows) EXPECT_EQ(complete(row.words), row.offered) << row.name;

    // Every name offered is one the verb takes (a usage error is exit 2).
    for (const std::string& cue : complete({"orvane", "sound", "render", ""})) {
        const auto r = orvane::testing::runOrvane({"sound", "render", cue, "-"});
        EXPECT_EQ(r.exitCode, 0) << cue << ": " << r.err;
    }
    for (const std::string& domain : complete({"orvane", "voice", "parse", "--domain", ""})) {
        EXPECT_EQ(orvane::testing::runOrvane({"voice", "parse", "--domain", domain, "hello"}).exitCode, 0) << domain;
    }
    for (const std::string& mode : complete({"orvane", "match", "host", "--mode", ""})) {
        // --listen missing: refused after the mode was read, by another rule.
        const auto r = orvane::testing::runOrvane({"match", "host", "--mode", mode});
        EXPECT_EQ(r.err.find("unknown --mode"), std::string::npos) << mode << ": " << r.err;
    }
    EXPECT_EQ(complete({"orvane", "sound", "render", "--space", ""}).size(), 4u) << "every acoustic space";
    // Past the cue, the output file.
    EXPECT_TRUE(complete({"orvane", "sound", "render", "subBassThump", "/nonexistent-folder/x"}).empty());
}

// trailwick3d's completion is written from its --help: every option the help
// names is offered, and a FILE after its option is a file name.
TEST(TrailwickCompletion, OffersTheOptionsTheHelpNames) {
    struct Row {
        const char* name;
        std::vector<std::string> words;
        std::vector<std::string> offered;
    };
    const Row rows[] = {
        {"a mode", {"trailwick3d", "--head"}, {"--headless"}},
        {"options sharing a start", {"trailwick3d", "--sc"}, {"--screenshot", "--scale"}},
        {"a number of the build sheet", {"trailwick3d", "--curb-r"}, {"--curb-rear-kg"}},
        {"a value the user types", {"trailwick3d", "--size", ""}, {}},
        {"a file where none is", {"trailwick3d", "--screenshot", "/nonexistent-folder/x"}, {}},
        {"a sheet by the start of its name", {"trailwick3d", "--sheet", "s"}, {"share"}},
    };
    for (const Row& row : rows) EXPECT_EQ(complete(row.words), row.offered) << row.name;

    const auto help = orvane::testing::runProgram(std::string(ORVANE_BINARY_DIR) + "/bin/trailwick3d", {"--help"});
    ASSERT_EQ(help.exitCode, 0);
    const auto options = complete({"trailwick3d", "--"});
    for (const std::string option : {"--headless", "--screenshot", "--build-sheet", "--plan", "--report", "--help"}) {
        EXPECT_NE(std::find(options.begin(), options.end(), option), options.end()) << option;
    }
    for (const auto& option : options) {
        if (option == "--help") continue;
        EXPECT_NE(help.out.find(option), std::string::npos) << option << ": not in --help";
    }
    // The sheets are the ones the help names, which the parser's table prints.
    const auto sheets = complete({"trailwick3d", "--sheet", ""});
    ASSERT_FALSE(sheets.empty());
    const std::size_t at = help.out.find("\n  --sheet NAME");
    ASSERT_NE(at, std::string::npos);
    const std::string line = help.out.substr(at + 1, help.out.find('\n', at + 1) - at - 1);
    std::string names;
    for (const auto& sheet : sheets) names += (names.empty() ? "" : ", ") + sheet;
    EXPECT_TRUE(line.ends_with(": " + names)) << line;
    const auto refused = orvane::testing::runProgram(std::string(ORVANE_BINARY_DIR) + "/bin/trailwick3d",
                                                     {"--headless", "--sheet", "nosuch"});
    EXPECT_NE(refused.err.find("the sheets are " + names), std::string::npos) << refused.err;

    const std::string here = std::string(ORVANE_BINARY_DIR) + "/bin/trailwick";
    const auto files = complete({"trailwick3d", "--screenshot", here});
    EXPECT_NE(std::find(files.begin(), files.end(), here + "3d"), files.end()) << "a FILE is a file name";
}
