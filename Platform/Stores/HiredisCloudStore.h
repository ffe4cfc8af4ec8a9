#pragma once
// The cloud key-value store on a Redis server, over plain TCP (redis://) or
// TLS (rediss://), with hiredis' command formatter and reply reader. Every key
// lives under "orvane:<user>:" so several users can share one server; writes
// are plain SET. A second connection subscribes to the server's keyspace
// notifications (switched on with CONFIG SET when the server allows it) and
// tells subscribers which keys changed elsewhere. A server that is down
// never blocks for longer than the connect timeout, and is retried after a
// pause. A server that answers but cannot be used (its certificate does not
// verify, it refuses the password or a write) is said once on stderr and
// retried the same way. The password is used for AUTH only, sent only after
// the server's certificate verified, and never appears in output.
// Thread-safe.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "Platform/Stores/CancelSignal.h"
#include "Platform/Stores/ChangeHandlers.h"
#include "Platform/Stores/RedisAddress.h"
#include "Platform/Stores/RedisConnection.h"
#include "Platform/Stores/Stores.h"
#include "Platform/Stores/UnsentWrites.h"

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
    /// `tls` says what a rediss:// address trusts; without it, the system's trust store.
    HiredisCloudStore(RedisAddress address, std::string userId, Options options,
                      std::shared_ptr<const TlsClientContext> tls = nullptr);
    ~HiredisCloudStore() override;

    std::optional<std::string> read(const std::string& key) override;
    StoreReading inspect(const std::string& key) override;
    bool write(const std::string& key, std::string_view bytes) override;
    std::size_t unsentCount() const override;
    void synchronize() override;
    StoreSubscription subscribe(StoreChangeHandler handler) override;
    std::string describe() const override;
    std::optional<std::string> problem() const override;
    void cancelWaits() override;

    /// The server-side name of `key`.
    std::string serverKey(const std::string& key) const;

private:
    std::unique_ptr<RedisConnection> openConnection();
    RedisConnection* connection();
    void dropConnection();
    void noteFailure(RedisConnection::Failure failure);
    void noteRefusal(const std::string& what, const RedisReply& reply);
    void noteWorking();
    bool store(const std::string& key, std::string_view bytes);
    std::optional<std::string> fetch(const std::string& key, bool& reachable);
    void startListener();
    void listen(std::stop_token stop);
    std::vector<std::string> changedSinceWritten(const std::vector<std::string>& keys);

    const RedisAddress address_;
    const std::string namespace_;
    const Options options_;
    std::shared_ptr<const TlsClientContext> tls_;
    std::string tlsUnusable_;  // why there is no TLS context for a rediss:// address

    mutable std::mutex mutex_;  // guards connection_, retryAt_, unsent_, lastWritten_
    std::unique_ptr<RedisConnection> connection_;
    std::chrono::steady_clock::time_point retryAt_{};
    UnsentWrites unsent_;
    // What this object last wrote per key: notices for our own writes are dropped.
    std::map<std::string, std::string> lastWritten_;

    std::shared_ptr<ChangeHandlers> handlers_ = std::make_shared<ChangeHandlers>();
    mutable std::mutex problemMutex_;
    std::optional<std::string> problem_;
    std::atomic<bool> closing_ = false;
    CancelSignal cancel_;  // raised when closing: every network wait ends

    std::mutex listenerMutex_;  // guards listenerConnection_
    std::condition_variable_any wake_;
    RedisConnection* listenerConnection_ = nullptr;
    std::jthread listener_;
};

}  // namespace orvane::platform
