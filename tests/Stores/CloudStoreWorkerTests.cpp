#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>

#include "Platform/Stores/CloudStoreWorker.h"
#include "Platform/Stores/HiredisCloudStore.h"
#include "Platform/Stores/RedisAddress.h"
#include "Platform/Stores/TlsClientContext.h"
#include "tests/Stores/Support/NoticeCollector.h"
#include "tests/Stores/Support/SilentServer.h"

using orvane::platform::CloudKeyValueStore;
using orvane::platform::CloudStoreWorker;
using orvane::platform::StoreReading;

namespace {

// A backend whose every call waits at a gate the test opens, and says when
// a call has arrived: the test decides when "the cloud" answers.
class GatedBackend final : public CloudKeyValueStore {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    /// Waits (a hang guard of 60 s) until `count` calls have arrived at the gate.
    bool waitForCalls(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return calls_ >= count; });
    }
    void hold(const std::string& key, const std::string& bytes) {
        std::lock_guard lock(mutex_);
        held_[key] = bytes;
    }
    std::optional<std::string> held(const std::string& key) {
        std::lock_guard lock(mutex_);
        auto it = held_.find(key);
        return it == held_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }

    std::optional<std::string> read(const std::string& key) override {
        pass();
        return held(key);
    }
    StoreReading inspect(const std::string& key) override {
        pass();
        auto bytes = held(key);
        return bytes ? StoreReading{StoreReading::State::present, *bytes, {}} : StoreReading{};
    }
    bool write(const std::string& key, std::string_view bytes) override {
        pass();
        hold(key, std::string(bytes));
        return true;
    }
    std::size_t unsentCount() const override { return 0; }
    void synchronize() override { pass(); }
    orvane::platform::StoreSubscription subscribe(orvane::platform::StoreChangeHandler) override { return {}; }
    std::string describe() const override { return "gated store"; }

private:
    void pass() {
        std::unique_lock lock(mutex_);
        ++calls_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int calls_ = 0;
    std::map<std::string, std::string> held_;
};

CloudStoreWorker::Options windowOptions() {
    CloudStoreWorker::Options options;
    options.waitLimit = std::chrono::milliseconds(0);
    // Only a hang guard: every test opens the gate before the worker goes.
    options.closingPatience = std::chrono::seconds(60);
    return options;
}

}  // namespace

TEST(CloudStoreWorker, ReadAnswersBeforeTheCloudAndTellsWhenItKnows) {
    auto backend = std::make_shared<GatedBackend>();
    backend->hold("profile", "from the cloud");
    CloudStoreWorker store(backend, windowOptions());
    orvane::testing::NoticeCollector notices;
    auto subscription = store.subscribe(notices.handler());

    EXPECT_EQ(store.read("profile"), std::nullopt) << "nothing is known yet, and nothing is waited for";
    ASSERT_TRUE(backend->waitForCalls(1)) << "the worker asked the cloud";
    backend->open();
    ASSERT_TRUE(notices.waitFor("profile")) << "what the cloud holds is told when it is known";
    EXPECT_EQ(store.read("profile"), "from the cloud");
}

TEST(CloudStoreWorker, WritesReturnBeforeTheCloudTakesThemAndAreDeliveredInOrder) {
    auto backend = std::make_shared<GatedBackend>();
    {
        CloudStoreWorker store(backend, windowOptions());
        EXPECT_TRUE(store.write("ledger", "first"));
        store.synchronize();
        ASSERT_TRUE(backend->waitForCalls(1)) << "the worker is delivering";
        EXPECT_TRUE(store.write("ledger", "second")) << "a write while the cloud holds the first";
        EXPECT_EQ(store.read("ledger"), "second") << "reads see this process's writes at once";
        EXPECT_GE(store.unsentCount(), 1u);
        EXPECT_EQ(store.waitUntilDelivered(), CloudStoreWorker::Delivery::noAnswer) << "the window does not wait";
        backend->open();
        ASSERT_TRUE(backend->waitForCalls(2)) << "the second write follows the first";
        // The cloud has answered: going away lets what is on its way go out
        // (closing patience).
    }
    EXPECT_EQ(backend->held("ledger"), "second");
}

TEST(CloudStoreWorker, AVerbWaitsForTheCloudUpToItsLimitThenSaysSo) {
    auto backend = std::make_shared<GatedBackend>();
    backend->hold("profile", "stored");
    CloudStoreWorker::Options options = windowOptions();
    options.waitLimit = std::chrono::milliseconds(50);
    CloudStoreWorker store(backend, options);
    // The gate stays shut until the limit has passed: the cloud never answers in time.
    const StoreReading reading = store.inspect("profile");
    EXPECT_EQ(reading.state, StoreReading::State::unreachable);
    EXPECT_EQ(reading.reason, "gated store: no answer within 50 ms");
    EXPECT_EQ(store.read("profile"), std::nullopt);
    backend->open();
}

namespace {

// A server that accepts and never answers, as a cloud store setting names it.
struct SilentRow {
    const char* name;
    bool tls;
};

void PrintTo(const SilentRow& row, std::ostream* out) { *out << row.name; }

class SilentCloud : public ::testing::TestWithParam<SilentRow> {};

}  // namespace

TEST_P(SilentCloud, CallsReturnWhileTheServerHoldsTheConnectionAndClosingEndsTheWait) {
    orvane::testing::SilentServer server;
    ASSERT_TRUE(server.running());
    auto address = orvane::platform::RedisAddress::parse(
        std::string(GetParam().tls ? "rediss" : "redis") + "://:secret@127.0.0.1:" + std::to_string(server.port()) +
        "/0");
    ASSERT_TRUE(address.has_value());
    auto backend = std::make_shared<orvane::platform::HiredisCloudStore>(*address, "tester");
    CloudStoreWorker::Options options = windowOptions();
    options.closingPatience = std::chrono::milliseconds(0);
    auto store = std::make_unique<CloudStoreWorker>(backend, options);
    orvane::testing::NoticeCollector notices;
    auto subscription = store->subscribe(notices.handler());

    EXPECT_EQ(store->read("profile"), std::nullopt);
    EXPECT_TRUE(store->write("profile", "p"));
    store->synchronize();
    EXPECT_EQ(store->read("profile"), "p");
    // Every call above has returned; the server has not said a word and
    // holds the worker's connection (and the listener's).
    ASSERT_TRUE(server.waitForConnections(1));
    EXPECT_EQ(store->unsentCount(), 1u);
    subscription.reset();
    // Ends the worker's wait on the server at once rather than at its timeout.
    store.reset();
}

INSTANTIATE_TEST_SUITE_P(Schemes, SilentCloud, ::testing::Values(SilentRow{"redis", false}, SilentRow{"rediss", true}),
                         [](const auto& info) { return std::string(info.param.name); });
