/*
 * Runs the real command-line tool as a child process and checks its exit code, output lines and
 * error lines for the "ledger" verb. ScopedSettingsEnvironment changes this process's environment,
 * which the tool inherits, so both work on the same temporary stores. Tests prepare those stores
 * in-process, through the sync object or by writing bytes directly, then compare the tool's report
 * with what the library computes. Exit code 0 stands for a clean report, 1 for a store or record
 * that could not be read and 2 for wrong usage.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "OrvaneNextKit/Sync/Workspace/OrvaneCloudWorkspaceSync.h"
#include "tests/Stores/Support/ChildProcess.h"
#include "tests/Stores/Support/TempFolder.h"

using orvane::testing::ScopedSettingsEnvironment;

namespace {

using ToolRun = orvane::testing::CommandRun;

ToolRun orvaneTool(const std::vector<std::string>& args) { return orvane::testing::runToCompletion(ORVANE_TOOL, args); }

}  // namespace

// One damaged copy must not hide the other: the report still gives the digest and JSON of the
// ledger that loads, while the exit code and the error line tell of the damage.
TEST(LedgerVerb, ShowsBothCopiesAndTheMergedLedger) {
    ScopedSettingsEnvironment environment;
    orvane::OrvaneCloudWorkspaceSync sync(orvane::OrvaneAppID::brightmoor3D);
    sync.recordHighScore("laps", 4);
    // Taken before the local copy is damaged. The save also reached the cloud store, so this is
    // the ledger the tool should still arrive at.
    const auto ledger = sync.currentLedger();
    // A damaged local copy is reported, and the cloud copy is what loads.
    orvane::platform::currentStores().local->write(sync.key, "{broken");

    const ToolRun run = orvaneTool({"ledger", "show", "--app", "com.orvane.brightmoor3d"});
    EXPECT_EQ(run.exitCode, 1) << "the local copy could not be read";
    // ASSERT rather than EXPECT, because the lines are indexed below and a shorter output would be
    // read out of range.
    ASSERT_EQ(run.lines.size(), 6u);
    EXPECT_EQ(run.lines[0], "key:     " + sync.key);
    const std::string localStore = "local store " + (environment.dataDir() / "defaults.sqlite3").string();
    // The 7 B are the length of "{broken", the bytes written above.
    EXPECT_EQ(run.lines[2], "local:   unreadable, counted as absent (7 B in " + localStore + ")");
    EXPECT_EQ(run.errorLines, std::vector<std::string>{"orvane: " + localStore + ": the ledger stored there (7 B) does "
                                                       "not read as one; the applications count it as absent and "
                                                       "replace it at their next save"});
    EXPECT_TRUE(run.lines[3].starts_with("cloud:   present")) << run.lines[3];
    EXPECT_EQ(run.lines[4], "digest:  " + ledger.canonicalSHA256());
    EXPECT_EQ(run.lines[5], *ledger.toJSON());
}

TEST(LedgerVerb, ShowNamesACloudSettingThatCannotBeUsed) {
    // The host opens a bracket and never closes it, so the setting fails while it is parsed and no
    // server is needed for this test.
    ScopedSettingsEnvironment environment("redis://[::1");
    const ToolRun run = orvaneTool({"ledger", "show"});
    EXPECT_EQ(run.exitCode, 1) << "the cloud store could not be read";
    ASSERT_GE(run.lines.size(), 4u);
    const std::string problem =
        "the cloud store setting cannot be used: the IPv6 host has no closing ]; records stay on this machine until "
        "it is fixed";
    // The same wording must appear in the report and, with the program's name in front, on the
    // error stream.
    EXPECT_EQ(run.lines[3], "cloud:   unreachable: " + problem);
    EXPECT_EQ(run.errorLines, (std::vector<std::string>{"orvane: " + problem}));
}

TEST(LedgerVerb, UsageErrors) {
    ScopedSettingsEnvironment environment;
    struct Row {
        const char* name;
        std::vector<std::string> args;
    };
    const Row rows[] = {
        {"unknown application", {"ledger", "show", "--app", "nowhere"}},
        {"no command", {"ledger"}},
        {"unknown command", {"ledger", "erase"}},
        {"stray argument", {"ledger", "show", "extra"}},
    };
    // Code 2 keeps a mistyped command apart from a store that could not be read, which gives 1.
    // The row name shows which case failed.
    for (const Row& row : rows) EXPECT_EQ(orvaneTool(row.args).exitCode, 2) << row.name;
}

TEST(LedgerVerb, ShowCreatesNothingAndNamesADamagedStoreWithoutMovingIt) {
    ScopedSettingsEnvironment environment;
    // Lists the data folder by name. With the error code a missing folder yields an empty list
    // instead of an exception, and sorting makes the result independent of directory order.
    auto entries = [&] {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(environment.dataDir(), ec)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const ToolRun empty = orvaneTool({"ledger", "show"});
    EXPECT_EQ(empty.exitCode, 0);
    ASSERT_EQ(empty.lines.size(), 5u);
    EXPECT_EQ(empty.lines[2], "local:   absent");
    EXPECT_EQ(empty.lines[3], "cloud:   absent");
    // Opening a store for reading could easily create its file or folder, so a plain look at
    // absent records is checked for leftovers.
    EXPECT_EQ(entries(), std::vector<std::string>{}) << "an empty data folder stays empty";

    // The test has to create the folder itself, since the run above left none behind.
    std::filesystem::create_directories(environment.dataDir());
    const auto file = environment.dataDir() / "defaults.sqlite3";
    { std::ofstream(file) << "not a database"; }
    const ToolRun damaged = orvaneTool({"ledger", "show"});
    EXPECT_EQ(damaged.exitCode, 1);
    ASSERT_EQ(damaged.lines.size(), 5u);
    const std::string reason = file.string() + ": file is not a database";
    // The text after the path is SQLite's own message for a file without a valid database header.
    EXPECT_EQ(damaged.lines[2], "local:   damaged: " + reason);
    EXPECT_EQ(damaged.errorLines, std::vector<std::string>{"orvane: " + reason});
    // The folder listing catches a renamed or additional file, and reading the content back
    // catches one rewritten in place.
    EXPECT_EQ(entries(), std::vector<std::string>{"defaults.sqlite3"}) << "nothing moved aside, nothing created";
    std::ifstream in(file);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "not a database");

    // A healthy store shown as it is, with its JSON on one line.
    std::filesystem::remove(file);
    // Created after the damaged file is gone, so the save starts from a new local store and both
    // copies come out present.
    orvane::OrvaneCloudWorkspaceSync sync(orvane::OrvaneAppID::brightmoor3D);
    sync.recordHighScore("laps", 4);
    const ToolRun json = orvaneTool({"ledger", "show", "--json"});
    EXPECT_EQ(json.exitCode, 0);
    // A single line lets a script parse the output as one document.
    ASSERT_EQ(json.lines.size(), 1u);
    const auto document = nlohmann::json::parse(json.lines[0]);
    EXPECT_EQ(document["local"]["state"], "present");
    EXPECT_EQ(document["cloud"]["state"], "present");
    EXPECT_EQ(document["digest"], sync.currentLedger().canonicalSHA256());
}
