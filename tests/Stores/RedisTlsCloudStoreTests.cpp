#include <gtest/gtest.h>

#include <thread>

#include "Platform/Stores/HiredisCloudStore.h"
#include "tests/Stores/Support/NoticeCollector.h"
#include "tests/Stores/Support/RedisServerProcess.h"
#include "tests/Stores/Support/TempFolder.h"
#include "tests/Stores/Support/TestCertificates.h"

using orvane::platform::HiredisCloudStore;
using orvane::platform::RedisAddress;
using orvane::platform::TlsClientContext;
using orvane::testing::NoticeCollector;
using orvane::testing::RedisServerProcess;
using orvane::testing::RedisServerTls;
using orvane::testing::TempFolder;
using orvane::testing::TestCertificates;

namespace {

// Each test gets its own CAs and certificates, and a redis-server that
// serves only TLS.
class RedisTlsCloudStore : public ::testing::Test {
protected:
    RedisTlsCloudStore() : certificates_(folder_.path()) {}

    /// The server side of one of the certificates TestCertificates makes.
    RedisServerTls serving(const std::string& certificate) const {
        return {folder_.path() / (certificate + ".pem"), folder_.path() / (certificate + ".key"),
                certificate == "stranger" ? certificates_.otherCA() : certificates_.ca()};
    }

    std::unique_ptr<HiredisCloudStore> storeFor(const std::string& url, const std::filesystem::path& trusted) const {
        auto address = RedisAddress::parse(url);
        std::string why;
        auto tls = TlsClientContext::create(trusted, why);
        if (!address || !tls) {
            ADD_FAILURE() << url << ": " << why;
            return nullptr;
        }
        HiredisCloudStore::Options options;
        options.retryDelay = std::chrono::milliseconds(0);
        return std::make_unique<HiredisCloudStore>(*address, "ann", options, tls);
    }

    static void waitUntilSubscribed(const RedisServerProcess& server) {
        for (int i = 0; i < 1000 && server.cli({"PUBSUB", "NUMPAT"}) != "1"; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(server.cli({"PUBSUB", "NUMPAT"}), "1");
    }

    TempFolder folder_;
    TestCertificates certificates_;
};

}  // namespace

TEST_F(RedisTlsCloudStore, BytesTravelOverTlsBothWaysWithRedisCli) {
    RedisServerProcess server({}, serving("server"));
    ASSERT_TRUE(server.running()) << "redis-server with TLS could not be started";
    // The certificate names the host both as an address and as a name.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        auto store = storeFor(server.url("", 0, host), certificates_.ca());
        ASSERT_TRUE(store->write("profile", std::string("over tls via ") + host)) << store->problem().value_or("");
        EXPECT_EQ(server.cli({"GET", "orvane:ann:profile"}), std::string("over tls via ") + host);
        server.cli({"SET", "orvane:ann:typed", std::string("typed for ") + host});
        EXPECT_EQ(store->read("typed"), std::string("typed for ") + host);
        const std::string binary("{\0\xff}", 4);
        ASSERT_TRUE(store->write("binary", binary));
        EXPECT_EQ(store->read("binary"), binary);
        EXPECT_EQ(store->read("absent"), std::nullopt);
        EXPECT_EQ(store->problem(), std::nullopt);
        EXPECT_EQ(store->describe(),
                  std::string("redis store rediss://") + host + ":" + std::to_string(server.port()) + "/0");
    }
}

TEST_F(RedisTlsCloudStore, AuthenticatesAndSelectsTheDatabase) {
    RedisServerProcess server({"--requirepass", "s3cret"}, serving("server"));
    ASSERT_TRUE(server.running());
    auto store = storeFor(server.url(":s3cret", 4), certificates_.ca());
    ASSERT_TRUE(store->write("k", "in four")) << store->problem().value_or("");
    EXPECT_EQ(server.cli({"-a", "s3cret", "--no-auth-warning", "-n", "4", "GET", "orvane:ann:k"}), "in four");
    EXPECT_EQ(store->describe().find("s3cret"), std::string::npos);
}

TEST_F(RedisTlsCloudStore, ChangeFromRedisCliIsNoticedAndOwnWritesAreNot) {
    RedisServerProcess server({"--notify-keyspace-events", ""}, serving("server"));
    ASSERT_TRUE(server.running());
    auto store = storeFor(server.url(), certificates_.ca());
    NoticeCollector notices;
    auto subscription = store->subscribe(notices.handler());
    waitUntilSubscribed(server);

    ASSERT_TRUE(store->write("mine", "1"));
    server.cli({"SET", "orvane:ann:theirs", "2"});
    ASSERT_TRUE(notices.waitFor("theirs"));
    EXPECT_EQ(notices.keys(), (std::vector<std::string>{"theirs"}));
}

