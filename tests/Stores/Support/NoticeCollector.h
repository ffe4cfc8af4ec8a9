#pragma once
// Collects the change notices a store delivers (on its own thread) so a test
// can wait for them.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Stores/Stores.h"

namespace orvane::testing {

class NoticeCollector {
public:
    platform::StoreChangeHandler handler() {
        return [this](const std::vector<std::string>& keys) {
            std::lock_guard lock(mutex_);
            notices_.push_back(keys);
            changed_.notify_all();
        };
    }

    /// Waits (up to a generous limit) until `key` has been reported.
    bool waitFor(const std::string& key) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return seenLocked(key); });
    }

    /// Every key reported so far, in order, one entry per key per notice.
    std::vector<std::string> keys() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> all;
        for (const auto& n : notices_) all.insert(all.end(), n.begin(), n.end());
        return all;
    }

private:
    bool seenLocked(const std::string& key) const {
        for (const auto& n : notices_) {
            for (const auto& k : n) {
                if (k == key) return true;
            }
        }
        return false;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<std::string>> notices_;
};

}  // namespace orvane::testing
