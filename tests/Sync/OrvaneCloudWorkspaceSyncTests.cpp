/*
 * Checks how OrvaneCloudWorkspaceSync loads, merges and saves the ledger across a local and a
 * cloud store. The WorkspaceSync fixture repeats its tests with an embedded cloud store and with a
 * private redis-server, each inside its own temporary environment. Tests act through sync objects
 * and then read the stores directly, so a result that was right only in memory would not pass. The
 * two WorkspaceSyncFaults tests stand outside the fixture, because they stop a server or kill a
 * saving process themselves.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <random>
#include <thread>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "OrvaneNextKit/Sync/Workspace/OrvaneCloudWorkspaceSync.h"
#include "Platform/Core/Settings.h"
#include "tests/Stores/Support/ChildProcess.h"
#include "tests/Stores/Support/RedisServerProcess.h"
#include "tests/Stores/Support/TempFolder.h"

using orvane::Orvane3DBlueprint;
using orvane::OrvaneAppID;
using orvane::OrvaneCloudWorkspaceSync;
using orvane::UniversalWorkspaceLedger;
using orvane::testing::ChildProcess;
using orvane::testing::RedisServerProcess;
using orvane::testing::ScopedSettingsEnvironment;

namespace {

// Built from the prefix "com.orvane.", then "workspace_crdt.", then the application's ID, which
// starts with that prefix again. It is written out so that a change in how keys are formed shows
// up here.
const std::string kKey = "com.orvane.workspace_crdt.com.orvane.brightmoor3d";

// The battery value is what the tests vary: 400 and 800 give blueprints that can be told apart by
// their share codes. The title matters to the test of a blueprint that cannot be shared.
Orvane3DBlueprint blueprint(double batteryAh, std::string title = "Van") {
    return {1, orvane::BlueprintSceneKind::roomLayout, std::move(title), "clear", {{"batteryAh", batteryAh}}, {}, {}};
}

// The ledger stores share codes, not blueprints, so expected entries are made by the same encoder.
std::string codeOf(const Orvane3DBlueprint& b) { return orvane::OrvaneUGCShareCodec::encode(b).shareCode; }

// Runs every test on both cloud backends: the embedded file and a private
// redis-server.
class WorkspaceSync : public ::testing::TestWithParam<const char*> {
protected:
    // The server must run before the environment is made, because its URL is one of the settings.
    // A failed ASSERT leaves SetUp() early with environment_ still null.
    void SetUp() override {
        std::string cloud = "embedded";
        if (std::string(GetParam()) == "redis") {
            redis_ = std::make_unique<RedisServerProcess>();
            ASSERT_TRUE(redis_->running()) << "redis-server could not be started";
            cloud = redis_->url();
        }
        environment_ = std::make_unique<ScopedSettingsEnvironment>(cloud);
    }
    // The settings are put back while the server still runs, so they no longer point to it when it
    // stops.
    void TearDown() override {
        environment_.reset();
        redis_.reset();
    }
    /// Empty stores again, for the next row of a table.
    void restart() {
        // A new environment brings a new temporary folder, and for redis a new server without
        // persistence, so nothing survives from the previous row.
        TearDown();
        SetUp();
    }

    orvane::platform::StoreSet stores() const { return orvane::platform::currentStores(); }
    // Reads one store without merging in the other, which lets a test check the two copies
    // separately.
    std::optional<UniversalWorkspaceLedger> stored(orvane::platform::KeyValueStore& store) const {
        return OrvaneCloudWorkspaceSync::readLedger(store, kKey);
    }

    // Declared before environment_, so that it is destroyed after it even where TearDown() did not
    // run.
    std::unique_ptr<RedisServerProcess> redis_;
    std::unique_ptr<ScopedSettingsEnvironment> environment_;
};

}  // namespace

TEST_P(WorkspaceSync, StorageKeyUsesThePrefixTwice) {
    EXPECT_EQ(OrvaneCloudWorkspaceSync(OrvaneAppID::brightmoor3D).key, kKey);
    // The prefix passed in replaces the configured one in both places.
    EXPECT_EQ(OrvaneCloudWorkspaceSync::storageKey(OrvaneAppID::brightmoor3D, "org.example."),
              "org.example.workspace_crdt.org.example.brightmoor3d");
}

TEST_P(WorkspaceSync, EmptyStoresGiveAFreshLedgerAndNothingIsWritten) {
    // The two clock readings enclose construction, so a fresh ledger's timestamp must lie between
    // them. Reading currentLedger() after the second one also shows that the stamp is not made at
    // that later call.
    const double before = orvane::wallClockEpochSec();
    OrvaneCloudWorkspaceSync sync(OrvaneAppID::brightmoor3D);
    const double after = orvane::wallClockEpochSec();
    const UniversalWorkspaceLedger l = sync.currentLedger();
    EXPECT_EQ(l.appID, "com.orvane.brightmoor3d");
    EXPECT_GE(l.updatedEpochSec, before);
    EXPECT_LE(l.updatedEpochSec, after);
    EXPECT_TRUE(l.savedBlueprintsByID.empty() && l.highScores.empty() && l.preferences.empty());
    // A raw read is used because it distinguishes a missing record from one that is present but
    // unreadable.
    EXPECT_EQ(stores().local->read(kKey), std::nullopt);
    EXPECT_EQ(stores().cloud->read(kKey), std::nullopt);
}

TEST_P(WorkspaceSync, LoadTakesWhatTheStoresHold) {
    // The two ledgers clash on purpose: "x" and "s" have different values, the appIDs differ, and
    // "l" and "p" each exist on one side. Swapped arguments or a dropped side can therefore change
    // the result.
    const UniversalWorkspaceLedger local{"local.app", 10, {{"x", "L"}, {"l", "1"}}, {{"s", 3}}, {}};
    const UniversalWorkspaceLedger cloud{"cloud.app", 20, {{"x", "C"}}, {{"s", 2}}, {{"p", "c"}}};
    struct Row {
        const char* name;
        bool inLocal, inCloud;
        UniversalWorkspaceLedger expected;
    };
    const Row rows[] = {
        {"cloud only: taken unchanged, appID included", false, true, cloud},
        {"local only", true, false, local},
        {"both: local first, cloud second", true, true, UniversalWorkspaceLedger::mergeCRDT(local, cloud)},
    };
    for (const Row& row : rows) {
        restart();
        if (row.inLocal) stores().local->write(kKey, *local.toJSON());
        if (row.inCloud) stores().cloud->write(kKey, *cloud.toJSON());
        EXPECT_EQ(OrvaneCloudWorkspaceSync(OrvaneAppID::brightmoor3D).currentLedger(), row.expected) << row.name;
    }
}

// The cloud holds a good copy in every row, so loading must give exactly that, and the next save
// must replace the bad local bytes.
TEST_P(WorkspaceSync, UnreadableRecordCountsAsAbsentAndIsOverwrittenByTheNextSave) {
    const UniversalWorkspaceLedger good{"cloud.app", 20, {{"kept", "K"}}, {}, {}};
    struct Row {
        const char* name;
        std::string bytes;
    };
    // The rows fail at different depths: no JSON at all, JSON cut after 30 bytes, valid JSON
    // lacking a required member, and no bytes. The third carries an entry "bad", which would
    // reveal a partly accepted record.
    const Row rows[] = {
        {"garbage", "\x89PNG not json"},
        {"cut short", good.toJSON()->substr(0, 30)},
        {"no preferences member", R"({"appID":"x","updatedEpochSec":1,"savedBlueprintsByID":{"bad":"B"},"highScores":{}})"},
        {"empty", ""},
    };
    for (const Row& row : rows) {
        restart();
        stores().local->write(kKey, row.bytes);
        stores().cloud->write(kKey, *good.toJSON());
        OrvaneCloudWorkspaceSync sync(OrvaneAppID::brightmoor3D);
        EXPECT_EQ(sync.currentLedger(), good) << row.name;

        // Loading alone is not expected to repair the local record; this save is what overwrites
        // it.
        sync.saveBlueprint("van_latest", blueprint(400));
        auto local = stored(*stores().local);
        ASSERT_TRUE(local.has_value()) << row.name;
        EXPECT_EQ(*local, sync.currentLedger()) << row.name;
        // "kept" came from the cloud copy and must now be in the local one too, while nothing of
        // the rejected record may have slipped in.
        EXPECT_EQ(local->savedBlueprintsByID.count("kept"), 1u) << row.name;
        EXPECT_EQ(local->savedBlueprintsByID.count("bad"), 0u) << row.name;
    }
}

TEST_P(WorkspaceSync, SavingTheSameIdTwiceKeepsTheNewerCodeInBothStores) {
    OrvaneCloudWorkspaceSync sync(OrvaneAppID::brightmoor3D);
    sync.saveBlueprint("van_latest", blueprint(400));
    const UniversalWorkspaceLedger after = sync.saveBlueprint("van_latest", blueprint(800));
    // The whole map is compared, so a leftover second entry would fail as well as the old code for
    // 400.
    EXPECT_EQ(after.savedBlueprintsByID, (std::map<std::string, std::string>{{"van_latest", codeOf(blueprint(800))}}));
    EXPECT_EQ(stored(*stores().local), after);
    EXPECT_EQ(stored(*stores().cloud), after);
    // The next object (the next save in the application) starts from there.
    EXPECT_EQ(OrvaneCloudWorkspaceSync(OrvaneAppID::brightmoor3D).currentLedger(), after);
}

TEST_P(WorkspaceSync, UnshareableBlueprintIsNotSaved) {
    OrvaneCloudWorkspaceSync sync(OrvaneAppID::brightmoor3D);
    const UniversalWorkspaceLedger before = sync.currentLedger();
    // A title of spaces makes the blueprint unfit for sharing. The call then returns the ledger as
    // it was, and the reads below show that not even an unchanged ledger was written.
    EXPECT_EQ(sync.saveBlueprint("van_latest", blueprint(400, "   ")), before);
    EXPECT_EQ(stores().local->read(kKey), std::nullopt);
    EXPECT_EQ(stores().cloud->read(kKey), std::nullopt);
}

// With scores 9, 5 and 12 the stored value goes 9, 9, 12: a lower score is accepted as a call but
// does not replace the best one.
TEST_P(WorkspaceSync, HighScoreNeverDecreasesButTheTimestampAdvances) {
    OrvaneCloudWorkspaceSync sync(OrvaneAppID::brightmoor3D);
    const auto first = sync.recordHighScore("laps", 9);
    const auto second = sync.recordHighScore("laps", 5);
    EXPECT_EQ(second.highScores.at("laps"), 9);
    // Not strictly greater, since two quick saves may read the same clock value.
    EXPECT_GE(second.updatedEpochSec, first.updatedEpochSec);
    EXPECT_EQ(sync.recordHighScore("laps", 12).highScores.at("laps"), 12);
}

TEST_P(WorkspaceSync, ChangeFromAnotherDeviceIsFoldedInAtTheNextSave) {
    OrvaneCloudWorkspaceSync(OrvaneAppID::brightmoor3D).saveBlueprint("van_latest", blueprint(400));
    // Another device adds an entry to the cloud copy only.
    auto cloud = *stored(*stores().cloud);
    // This entry exists nowhere but in the cloud copy, so finding it in the local store later
    // proves that the save merged the cloud copy in.
    cloud.savedBlueprintsByID["from_laptop"] = codeOf(blueprint(700));
    // The edited copy gets a current timestamp, as a real save elsewhere would. It still holds the
    // code for 400 under "van_latest", and the later save of 500 must win over it.
    cloud.updatedEpochSec = orvane::wallClockEpochSec();
    stores().cloud->write(kKey, *cloud.toJSON());

    // A temporary object is used for each save, as if the application had been started again in
    // between.
    OrvaneCloudWorkspaceSync(OrvaneAppID::brightmoor3D).saveBlueprint("van_latest", blueprint(500));
    auto local = stored(*stores().local);
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(local->savedBlueprintsByID.at("from_laptop"), codeOf(blueprint(700)));
    EXPECT_EQ(local->savedBlueprintsByID.at("van_latest"), codeOf(blueprint(500)));
}

// Both threads share one object. If two saves read the same ledger and each wrote back its own
// version, one entry would be lost.
TEST_P(WorkspaceSync, TwoThreadsSavingKeepEveryEntryInMemoryAndInTheStores) {
    constexpr int kPerThread = 25;
    OrvaneCloudWorkspaceSync sync(OrvaneAppID::brightmoor3D);
    auto saveMany = [&sync](const std::string& prefix) {
        for (int i = 0; i < kPerThread; ++i) sync.saveBlueprint(prefix + std::to_string(i), blueprint(200 + i));
    };
    std::thread a(saveMany, "a");
    std::thread b(saveMany, "b");
    a.join();
    b.join();
    const auto l = sync.currentLedger();
    // The IDs a0 to a24 and b0 to b24 do not overlap, so 2 times 25 gives 50 entries and any
    // smaller number means a lost save.
    EXPECT_EQ(l.savedBlueprintsByID.size(), 2u * kPerThread);
    EXPECT_EQ(stored(*stores().local), l);
    EXPECT_EQ(stored(*stores().cloud), l);
}

// The backend's name becomes the suffix of the test name, so a failure tells which cloud store it
// concerns.
INSTANTIATE_TEST_SUITE_P(Backends, WorkspaceSync, ::testing::Values("embedded", "redis"),
                         [](const auto& info) { return std::string(info.param); });

// --- faults that need the real processes ---------------------------------------------------

TEST(WorkspaceSyncFaults, RedisDownKeepsTheSaveAndDeliversItWhenBack) {
    // Declared before the environment, so the server outlives the settings that point to it.
    RedisServerProcess redis;
    ASSERT_TRUE(redis.running());
    ScopedSettingsEnvironment environment(redis.url());
    auto stores = orvane::platform::currentStores();

    // The store set is obtained while the server is up; the save that follows finds it down and
    // must still succeed locally.
    redis.stop();
    const auto saved = OrvaneCloudWorkspaceSync(OrvaneAppID::brightmoor3D).saveBlueprint("van_latest", blueprint(400));
    EXPECT_EQ(saved.savedBlueprintsByID.count("van_latest"), 1u);
    EXPECT_EQ(OrvaneCloudWorkspaceSync::readLedger(*stores.local, kKey), saved);

    ASSERT_TRUE(redis.start());
    // The store pauses before dialling a server that was down, so the first
    // saves after the restart may still be kept back; one soon goes through.
    UniversalWorkspaceLedger next;
    // The loop sleeps for 10 s at most. Passing attempt as the score makes it rise from save to
    // save, so next differs from earlier ledgers and identifies the last one delivered.
    for (int attempt = 0; attempt < 500; ++attempt) {
        next = OrvaneCloudWorkspaceSync(OrvaneAppID::brightmoor3D).recordHighScore("laps", attempt);
        if (stores.cloud->unsentCount() == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(stores.cloud->unsentCount(), 0u);
    // redis-cli asks the server directly, past the store classes. The key contains "tester", the
    // environment's default user.
    const auto onServer = UniversalWorkspaceLedger::fromJSON(redis.cli({"GET", "orvane:tester:" + kKey}));
    ASSERT_TRUE(onServer.has_value());
    // Equality with the last save shows that the server has the newest ledger, and the check for
    // "van_latest" shows that the save made during the outage got there too.
    EXPECT_EQ(*onServer, next);
    EXPECT_EQ(onServer->savedBlueprintsByID.count("van_latest"), 1u);
}

// A process killed at an arbitrary moment of a save leaves the previous or
// the new ledger, never a torn one.
TEST(WorkspaceSyncFaults, KilledSaverLeavesAWholeLedger) {
    // One environment serves all five rounds, so a later round starts from whatever the previous
    // kill left behind.
    ScopedSettingsEnvironment environment;
    // The fixed seed repeats the same sequence of stopping points on each run, though the exact
    // moment of the kill still varies.
    std::mt19937 random(1612);
    for (int round = 0; round < 5; ++round) {
        ChildProcess saver(ORVANE_RECORD_TEST_HELPER, {"hammer-ledger"}, /*captureOutput=*/true);
        ASSERT_TRUE(saver.started());
        // At least one line is awaited, so a save has been reported before the kill and both
        // stores should hold a ledger.
        const long stopAfter = std::uniform_int_distribution<long>(1, 8)(random);
        long finished = 0;
        for (long seen = 0; seen < stopAfter; ++seen) {
            auto line = saver.readLine();
            ASSERT_TRUE(line.has_value()) << "saver ended early";
            finished = std::stol(*line);
        }
        // SIGKILL cannot be caught, so the saver gets no chance to finish or tidy up.
        saver.kill(SIGKILL);
        // The saver runs on between the last line read and the kill: what it
        // reported before it died bounds what it can have saved.
        while (auto line = saver.readLine()) finished = std::stol(*line);

        auto stores = orvane::platform::openStores(orvane::platform::Settings::current());
        // The cast gives both pointers the same type, which the braced list needs. Both copies
        // must hold, since the kill may fall between the two writes.
        for (auto* store : {stores.local.get(), static_cast<orvane::platform::KeyValueStore*>(stores.cloud.get())}) {
            auto l = OrvaneCloudWorkspaceSync::readLedger(*store, kKey);
            ASSERT_TRUE(l.has_value()) << "unreadable ledger in round " << round;
            const std::int64_t generation = l->highScores.at("generation");
            // If the last reported generation is 5, the store may hold 5, or 6 when the kill came
            // after that save but before its report. A 4 would be a lost save.
            EXPECT_GE(generation, finished);
            EXPECT_LE(generation, finished + 1);
            for (const auto& [key, value] : l->preferences) {
                // The preferences carry the same generation as the high score, so a mixture of two
                // saves shows up as a mismatch.
                ASSERT_EQ(value, "generation " + std::to_string(generation)) << "torn ledger in round " << round;
            }
        }
    }
}
