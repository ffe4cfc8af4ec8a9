#pragma once
// The cloud key-value store on a Redis server (hiredis). Every key lives
// under "orvane:<user>:" so several users can share one server; writes are
// plain SET. A second connection subscribes to the server's keyspace
// notifications (switched on with CONFIG SET when the server allows it) and
// tells subscribers which keys changed elsewhere. A server that is down
// never blocks for longer than the connect timeout, and is retried after a
// pause. The password is used for AUTH only and never appears in output.
// Thread-safe.

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "Platform/Stores/ChangeHandlers.h"
#include "Platform/Stores/RedisAddress.h"
#include "Platform/Stores/Stores.h"
#include "Platform/Stores/UnsentWrites.h"

struct redisContext;

namespace orvane::platform {

class HiredisCloudStore final : public CloudKeyValueStore {
public:
    struct Options {
        std::chrono::milliseconds connectTimeout{500};
        std::chrono::milliseconds commandTimeout{2000};
        /// Pause after a failed connection before the next attempt.
        std::chrono::milliseconds retryDelay{1000};
    };

    HiredisCloudStore(RedisAddress address, std::string userId);
    HiredisCloudStore(RedisAddress address, std::string userId, Options options);
    ~HiredisCloudStore() override;

    std::optional<std::string> read(const std::string& key) override;
    bool write(const std::string& key, std::string_view bytes) override;
    std::size_t unsentCount() const override;
    void synchronize() override;
    StoreSubscription subscribe(StoreChangeHandler handler) override;
    std::string describe() const override;

    /// The server-side name of `key`.
    std::string serverKey(const std::string& key) const;

private:
    redisContext* connection();
    void dropConnection();
    bool store(const std::string& key, std::string_view bytes);
    std::optional<std::string> fetch(const std::string& key, bool& reachable);
    void startListener();
    void listen(std::stop_token stop);
    std::vector<std::string> changedSinceWritten(const std::vector<std::string>& keys);

    const RedisAddress address_;
    const std::string namespace_;
    const Options options_;

    mutable std::mutex mutex_;  // guards context_, retryAt_, unsent_, lastWritten_
    redisContext* context_ = nullptr;
    std::chrono::steady_clock::time_point retryAt_{};
    UnsentWrites unsent_;
    // What this object last wrote per key: notices for our own writes are dropped.
    std::map<std::string, std::string> lastWritten_;

    std::shared_ptr<ChangeHandlers> handlers_ = std::make_shared<ChangeHandlers>();
    std::mutex listenerMutex_;  // guards listenerContext_
    std::condition_variable_any wake_;
    redisContext* listenerContext_ = nullptr;
    std::jthread listener_;
};

}  // namespace orvane::platform
