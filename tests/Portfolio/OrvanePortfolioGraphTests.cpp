/*
 * Checks how the portfolio graph records events, stores its profile and merges copies from
 * elsewhere. The fixture picks a cloud backend from the test parameter, points the settings at it
 * and opens the same stores that a default-constructed graph uses, so a test can write a copy
 * behind the graph's back or read what it saved. Changes from outside arrive on another thread, so
 * those tests first wait for the subscription and then poll for the result. The last test builds
 * its own stores and puts a worker in front of the cloud one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"
#include "Platform/Core/Settings.h"
#include "Platform/Stores/CloudStoreWorker.h"
#include "Platform/Stores/SqliteEmbeddedCloudStore.h"
#include "Platform/Stores/SqliteLocalDefaultsStore.h"
#include "tests/Stores/Support/ChildProcess.h"
#include "tests/Stores/Support/RedisServerProcess.h"
#include "tests/Stores/Support/TempFolder.h"
#include "tests/Stores/Support/TestCertificates.h"

using orvane::OrvaneAppID;
using orvane::OrvanePortfolioGraph;
using orvane::OrvaneStudioProfile;
using orvane::testing::ChildProcess;
using orvane::testing::RedisServerProcess;
using orvane::testing::ScopedSettingsEnvironment;

namespace {

const std::string kKey = "com.orvane.studio_portfolio_graph_crdt_v2";
const std::string kUniversal = "rw_universal_blueprint_pioneer";

// Every test runs on each cloud backend: the embedded file, a private
// redis-server, and one that serves only TLS with a certificate of our own CA.
class PortfolioGraph : public ::testing::TestWithParam<const char*> {
protected:
    // The order matters: the server must run before its URL is known, and the environment must
    // name the backend and the CA file before currentStores() is called. For "embedded" neither
    // server nor certificates are made.
    void SetUp() override {
        const std::string backend = GetParam();
        std::string cloud = "embedded";
        if (backend == "redis") {
            redis_ = std::make_unique<RedisServerProcess>();
            ASSERT_TRUE(redis_->running()) << "redis-server could not be started";
            cloud = redis_->url();
        } else if (backend == "rediss") {
            // The certificates are written first because the server is started with their files;
            // the same CA is later handed to the client through the settings.
            certificates_ = std::make_unique<orvane::testing::TestCertificates>(certificateFolder_.path());
            const auto& folder = certificateFolder_.path();
            redis_ = std::make_unique<RedisServerProcess>(
                std::vector<std::string>{},
                orvane::testing::RedisServerTls{folder / "server.pem", folder / "server.key", certificates_->ca()});
            ASSERT_TRUE(redis_->running()) << "redis-server with TLS could not be started";
            cloud = redis_->url("", 0, "localhost");
        }
        environment_ = std::make_unique<ScopedSettingsEnvironment>(cloud);
        if (certificates_) environment_->set("ORVANE_CLOUD_KV_CA_FILE", certificates_->ca().string());
        stores_ = orvane::platform::currentStores();
    }
    // The stores are released first, while the environment and the server they were opened with
    // still exist.
    void TearDown() override {
        stores_ = {};
        environment_.reset();
        redis_.reset();
    }

    std::optional<OrvaneStudioProfile> stored(orvane::platform::KeyValueStore& store) const {
        return OrvanePortfolioGraph::readProfile(store, kKey);
    }

    /// A change notice only reaches a listener that is subscribed already.
    void waitUntilListening() {
        if (!redis_) return;  // the embedded watcher starts from the moment of subscribing
        // NUMPAT is the server's number of pattern subscriptions, and the server belongs to this
        // test alone, so 1 means that the graph's store is listening. The loop gives it about 10
        // seconds (1000 times 10 ms).
        for (int i = 0; i < 1000 && redis_->cli({"PUBSUB", "NUMPAT"}) != "1"; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(redis_->cli({"PUBSUB", "NUMPAT"}), "1");
    }

    template <class Condition>
    static bool eventually(Condition condition) {
        // Polls for about 20 seconds (2000 times 10 ms) and returns as soon as the condition
        // holds, so a long limit costs time just when something fails. The check after the loop
        // covers the last sleep.
        for (int i = 0; i < 2000; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    }

    orvane::testing::TempFolder certificateFolder_;
    std::unique_ptr<orvane::testing::TestCertificates> certificates_;
    std::unique_ptr<RedisServerProcess> redis_;
    std::unique_ptr<ScopedSettingsEnvironment> environment_;
    orvane::platform::StoreSet stores_;
};

}  // namespace

TEST_P(PortfolioGraph, NewGraphStartsEmptyAndWritesNothing) {
    OrvanePortfolioGraph graph;
    EXPECT_EQ(graph.key, kKey);
    const auto p = graph.currentProfile();
    EXPECT_EQ(p.schemaVersion, 2);
    EXPECT_TRUE(p.visitedApps.empty() && p.milestones.empty() && p.unlockedRewardIDs.empty() && p.bestMetrics.empty());
    EXPECT_EQ(p.sharedBlueprintCount, 0);
    // Opening a graph must not create a record: nullopt means that the key is absent, not that it
    // holds an empty profile.
    EXPECT_EQ(stores_.local->read(kKey), std::nullopt);
    EXPECT_EQ(stores_.cloud->read(kKey), std::nullopt);
}

TEST_P(PortfolioGraph, SharingABlueprintUnlocksTheUniversalRewardAndIsStored) {
    OrvanePortfolioGraph graph;
    const auto snapshot = graph.recordBlueprintShared(OrvaneAppID::brightmoor3D);
    EXPECT_EQ(snapshot.unlockedCount, 1);
    // The universal reward is the last in the list, and with an unlocked count of 1 it is the one
    // that sharing unlocks.
    EXPECT_TRUE(snapshot.rewards.back().isUnlocked);
    EXPECT_EQ(snapshot.profile.unlockedRewardIDs, (orvane::SortedStringSet{kUniversal}));
    EXPECT_EQ(snapshot.profile.milestones, (orvane::SortedStringSet{"shared_first_blueprint"}));
    EXPECT_EQ(snapshot.profile.visitedApps, (orvane::SortedStringSet{"com.orvane.brightmoor3d"}));
    EXPECT_EQ(snapshot.profile.sharedBlueprintCount, 1);
    EXPECT_EQ(snapshot.discoveryCards.size(), 8u);
    EXPECT_EQ(stored(*stores_.local), snapshot.profile);
    EXPECT_EQ(stored(*stores_.cloud), snapshot.profile);

    // The counter adds up over calls, from 1 to 2, and the voice command after it must leave that
    // 2 alone.
    EXPECT_EQ(graph.recordBlueprintShared(OrvaneAppID::brightmoor3D).profile.sharedBlueprintCount, 2);
    const auto voice = graph.recordVoiceCommand(OrvaneAppID::brightmoor3D);
    EXPECT_EQ(voice.profile.voiceCommandsExecuted, 1);
    EXPECT_EQ(voice.profile.sharedBlueprintCount, 2);
    EXPECT_TRUE(voice.profile.milestones.count("used_handsfree_voice"));
    // The next process starts from what was stored.
    EXPECT_EQ(OrvanePortfolioGraph().currentProfile(), voice.profile);
}

TEST_P(PortfolioGraph, VisitOfPositionZeroUnlocksTwoRewards) {
    OrvanePortfolioGraph graph;
    // One visit gives two rewards: the one defined at position 0, like the app, and the universal
    // one.
    const auto snapshot = graph.recordVisit(orvane::allAppIDs()[0]);
    EXPECT_EQ(snapshot.unlockedCount, 2);
    EXPECT_EQ(snapshot.profile.unlockedRewardIDs,
              (orvane::SortedStringSet{orvane::crossAppRewardDefinitions()[0].id, kUniversal}));
    // Seen from position 0, its own card is not offered.
    EXPECT_EQ(snapshot.discoveryCards.front().app, orvane::allAppIDs()[1]);
}

TEST_P(PortfolioGraph, VisitRecordsAMetricOnlyWithKeyAndFiniteValue) {
    struct Row {
        const char* name;
        std::optional<std::string> key;
        std::optional<double> value;
        std::map<std::string, double> metrics;
    };
    // A metric needs both halves, and its value must be finite because JSON has no way to write
    // infinity or NaN. The milestone is recorded in each case, so a refused metric does not drop
    // the visit.
    const Row rows[] = {
        {"key and value", "lapSec", 41.5, {{"lapSec", 41.5}}},
        {"key without value", "lapSec", std::nullopt, {}},
        {"value without key", std::nullopt, 41.5, {}},
        {"infinite value", "lapSec", std::numeric_limits<double>::infinity(), {}},
        {"NaN value", "lapSec", std::numeric_limits<double>::quiet_NaN(), {}},
    };
    for (const Row& row : rows) {
        // Each row starts without a stored profile (an unreadable one counts
        // as absent), since a save merges in the one stored.
        stores_.local->write(kKey, "");
        // Passing a profile keeps the graph from loading one, so metrics of an earlier row cannot
        // come in through the cloud copy.
        OrvanePortfolioGraph graph(OrvaneStudioProfile::fresh(1), stores_, "com.orvane.");
        const auto snapshot = graph.recordVisit(OrvaneAppID::brightmoor3D, "opened_van", row.key, row.value);
        EXPECT_EQ(snapshot.profile.bestMetrics, row.metrics) << row.name;
        EXPECT_TRUE(snapshot.profile.milestones.count("opened_van")) << row.name;
        // Whatever was recorded, the profile can still be stored.
        EXPECT_EQ(stored(*stores_.local), snapshot.profile) << row.name;
    }
}

TEST_P(PortfolioGraph, LoadMergesBothStoresAndIgnoresUnreadableCopies) {
    // The two profiles differ in milestones and in which counter is set, so a load that took one
    // copy whole would not equal the merge.
    OrvaneStudioProfile local = OrvaneStudioProfile::fresh(5);
    local.milestones = {"local"};
    local.sharedBlueprintCount = 4;
    OrvaneStudioProfile cloud = OrvaneStudioProfile::fresh(9);
    cloud.milestones = {"cloud"};
    cloud.voiceCommandsExecuted = 2;
    stores_.local->write(kKey, *local.toJSON());
    stores_.cloud->write(kKey, *cloud.toJSON());
    EXPECT_EQ(OrvanePortfolioGraph().currentProfile(), OrvaneStudioProfile::mergeCRDT(local, cloud));

    // A copy that lacks a member counts as absent, and the next save replaces it.
    std::string partial = *local.toJSON();
    // The comma goes with the member, so the text stays valid JSON and the missing member alone
    // makes the copy unreadable. If the search found nothing, erase would throw and the test would
    // fail.
    partial.erase(partial.find("\"bestMetrics\":{},"), std::string("\"bestMetrics\":{},").size());
    stores_.local->write(kKey, partial);
    OrvanePortfolioGraph graph;
    // The result equals the cloud copy exactly: nothing is salvaged from the partial local one,
    // not even its milestone.
    EXPECT_EQ(graph.currentProfile(), cloud);
    graph.recordVisit(OrvaneAppID::brightmoor3D);
    EXPECT_EQ(stored(*stores_.local), graph.currentProfile());
}

TEST_P(PortfolioGraph, InitialProfileIsTakenWithoutLoading) {
    OrvaneStudioProfile elsewhere = OrvaneStudioProfile::fresh(5);
    elsewhere.milestones = {"stored"};
    stores_.local->write(kKey, *elsewhere.toJSON());
    OrvaneStudioProfile given = OrvaneStudioProfile::fresh(7);
    given.milestones = {"given"};
    OrvanePortfolioGraph graph(given);
    // The stored copy is not looked at yet, so "stored" is absent until syncFromCloud() is called.
    EXPECT_EQ(graph.currentProfile(), given);
    // syncFromCloud folds the stores in.
    EXPECT_EQ(graph.syncFromCloud().milestones, (orvane::SortedStringSet{"given", "stored"}));
}

TEST_P(PortfolioGraph, ChangeFromAnotherProcessReachesTheGraphAndIsWrittenBack) {
    OrvanePortfolioGraph graph;
    graph.recordVisit(OrvaneAppID::brightmoor3D);
    // Without this wait the other process could write before the subscription exists, and its
    // notice would be lost.
    waitUntilListening();

    ASSERT_EQ(ChildProcess::run(ORVANE_RECORD_TEST_HELPER, {"profile-elsewhere", "decorated_gift_tree"}), 0);
    ASSERT_TRUE(eventually([&] { return graph.currentProfile().milestones.count("decorated_gift_tree") == 1; }));
    const auto p = graph.currentProfile();
    EXPECT_TRUE(p.visitedApps.count("com.orvane.brightmoor3d")) << "nothing of ours was lost";
    // The other device's milestone unlocks Gift Grove's reward here too.
    EXPECT_TRUE(p.unlockedRewardIDs.count(orvane::crossAppRewardDefinitions()[2].id));
    // The merged profile can be seen before it has been written back, so the stores are polled
    // instead of read once.
    EXPECT_TRUE(eventually([&] { return stored(*stores_.local) == graph.currentProfile(); }));
    EXPECT_TRUE(eventually([&] { return stored(*stores_.cloud) == graph.currentProfile(); }));
}

// Only a Redis server takes records from redis-cli.
class PortfolioGraphOnRedis : public PortfolioGraph {};

TEST_P(PortfolioGraphOnRedis, RecordWrittenWithRedisCliReachesTheGraph) {
    OrvanePortfolioGraph graph;
    graph.recordVisit(OrvaneAppID::brightmoor3D);
    waitUntilListening();
    // A cloud store without a problem rules out that the graph is working from its local copy
    // alone.
    EXPECT_EQ(stores_.cloud->problem(), std::nullopt);

    OrvaneStudioProfile typed = OrvaneStudioProfile::fresh(3);
    typed.milestones = {"typed_by_hand"};
    // The server holds the record under a longer name than the stores use: "orvane:tester:" goes
    // in front of the key, here and in the GET below.
    redis_->cli({"SET", "orvane:tester:" + kKey, *typed.toJSON()});
    ASSERT_TRUE(eventually([&] { return graph.currentProfile().milestones.count("typed_by_hand") == 1; }));
    EXPECT_TRUE(graph.currentProfile().visitedApps.count("com.orvane.brightmoor3d"));
    // Folded in and written back: the server holds the merge.
    EXPECT_TRUE(eventually([&] {
        return OrvaneStudioProfile::fromJSON(redis_->cli({"GET", "orvane:tester:" + kKey})) == graph.currentProfile();
    }));
}

TEST_P(PortfolioGraph, EventsAndOutsideChangesAtOnceLoseNothing) {
    constexpr int kRounds = 20;
    OrvanePortfolioGraph graph;
    // The thread uses the graph by reference, so it must be joined before the graph is read for
    // the final checks or destroyed.
    std::thread outside([&] {
        // Stands in for the change handler, which runs on the store's thread.
        for (int i = 0; i < kRounds; ++i) {
            OrvaneStudioProfile incoming = OrvaneStudioProfile::fresh(1);
            incoming.milestones.insert("outside_" + std::to_string(i));
            graph.mergeAndSave(incoming);
            graph.syncFromCloud();
        }
    });
    for (int i = 0; i < kRounds; ++i) graph.recordVisit(OrvaneAppID::brightmoor3D, "event_" + std::to_string(i));
    outside.join();
    const auto p = graph.currentProfile();
    // Both threads add 20 milestones with names of their own, so 40 must remain. A save that
    // overwrote the other thread's work would leave fewer.
    EXPECT_EQ(p.milestones.size(), 2u * kRounds);
    EXPECT_EQ(stored(*stores_.local), p);
    EXPECT_EQ(stored(*stores_.cloud), p);
}

INSTANTIATE_TEST_SUITE_P(Backends, PortfolioGraph, ::testing::Values("embedded", "redis", "rediss"),
                         [](const auto& info) { return std::string(info.param); });
// The embedded backend is left out because redis_ is null there and these tests call it directly.
INSTANTIATE_TEST_SUITE_P(Backends, PortfolioGraphOnRedis, ::testing::Values("redis", "rediss"),
                         [](const auto& info) { return std::string(info.param); });

namespace {

// The fixture's helpers are protected members, out of reach for the plain TEST below, so it has
// these free ones with the same limits.
template <class Condition>
bool eventually(Condition condition) {
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

std::optional<OrvaneStudioProfile> stored(orvane::platform::KeyValueStore& store) {
    return OrvanePortfolioGraph::readProfile(store, kKey);
}

}  // namespace

// As the window uses the stores: no wait for the cloud. The graph opens on
// the local copy at once and takes in the cloud's when the worker has it.
TEST(PortfolioGraphInTheWindow, OpensOnTheLocalCopyAndTakesInTheCloudsWhenKnown) {
    orvane::testing::TempFolder folder;
    OrvaneStudioProfile local = OrvaneStudioProfile::fresh(5);
    local.milestones = {"local"};
    OrvaneStudioProfile cloud = OrvaneStudioProfile::fresh(9);
    cloud.milestones = {"cloud"};
    auto localStore = std::make_shared<orvane::platform::SqliteLocalDefaultsStore>(folder.path() / "defaults.sqlite3");
    auto embedded = std::make_shared<orvane::platform::SqliteEmbeddedCloudStore>(folder.path() / "cloud.sqlite3", "ann");
    // Both copies are written before the worker exists, and the cloud one goes straight to the
    // embedded store, so the worker has something to find from the start.
    ASSERT_TRUE(localStore->write(kKey, *local.toJSON()));
    ASSERT_TRUE(embedded->write(kKey, *cloud.toJSON()));
    // The window's worker: no wait limit.
    auto worker = std::make_shared<orvane::platform::CloudStoreWorker>(embedded,
                                                                       orvane::platform::CloudStoreWorker::Options{});

    // The worker takes the place of the cloud store. Having no profile passed in, the graph loads,
    // but gets just the local copy at first.
    OrvanePortfolioGraph graph(std::nullopt, {localStore, worker}, "com.orvane.");
    EXPECT_EQ(graph.currentProfile(), local) << "nothing of the cloud is known when the graph opens";
    // No event is recorded here: the cloud's copy must come in by itself once the worker has read
    // it.
    ASSERT_TRUE(eventually([&] { return graph.currentProfile().milestones.count("cloud") == 1; }));
    EXPECT_EQ(graph.currentProfile().milestones, (orvane::SortedStringSet{"cloud", "local"}));
    // Folded in and saved: the local store holds the merge too.
    EXPECT_TRUE(eventually([&] { return stored(*localStore) == graph.currentProfile(); }));
}
