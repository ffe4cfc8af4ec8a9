// The bash completion the build generates from the verbs' own argument
// tables, loaded into bash and asked as a shell would ask it.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/Tools/RunTool.h"

namespace {

const std::string kCompletion = std::string(ORVANE_BINARY_DIR) + "/tools/orvane/generated/orvane.bash";

/// The words bash offers for the command line `words`, the last one being
/// the word under the cursor.
std::vector<std::string> complete(const std::vector<std::string>& words) {
    std::string array;
    for (const auto& word : words) array += " '" + word + "'";
    const std::string script = "source '" + kCompletion + "'; COMP_WORDS=(" + array +
                               "); COMP_CWORD=" + std::to_string(words.size() - 1) +
                               "; _orvane; printf '%s\\n' \"${COMPREPLY[@]}\"";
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
