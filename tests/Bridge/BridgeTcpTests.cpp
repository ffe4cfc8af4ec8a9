// The bridge's host side over real loopback TCP connections. Discovery is
// the loopback stand-in here, so these run on any machine; the Avahi tests
// cover advertising and browsing.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "OrvaneNextKit/Sync/Bridge/OrvaneBonjourBridge.h"
#include "tests/Bridge/BridgeTestSupport.h"
#include "tests/Bridge/LoopbackServiceDiscovery.h"

using namespace orvane;
using namespace std::chrono_literals;
using orvane::testing::bridgeBlueprint;
using orvane::testing::framedCode;
using orvane::testing::LoopbackClient;

namespace {

// Hosts a bridge on a loopback port and talks to it through real TCP clients. The fixture brings
// the host up, records each status and each received title, and clears the statuses so that tests
// see only what happens afterwards. Tests connect clients, send framed codes or broadcast, and
// pump the queue until the expected count or status is there. Others stop, restart or destroy the
// bridge with clients still attached.
constexpr auto kPatience = 10s;

class BridgeHost : public ::testing::Test {
 protected:
    void SetUp() override {
        bridge =
            std::make_unique<OrvaneBonjourBridge>(std::make_shared<orvane::testing::LoopbackServiceDiscovery>(), queue);
        statusSubscription = bridge->lastStatus.subscribe([this](const std::string& s) { statuses.push_back(s); });
        bridge->startHost("Test Van", [this](const Orvane3DBlueprint& b) { received.push_back(b.title); });
        // The port is usable only after this status. A fatal failure here keeps the test body from
        // running.
        ASSERT_TRUE(
            queue.runUntil([&] { return bridge->lastStatus.get() == "Hosting Live Sync (Test Van)"; }, kPatience));
        ASSERT_TRUE(bridge->listener);
        port = bridge->listener->port();
        // Drops the start-up texts, so a test can compare the whole list with the statuses it
        // caused itself.
        statuses.clear();
    }

    // The number is the total the bridge should then hold, not the number of new clients.
    std::unique_ptr<LoopbackClient> connect(std::size_t expectedConnections) {
        auto client = std::make_unique<LoopbackClient>(port);
        EXPECT_TRUE(client->connected());
        // A TCP connect can succeed before the bridge has accepted it. Waiting for the count makes
        // sure that the bridge knows this client before the test goes on, and fixes the order of
        // the connections.
        EXPECT_TRUE(queue.runUntil([&] { return bridge->activeConnections.size() == expectedConnections; }, kPatience));
        return client;
    }

    // Returns as soon as enough codes are in. Surplus callbacks pass here and are caught where a
    // test compares the whole list.
    bool waitForReceived(std::size_t count) {
        return queue.runUntil([&] { return received.size() >= count; }, kPatience);
    }