TEST_F(RedisTlsCloudStore, ServerWhoseCertificateDoesNotVerifyIsRefusedAndSentNothing) {
    struct Row {
        const char* name;
        const char* serverCertificate;
        const char* host;
        bool trustOtherCA;
        std::vector<std::string> reasons;  // any of them
    };
    // Whether the server sends its CA along decides how OpenSSL words an unknown CA.
    const std::vector<std::string> unknownCA = {"unable to get local issuer certificate",
                                                "self-signed certificate in certificate chain"};
    const Row rows[] = {
        {"certificate from an unknown CA", "stranger", "127.0.0.1", false, unknownCA},
        {"client trusting another CA", "server", "localhost", true, unknownCA},
        {"certificate for another host name", "elsewhere", "localhost", false, {"hostname mismatch"}},
        {"certificate for another address", "elsewhere", "127.0.0.1", false, {"IP address mismatch"}},
    };
    for (const Row& row : rows) {
        // No password on the server: an AUTH from us would show in its command statistics.
        RedisServerProcess server({}, serving(row.serverCertificate));
        ASSERT_TRUE(server.running()) << row.name;
        auto store = storeFor(server.url(":s3cret", 0, row.host),
                              row.trustOtherCA ? certificates_.otherCA() : certificates_.ca());

        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(store->write("profile", "secret plans")) << row.name;
        EXPECT_FALSE(store->write("profile", "newer plans")) << row.name;
        EXPECT_EQ(store->read("other"), std::nullopt) << row.name;
        store->synchronize();
        const std::string said = ::testing::internal::GetCapturedStderr();

        const std::string problem = store->problem().value_or("");
        const std::string where =
            "cloud store rediss://:***@" + std::string(row.host) + ":" + std::to_string(server.port()) + "/0: ";
        bool named = false;
        for (const auto& reason : row.reasons) {
            named = named || problem == where + "the server's certificate does not verify (" + reason + ")";
        }
        EXPECT_TRUE(named) << row.name << ": " << problem;
        EXPECT_EQ(said, "orvane: " + problem + "\n") << row.name << ": said once, however often it was tried";
        EXPECT_EQ(store->unsentCount(), 1u) << row.name;
        EXPECT_EQ(store->read("profile"), "newer plans") << row.name << ": kept for later";

        std::string statistics;
        for (const auto& line : server.cliLines({"INFO", "commandstats"})) statistics += line + "\n";
        // (The one PING is redis-cli's, asking whether the server is up.)
        for (const char* command : {"cmdstat_auth", "cmdstat_set", "cmdstat_get", "cmdstat_select", "cmdstat_config"}) {
            EXPECT_EQ(statistics.find(command), std::string::npos) << row.name << ": " << command << "\n" << statistics;
        }
        EXPECT_EQ(server.cli({"EXISTS", "orvane:ann:profile"}), "0") << row.name;
    }
}

TEST_F(RedisTlsCloudStore, ServerWithoutTlsIsRefused) {
    RedisServerProcess plain;
    ASSERT_TRUE(plain.running());
    auto store = storeFor("rediss://127.0.0.1:" + std::to_string(plain.port()) + "/0", certificates_.ca());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store->write("k", "v"));
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(store->problem().has_value());
    EXPECT_NE(store->problem()->find("TLS"), std::string::npos) << *store->problem();
    EXPECT_EQ(plain.cli({"EXISTS", "orvane:ann:k"}), "0");
}

TEST_F(RedisTlsCloudStore, ServerDownKeepsWritesAndDeliversThemWhenBack) {
    RedisServerProcess server({}, serving("server"));
    ASSERT_TRUE(server.running());
    auto store = storeFor(server.url(), certificates_.ca());
    NoticeCollector notices;
    auto subscription = store->subscribe(notices.handler());
    ASSERT_TRUE(store->write("before", "0"));

    server.stop();
    EXPECT_FALSE(store->write("during", "1"));
    EXPECT_EQ(store->unsentCount(), 1u);
    EXPECT_EQ(store->read("during"), "1");
    EXPECT_TRUE(store->problem().has_value());

    ASSERT_TRUE(server.start());
    EXPECT_TRUE(store->write("after", "2"));
    EXPECT_EQ(store->unsentCount(), 0u);
    EXPECT_EQ(store->problem(), std::nullopt);
    EXPECT_EQ(server.cli({"GET", "orvane:ann:during"}), "1");
    EXPECT_EQ(server.cli({"GET", "orvane:ann:after"}), "2");

    // The listener comes back with the server.
    waitUntilSubscribed(server);
    server.cli({"SET", "orvane:ann:after-restart", "x"});
    EXPECT_TRUE(notices.waitFor("after-restart"));
}
