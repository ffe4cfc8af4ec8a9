#include <gtest/gtest.h>

#include "Platform/Stores/HiredisCloudStore.h"
#include "tests/Stores/Support/NoticeCollector.h"
#include "tests/Stores/Support/RedisServerProcess.h"

using orvane::platform::HiredisCloudStore;
using orvane::platform::RedisAddress;
using orvane::testing::NoticeCollector;
using orvane::testing::RedisServerProcess;

namespace {

HiredisCloudStore::Options noPause() {
    HiredisCloudStore::Options options;
    options.retryDelay = std::chrono::milliseconds(0);
    return options;
}

std::unique_ptr<HiredisCloudStore> storeFor(const std::string& url, const std::string& user = "ann") {
    auto address = RedisAddress::parse(url);
    if (!address) return nullptr;
    return std::make_unique<HiredisCloudStore>(*address, user, noPause());
}

}  // namespace

TEST(RedisCloudStore, BytesComeBackUnchangedUnderTheUsersNamespace) {
    RedisServerProcess server;
    ASSERT_TRUE(server.running()) << "redis-server could not be started";
    auto ann = storeFor(server.url());
    auto bob = storeFor(server.url(), "bob");
    const std::string binary("{\0\xff}", 4);
    ASSERT_TRUE(ann->write("profile", binary));
    ASSERT_TRUE(bob->write("profile", "bob's"));
    EXPECT_EQ(ann->read("profile"), binary);
    EXPECT_EQ(bob->read("profile"), "bob's");
    EXPECT_EQ(ann->read("absent"), std::nullopt);
    EXPECT_EQ(server.cli({"GET", "orvane:bob:profile"}), "bob's");
    EXPECT_EQ(ann->serverKey("profile"), "orvane:ann:profile");
}

TEST(RedisCloudStore, SelectsTheDatabaseOfTheAddress) {
    RedisServerProcess server;
    ASSERT_TRUE(server.running());
    auto store = storeFor(server.url("", 3));
    ASSERT_TRUE(store->write("k", "in three"));
    EXPECT_EQ(server.cli({"-n", "3", "GET", "orvane:ann:k"}), "in three");
    EXPECT_EQ(server.cli({"-n", "0", "EXISTS", "orvane:ann:k"}), "0");
}

TEST(RedisCloudStore, ChangeFromRedisCliIsNoticedAndOwnWritesAreNot) {
    // The server starts with notifications off: the client switches them on.
    RedisServerProcess server({"--notify-keyspace-events", ""});
    ASSERT_TRUE(server.running());
    auto store = storeFor(server.url());
    NoticeCollector notices;
    auto subscription = store->subscribe(notices.handler());

    // Wait until the listener is subscribed: a write from outside made before
    // that would go unheard.
    for (int i = 0; i < 1000 && server.cli({"PUBSUB", "NUMPAT"}) != "1"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(server.cli({"PUBSUB", "NUMPAT"}), "1");
    EXPECT_NE(server.cli({"CONFIG", "GET", "notify-keyspace-events"}), "");

    ASSERT_TRUE(store->write("mine", "1"));
    server.cli({"SET", "orvane:bob:other-user", "x"});
    server.cli({"SET", "orvane:ann:theirs", "2"});
    ASSERT_TRUE(notices.waitFor("theirs"));
    server.cli({"SET", "orvane:ann:later", "3"});
    ASSERT_TRUE(notices.waitFor("later"));
    EXPECT_EQ(notices.keys(), (std::vector<std::string>{"theirs", "later"}));
}

TEST(RedisCloudStore, ServerThatRefusesConfigStillWorks) {
    RedisServerProcess server({"--rename-command", "CONFIG", "", "--notify-keyspace-events", "K$"});
    ASSERT_TRUE(server.running());
    auto store = storeFor(server.url());
    NoticeCollector notices;
    auto subscription = store->subscribe(notices.handler());
    for (int i = 0; i < 1000 && server.cli({"PUBSUB", "NUMPAT"}) != "1"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(store->write("k", "v"));
    server.cli({"SET", "orvane:ann:outside", "o"});
    EXPECT_TRUE(notices.waitFor("outside"));
    EXPECT_EQ(store->read("k"), "v");
}

TEST(RedisCloudStore, AuthenticatesWithPasswordAndNeverShowsIt) {
    struct Row {
        const char* name;
        std::vector<std::string> serverArgs;
        std::string credentials;
        bool accepted;
    };
    const Row rows[] = {
        {"password", {"--requirepass", "s3cret"}, ":s3cret", true},
        {"ACL user", {"--user", "ann", "on", ">pw-ann", "~*", "&*", "+@all"}, "ann:pw-ann", true},
        {"wrong password", {"--requirepass", "s3cret"}, ":guess", false},
        {"missing password", {"--requirepass", "s3cret"}, "", false},
    };
    for (const Row& row : rows) {
        RedisServerProcess server(row.serverArgs);
        ASSERT_TRUE(server.running()) << row.name;
        auto store = storeFor(server.url(row.credentials));
        EXPECT_EQ(store->write("k", "v"), row.accepted) << row.name;
        EXPECT_EQ(store->unsentCount(), row.accepted ? 0u : 1u) << row.name;
        const std::string described = store->describe();
        EXPECT_EQ(described.find("s3cret"), std::string::npos) << described;
        EXPECT_EQ(described.find("pw-ann"), std::string::npos) << described;
        EXPECT_EQ(described.find("guess"), std::string::npos) << described;
    }
}

TEST(RedisCloudStore, ServerDownKeepsWritesAndDeliversThemWhenBack) {
    RedisServerProcess server;
    ASSERT_TRUE(server.running());
    auto store = storeFor(server.url());
    ASSERT_TRUE(store->write("before", "0"));

    server.stop();
    EXPECT_FALSE(store->write("during", "1"));
    EXPECT_FALSE(store->write("before", "changed"));
    EXPECT_EQ(store->unsentCount(), 2u);
    EXPECT_EQ(store->read("during"), "1");
    EXPECT_EQ(store->read("before"), "changed");
    store->synchronize();
    EXPECT_EQ(store->unsentCount(), 2u);

    ASSERT_TRUE(server.start());
    EXPECT_TRUE(store->write("after", "2"));
    EXPECT_EQ(store->unsentCount(), 0u);
    EXPECT_EQ(server.cli({"GET", "orvane:ann:during"}), "1");
    EXPECT_EQ(server.cli({"GET", "orvane:ann:before"}), "changed");
    EXPECT_EQ(server.cli({"GET", "orvane:ann:after"}), "2");
}

TEST(RedisCloudStore, ListenerComesBackWithTheServer) {
    RedisServerProcess server;
    ASSERT_TRUE(server.running());
    auto store = storeFor(server.url());
    NoticeCollector notices;
    auto subscription = store->subscribe(notices.handler());
    server.stop();
    ASSERT_TRUE(server.start());
    for (int i = 0; i < 2000 && server.cli({"PUBSUB", "NUMPAT"}) != "1"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    server.cli({"SET", "orvane:ann:after-restart", "x"});
    EXPECT_TRUE(notices.waitFor("after-restart"));
}