    // Declared first and so destroyed after the bridge that was built with it.
    platform::MainQueue queue;
    std::unique_ptr<OrvaneBonjourBridge> bridge;
    // Destroyed before the bridge whose status it watches.
    platform::Subscription statusSubscription;
    std::vector<std::string> statuses;
    std::vector<std::string> received;
    std::uint16_t port = 0;
};

TEST_F(BridgeHost, OneCodeYieldsOneCallbackAndTheSyncedStatus) {
    auto client = connect(1);
    ASSERT_TRUE(client->send(framedCode("Sprinter")));
    ASSERT_TRUE(waitForReceived(1));
    EXPECT_EQ(bridge->lastStatus.get(), "Synced live: Sprinter");
    EXPECT_EQ(bridge->lastSyncedBlueprintTitle.get(), "Sprinter");

    // A second message on the same connection is a second callback, not a
    // repeat of the first.
    ASSERT_TRUE(client->send(framedCode("Transit")));
    ASSERT_TRUE(waitForReceived(2));
    EXPECT_EQ(received, (std::vector<std::string>{"Sprinter", "Transit"}));
}

// Each bad chunk goes on its own connection, ahead of a good one on the
// next: chunks of earlier connections reach the bridge first, so once the
// good code is in, every bad one has been seen and dropped.
TEST_F(BridgeHost, ChunksThatAreNotOneCodeAreDroppedSilently) {
    // Each row breaks a different rule. In the last one, a byte that UTF-8 never uses goes in at
    // index 20, past the 14 characters of "OV3D-", the eight-digit hash and the second dash.
    const std::vector<std::pair<const char*, std::string>> badChunks = {
        {"two codes in one chunk", framedCode("First") + framedCode("Second")},
        {"garbage", "GET / HTTP/1.1\r\nHost: van\r\n\r\n"},
        {"not UTF-8", "OV3D-\xc3\x28\xa0\xa1\n"},
        {"code with a broken byte", framedCode("Broken").insert(20, "\xfe")},
    };
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (const auto& [name, chunk] : badChunks) {
        // The size is read before the new client is added, so the four rows wait for 1, 2, 3 and 4
        // connections, and the good client below for 5.
        clients.push_back(connect(clients.size() + 1));
        ASSERT_TRUE(clients.back()->send(chunk)) << name;
    }
    auto good = connect(clients.size() + 1);
    ASSERT_TRUE(good->send(framedCode("Good")));
    ASSERT_TRUE(waitForReceived(1));
    EXPECT_EQ(received, std::vector<std::string>{"Good"});
    // This is the complete list since SetUp, so a status for any bad chunk would show up here.
    EXPECT_EQ(statuses, std::vector<std::string>{"Synced live: Good"}) << "dropped chunks leave no trace";

    // The loops go on after a dropped chunk.
    ASSERT_TRUE(clients[1]->send(framedCode("Later")));
    ASSERT_TRUE(waitForReceived(2));
    EXPECT_EQ(received.back(), "Later");
}

TEST_F(BridgeHost, BroadcastReachesEveryConnectionAsOneLine) {
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (std::size_t i = 1; i <= 3; ++i) clients.push_back(connect(i));

    const auto package = bridge->broadcastBlueprint(bridgeBlueprint("Roof Rack"));
    ASSERT_TRUE(package.isValid);
    EXPECT_EQ(bridge->lastStatus.get(), "Broadcasted " + std::to_string(package.compressedBytes) + " B to 3 peer(s)");
    EXPECT_EQ(bridge->lastSyncedBlueprintTitle.get(), "Roof Rack");
    const std::string line = package.shareCode + "\n";
    // Each client must get the same code followed by one line feed.
    for (auto& client : clients) EXPECT_EQ(client->read(line.size(), 10000), line);
}

TEST_F(BridgeHost, InvalidBlueprintIsReturnedWithoutSendingOrChangingState) {
    auto client = connect(1);
    const auto statusBefore = bridge->lastStatus.get();
    // A title of spaces alone makes the package invalid.
    auto blueprint = bridgeBlueprint("   ");
    const auto package = bridge->broadcastBlueprint(blueprint);
    EXPECT_FALSE(package.isValid);
    EXPECT_EQ(bridge->lastStatus.get(), statusBefore);
    // Still empty, because this fixture has neither received nor broadcast a valid blueprint so
    // far.
    EXPECT_FALSE(bridge->lastSyncedBlueprintTitle.get());
    // Nothing arrives: the next bytes the client sees are the next broadcast.
    const auto next = bridge->broadcastBlueprint(bridgeBlueprint("Next"));
    // Bytes sent for the invalid blueprint would come first in the stream and spoil this
    // comparison.
    EXPECT_EQ(client->read(next.shareCode.size() + 1, 10000), next.shareCode + "\n");
}

TEST_F(BridgeHost, ClosedPeerEndsItsLoopAndStillCountsInTheBroadcast) {
    auto client = connect(1);
    ASSERT_TRUE(client->send(framedCode("Last Words")));
    ASSERT_TRUE(waitForReceived(1));
    client->close();

    // An ended loop asks for nothing more: the queue falls quiet and stays so.
    ASSERT_TRUE(queue.runUntil([&] { return queue.pendingCount() == 0; }, kPatience));
    std::size_t jobsAfterEnd = 0;
    // Twenty rounds of 5 ms leave about 100 ms in which a read loop that kept re-arming itself on
    // the closed socket would queue more jobs.
    for (int i = 0; i < 20; ++i) {
        queue.runUntil([] { return false; }, 5ms);
        jobsAfterEnd += queue.drain();
    }
    EXPECT_EQ(jobsAfterEnd, 0u);

    // Sending to the closed peer must neither raise SIGPIPE nor drop it from the count.
    for (int round = 0; round < 3; ++round) {
        const auto package = bridge->broadcastBlueprint(bridgeBlueprint("Echo"));
        EXPECT_EQ(bridge->lastStatus.get(),
                  "Broadcasted " + std::to_string(package.compressedBytes) + " B to 1 peer(s)");
        queue.runUntil([] { return false; }, 20ms);
    }
    // A closed peer stays in the list, which is why each round above still reports 1 peer.
    EXPECT_EQ(bridge->activeConnections.size(), 1u);
    EXPECT_EQ(received, std::vector<std::string>{"Last Words"});
}

TEST_F(BridgeHost, BroadcastWithNoConnectionsCountsZeroPeers) {
    const auto package = bridge->broadcastBlueprint(bridgeBlueprint("Alone"));
    // Having no peers is not an error: the status is written as usual, with a count of 0.
    EXPECT_EQ(bridge->lastStatus.get(), "Broadcasted " + std::to_string(package.compressedBytes) + " B to 0 peer(s)");
}

TEST_F(BridgeHost, StopClosesEveryConnectionAndKeepsWhatWasLearnt) {
    auto first = connect(1);
    auto second = connect(2);
    ASSERT_TRUE(first->send(framedCode("Kept")));
    ASSERT_TRUE(waitForReceived(1));

    bridge->stop();
    EXPECT_FALSE(bridge->isHosting.get());
    EXPECT_FALSE(bridge->isBrowsing.get());
    EXPECT_EQ(bridge->lastStatus.get(), "Local Sync Idle");
    EXPECT_TRUE(bridge->activeConnections.empty());
    EXPECT_FALSE(bridge->listener);
    // stop() resets the flags, the status and the connections, but the last title and the receive
    // callback outlive it.
    EXPECT_EQ(bridge->lastSyncedBlueprintTitle.get(), "Kept");
    EXPECT_TRUE(bridge->onReceiveBlueprint);

    for (auto* client : {first.get(), second.get()}) {
        // The end of the stream shows up only through a read, so one byte is asked for first.
        client->read(1, 10000);
        EXPECT_TRUE(client->sawEndOfStream());
    }
    // The port is closed for new devices.
    LoopbackClient late(port);
    EXPECT_FALSE(late.connected());
}

TEST_F(BridgeHost, StartHostAgainDropsTheOldConnections) {
    auto old = connect(1);
    bridge->startHost("Second Van", nullptr);
    // Checked without pumping: the old connections must be gone when startHost returns, before the
    // new host is ready.
    EXPECT_TRUE(bridge->activeConnections.empty());
    EXPECT_TRUE(bridge->isHosting.get());
    EXPECT_EQ(bridge->lastStatus.get(), "Starting Bonjour Host (Second Van)...");
    old->read(1, 10000);
    EXPECT_TRUE(old->sawEndOfStream());
    ASSERT_TRUE(
        queue.runUntil([&] { return bridge->lastStatus.get() == "Hosting Live Sync (Second Van)"; }, kPatience));
}

TEST_F(BridgeHost, DestroyedBridgeIgnoresLateData) {
    auto client = connect(1);
    // Destroys the bridge while a connection is open. The received list belongs to the fixture, so
    // it can still be checked afterwards.
    bridge.reset();
    // The result is ignored, since the other end may already be closed.
    client->send(framedCode("Too Late"));
    // Gives work still queued for the old bridge 50 ms to run; it must not reach the callback.
    queue.runUntil([] { return false; }, 50ms);
    EXPECT_TRUE(received.empty());
}

// 200 devices connect at once from another thread while this one keeps
// running frames; every code arrives and a broadcast reaches every device.
// (The frame time while they connect is measured in bench_bridge.)
TEST_F(BridgeHost, TwoHundredDevicesAtOnce) {
    constexpr std::size_t kDevices = 200;
    // Sized in advance, so the thread only fills existing slots and the vector never reallocates.
    // This thread does not touch the slots until after join().
    std::vector<std::unique_ptr<LoopbackClient>> clients(kDevices);
    std::thread devices([&] {
        // All devices connect before the first one sends, so the 200 connections are open
        // together.
        for (std::size_t i = 0; i < kDevices; ++i) clients[i] = std::make_unique<LoopbackClient>(port);
        for (std::size_t i = 0; i < kDevices; ++i) clients[i]->send(framedCode("Device " + std::to_string(i)));
    });
    const bool synced = queue.runUntil([&] { return received.size() == kDevices; }, 60s);
    // Joined before the assertion, because a failed ASSERT returns from the test and destroying a
    // thread that is still joinable ends the process.
    devices.join();
    ASSERT_TRUE(synced) << received.size() << " of " << kDevices;
    EXPECT_EQ(bridge->activeConnections.size(), kDevices);
    std::sort(received.begin(), received.end());
    // unique() returns the end only if no neighbours in the sorted list are equal. Together with
    // the count of 200, that means 200 different titles.
    EXPECT_EQ(std::unique(received.begin(), received.end()), received.end()) << "each code exactly once";
    // Which device comes last is not fixed, so only the start of the text is compared.
    EXPECT_EQ(bridge->lastStatus.get().rfind("Synced live: Device ", 0), 0u);

    const auto package = bridge->broadcastBlueprint(bridgeBlueprint("To Everyone"));
    EXPECT_EQ(bridge->lastStatus.get(), "Broadcasted " + std::to_string(package.compressedBytes) + " B to 200 peer(s)");
    const std::string line = package.shareCode + "\n";
    std::size_t reached = 0;
    // Counts whole matches instead of stopping at the first bad client, so a failure shows how
    // many devices were reached.
    for (auto& client : clients) reached += client->read(line.size(), 10000) == line ? 1 : 0;
    EXPECT_EQ(reached, kDevices);
}

TEST_F(BridgeHost, StartHostWhileBrowsingStopsBrowsing) {
    bridge->startBrowsing(nullptr);
    EXPECT_TRUE(bridge->isBrowsing.get());
    EXPECT_EQ(bridge->lastStatus.get(), "Scanning local Wi-Fi...");
    // The peer found is the fixture's own host, which is still advertised as "Test Van".
    ASSERT_TRUE(queue.runUntil([&] { return bridge->lastStatus.get() == "Found 1 Orvane device(s)"; }, kPatience));
    EXPECT_EQ(bridge->discoveredPeers.get(), (std::vector<BonjourPeerSummary>{{"Test Van", "Test Van"}}));
    EXPECT_TRUE(bridge->isHosting.get()) << "browsing leaves hosting running";

    bridge->startHost("Van Two", nullptr);
    EXPECT_FALSE(bridge->isBrowsing.get());
    EXPECT_FALSE(bridge->browser);
    // startHost ends the browsing but leaves the list of peers already found as it was.
    EXPECT_EQ(bridge->discoveredPeers.get().size(), 1u) << "peers are kept";
}

}  // namespace
