/*
 * Runs twelve processes at once against the same stores and checks that no update is lost. A row
 * names a program, its arguments by process index and a way to count what was stored. StartingGate
 * gathers the processes and returns their runs; the exit codes are checked first, then the count
 * is read back from the local store. A lost update shows as a count below twelve.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"
#include "OrvaneNextKit/Sync/Workspace/OrvaneCloudWorkspaceSync.h"
#include "tests/Stores/Support/StartingGate.h"
#include "tests/Stores/Support/TempFolder.h"

using orvane::testing::ScopedSettingsEnvironment;
using orvane::testing::StartingGate;

namespace {

constexpr int kProcesses = 12;

// Every process's record update counts, whatever the others do at that moment.
TEST(ConcurrentProcesses, EachUpdateOfARecordCounts) {
    struct Row {
        const char* name;
        std::string program;
        std::function<std::vector<std::string>(int index)> args;
        // How many of the processes' updates the stored records hold.
        std::function<int()> counted;
    };
    const Row rows[] = {
        {"voice run counts each command in the studio profile", ORVANE_TOOL,
         [](int) { return std::vector<std::string>{"voice", "run", "drop", "murphy", "bed"}; },
         [] {
             // The count is read from the local store after the processes have ended. A missing
             // profile counts as 0, so it fails the comparison instead of being dereferenced.
             const auto stores = orvane::platform::currentStores();
             const auto key = orvane::OrvanePortfolioGraph::storageKey("com.orvane.");
             const auto local = orvane::OrvanePortfolioGraph::readProfile(*stores.local, key);
             return local ? static_cast<int>(local->voiceCommandsExecuted) : 0;
         }},
        {"saves of blueprints each stay in the workspace ledger", ORVANE_RECORD_TEST_HELPER,
         [](int index) { return std::vector<std::string>{"save-blueprint", "van_" + std::to_string(index)}; },
         [] {
             const auto stores = orvane::platform::currentStores();
             const auto key =
                 orvane::OrvaneCloudWorkspaceSync::storageKey(orvane::OrvaneAppID::brightmoor3D, "com.orvane.");
             const auto local = orvane::OrvaneCloudWorkspaceSync::readLedger(*stores.local, key);
             return local ? static_cast<int>(local->savedBlueprintsByID.size()) : 0;
         }},
    };
    for (const Row& row : rows) {
        // A new environment for the row keeps the updates of the row before it out of the count.
        ScopedSettingsEnvironment environment;
        StartingGate gate;
        for (int i = 0; i < kProcesses; ++i) ASSERT_TRUE(gate.add(row.program, row.args(i))) << row.name;
        const auto runs = gate.finish();
        for (const auto& run : runs) {
            std::string errors;
            for (const auto& line : run.errorLines) errors += line + "\n";
            EXPECT_EQ(run.exitCode, 0) << row.name << "\n" << errors;
        }
        EXPECT_EQ(row.counted(), kProcesses) << row.name;
    }
}

}  // namespace
