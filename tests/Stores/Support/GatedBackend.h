#pragma once
// A cloud store for tests whose every call waits at a gate the test opens.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Stores/Stores.h"

namespace orvane::testing {

// A backend whose every call waits at a gate the test opens, and says when
// a call has arrived: the test decides when "the cloud" answers.
class GatedBackend final : public orvane::platform::CloudKeyValueStore {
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
    orvane::platform::StoreReading inspect(const std::string& key) override {
        pass();
        auto bytes = held(key);
        return bytes ? orvane::platform::StoreReading{orvane::platform::StoreReading::State::present, *bytes, {}}
                     : orvane::platform::StoreReading{};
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

}  // namespace orvane::testing
