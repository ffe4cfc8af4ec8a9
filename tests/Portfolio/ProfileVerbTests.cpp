#include <gtest/gtest.h>

#include <fstream>

#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"
#include "tests/Stores/Support/ChildProcess.h"
#include "tests/Stores/Support/TempFolder.h"

using orvane::OrvanePortfolioGraph;
using orvane::OrvaneStudioProfile;
using orvane::testing::ScopedSettingsEnvironment;

namespace {

using ToolRun = orvane::testing::CommandRun;

ToolRun orvaneTool(const std::vector<std::string>& args) { return orvane::testing::runToCompletion(ORVANE_TOOL, args); }

}  // namespace

TEST(ProfileVerb, SyncMergesBothCopiesAndRepairsAnUnreadableOne) {
    ScopedSettingsEnvironment environment;
    auto stores = orvane::platform::currentStores();
    const std::string key = OrvanePortfolioGraph::storageKey("com.orvane.");
    OrvaneStudioProfile cloud = OrvaneStudioProfile::fresh(100);
    cloud.milestones = {"shared_first_blueprint"};
    stores.cloud->write(key, *cloud.toJSON());
    stores.local->write(key, "not a profile");

    const ToolRun show = orvaneTool({"profile", "show"});
    EXPECT_EQ(show.exitCode, 0);
    ASSERT_EQ(show.lines.size(), 6u);
    EXPECT_EQ(show.lines[2], "local:   unreadable, counted as absent (13 B)");
    EXPECT_EQ(show.lines[5], *cloud.toJSON()) << "show writes nothing and unlocks nothing";

    const ToolRun sync = orvaneTool({"profile", "sync"});
    EXPECT_EQ(sync.exitCode, 0);
    ASSERT_EQ(sync.lines.size(), 6u);
    auto merged = OrvaneStudioProfile::fromJSON(sync.lines[5]);
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(merged->unlockedRewardIDs, (orvane::SortedStringSet{"rw_universal_blueprint_pioneer"}));
    EXPECT_EQ(sync.lines[4], "digest:  " + merged->canonicalSHA256());
    EXPECT_EQ(OrvanePortfolioGraph::readProfile(*stores.local, key), merged);
    EXPECT_EQ(OrvanePortfolioGraph::readProfile(*stores.cloud, key), merged);
}

TEST(ProfileVerb, SyncReportsAStoreThatCannotTakeTheWrite) {
    // A plain file where the data folder should be: the stores cannot be created.
    ScopedSettingsEnvironment environment;
    const auto blocked = environment.root() / "data";
    std::filesystem::remove_all(blocked);
    { std::ofstream(blocked) << "x"; }
    const ToolRun run = orvaneTool({"profile", "sync"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.lines.empty());
}
