// The `orvane` dispatcher: its verb list is every verb program's own, it
// hands each run to the verb's program, or to a verb built into it,
// unchanged (arguments, standard streams, exit status), and it finds the
// programs beside its own folder wherever the tree is put.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Lzfse/Lzfse.h"
#include "tests/Tools/RunTool.h"

namespace fs = std::filesystem;
using orvane::testing::runOrvane;
using orvane::testing::runProgram;

namespace {

const fs::path kBuild = ORVANE_BINARY_DIR;
const fs::path kVerbDir = kBuild / "libexec/orvane";

/// Verb name to summary, as `orvane --help` lists them.
std::map<std::string, std::string> listedVerbs(const std::string& help) {
    std::map<std::string, std::string> verbs;
    std::istringstream lines(help);
    std::string line;
    bool listing = false;
    while (std::getline(lines, line)) {
        if (line == "verbs:") {
            listing = true;
        } else if (listing && line.size() > 13) {
            const std::size_t end = line.find(' ', 2);
            verbs[line.substr(2, end - 2)] = line.substr(line.find_first_not_of(' ', end));
        }
    }
    return verbs;
}

}  // namespace

TEST(OrvaneDispatcher, HelpListsTheVerbsOfEveryVerbProgram) {
    std::map<std::string, std::string> fromPrograms;
    for (const auto& entry : fs::directory_iterator(kVerbDir)) {
        const auto r = runProgram(entry.path().string(), {"--list-verbs"});
        ASSERT_EQ(r.exitCode, 0) << entry.path();
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t tab = line.find('\t');
            ASSERT_NE(tab, std::string::npos) << line;
            fromPrograms[line.substr(0, tab)] = line.substr(tab + 1);
        }
    }
    const auto help = runOrvane({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(listedVerbs(help.out), fromPrograms);
    EXPECT_GT(fromPrograms.size(), 15u);
    EXPECT_EQ(fromPrograms.count("lzfse"), 1u);
    EXPECT_EQ(runOrvane({"help"}).out, help.out);

    const auto bare = runOrvane({});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_EQ(bare.err, help.out);
}

TEST(OrvaneDispatcher, VersionIsTheProjectsVersion) {
    const auto r = runOrvane({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string("orvane ") + ORVANE_PROJECT_VERSION + "\n");
}

TEST(OrvaneDispatcher, HelpVerbPrintsThatVerbsHelp) {
    for (const char* verb : {"lzfse", "share", "replay"}) {
        const auto viaHelp = runOrvane({"help", verb});
        const auto direct = runOrvane({verb, "--help"});
        EXPECT_EQ(viaHelp.exitCode, 0) << verb;
        EXPECT_EQ(viaHelp.out, direct.out) << verb;
        EXPECT_NE(viaHelp.out.find(std::string("usage: orvane ") + verb), std::string::npos) << viaHelp.out;
    }
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string said;
    };
    const Row rows[] = {
        {"unknown verb after help", {"help", "lzfs"}, "orvane: unknown verb 'lzfs'\n"},
        {"unknown verb", {"lzfs", "decode"}, "orvane: unknown verb 'lzfs'\n"},
        {"help with two verbs", {"help", "lzfse", "share"}, "orvane: help takes one verb\n"},
    };
    for (const auto& row : rows) {
        const auto r = runOrvane(row.args);
        EXPECT_EQ(r.exitCode, 2) << row.name;
        EXPECT_EQ(r.out, "") << row.name;
        EXPECT_EQ(r.err.rfind(row.said, 0), 0u) << row.name << ": " << r.err;
        // The verbs are listed so the next try can be right.
        EXPECT_NE(r.err.find("\n  lzfse "), std::string::npos) << row.name;
    }
}

// A verb with a program of its own: arguments arrive as given (a word with
// a space, empty words, a lone "-"), standard input and output are the
// verb's, and so is the exit status.
TEST(OrvaneDispatcher, RunsAreHandedToTheVerbProgramUnchanged) {
    ASSERT_TRUE(fs::exists(kVerbDir / "orvane-share")) << "share must be a program of its own for this test";
    ASSERT_TRUE(fs::exists(kVerbDir / "orvane-voice")) << "voice must be a program of its own for this test";
    const fs::path dir = fs::temp_directory_path() / ("orvane-dispatcher-words-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string van =
        R"({"flags":{"clouds":false},"kind":"roomLayout","nodes":[],"parameters":{"batteryAh":400},)"
        R"("presetID":"clear","schemaVersion":1,"title":"Van"})";

    // A file name with a space is one word: split, it would name "a" or be
    // one argument too many.
    const auto missing = runOrvane({"share", "encode", (dir / "a b.json").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot read " + (dir / "a b.json").string() + ": it does not exist"),
              std::string::npos)
        << missing.err;

    // "-" is standard input, and the code goes to standard output.
    const auto fromStdin = runOrvane({"share", "encode", "-"}, van);
    EXPECT_EQ(fromStdin.exitCode, 0) << fromStdin.err;
    EXPECT_EQ(fromStdin.out.rfind("code:       OV3D-", 0), 0u) << fromStdin.out;

    // Empty words and doubled spaces arrive as they were given: the
    // transcript is the words joined by one space each.
    const auto parsed = runOrvane({"voice", "parse", "--json", "fill  water", "", "tank"});
    EXPECT_EQ(parsed.exitCode, 0) << parsed.err;
    EXPECT_NE(parsed.out.find(R"("transcript":"fill  water  tank")"), std::string::npos) << parsed.out;

    EXPECT_EQ(runOrvane({"share", "decode", "not a code"}).exitCode, 1);
    EXPECT_EQ(runOrvane({"share", "encode", "a", "b"}).exitCode, 2) << "two words are one FILE too many";
    fs::remove_all(dir);
}

// The verbs built into the dispatcher (lzfse) see the same.
TEST(OrvaneDispatcher, RunsAreHandedToABuiltInVerbUnchanged) {
    const std::string text = "two words\n\x01\x02 binary \xff\n";
    const auto stream =
        orvane::platform::lzfse::encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    const auto decoded = runOrvane({"lzfse", "decode", "-", "-"}, std::string(stream.begin(), stream.end()));
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_EQ(decoded.out, text);

    const auto failed = runOrvane({"lzfse", "decode", "-", "-"}, "not a stream");
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err.rfind("orvane: - is not a valid LZFSE stream", 0), 0u) << failed.err;

    const auto usage = runOrvane({"lzfse", "decode", "", "a b"});
    EXPECT_EQ(usage.exitCode, 1);
    EXPECT_NE(usage.err.find("cannot read : "), std::string::npos) << usage.err;
    EXPECT_EQ(runOrvane({"lzfse", "encode"}).exitCode, 2);
}

// The build tree's layout copied elsewhere, and started through a symbolic
// link from a third folder: the dispatcher still finds its verb programs.
// Without them it says which program is missing; the verbs built into it
// (lzfse) need none.
TEST(OrvaneDispatcher, FindsTheVerbProgramsBesideItsOwnFolder) {
    const fs::path root = fs::temp_directory_path() / ("orvane-dispatcher-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "usr/libexec/orvane");
    fs::create_directories(root / "links");
    fs::copy_file(kBuild / "bin/orvane", root / "usr/bin/orvane");
    fs::create_symlink(root / "usr/bin/orvane", root / "links/orvane");

    const auto missing = runProgram((root / "links/orvane").string(), {"share", "--help"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot run verb 'share'"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("orvane-share"), std::string::npos) << missing.err;
    const auto builtin = runProgram((root / "links/orvane").string(), {"lzfse", "--help"});
    EXPECT_EQ(builtin.exitCode, 0) << builtin.err;
    EXPECT_EQ(builtin.out, runOrvane({"lzfse", "--help"}).out);

    fs::copy_file(kVerbDir / "orvane-share", root / "usr/libexec/orvane/orvane-share");
    const auto found = runProgram((root / "links/orvane").string(), {"share", "--help"});
    EXPECT_EQ(found.exitCode, 0) << found.err;
    EXPECT_EQ(found.out, runOrvane({"share", "--help"}).out);
    fs::remove_all(root);
}
