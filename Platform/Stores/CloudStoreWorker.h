#pragma once
// The cloud store as the programs use it: every call into the backend (the
// embedded file or a Redis server) runs on one worker thread of its own, so
// no caller waits on the network, a silent server or another process's lock
// of the shared file.
//
// A read answers at once from what is known of the cloud (this process's
// writes, or what the worker last found there) and has the worker look
// again; when the worker finds something else than what a read answered,
// subscribers get a change notice for the key, so a record opened on the
// local copy takes in the cloud's as soon as it is known. A write is kept
// and delivered by the worker, in order; the backend keeps what it could
// not take and the worker offers it again after a pause.
//
// A caller that may wait (a verb) gives a limit, counted from the moment the
// worker was made: until it ends, every call waits for the worker's answer
// (reads see the cloud as it is, a write returns whether the store took it),
// so the store behaves as the backend does, only never for longer. The
// window gives none. Calls on the worker's own thread (change handlers)
// never wait. Thread-safe.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Stores/ChangeHandlers.h"
#include "Platform/Stores/Stores.h"
#include "Platform/Stores/UnsentWrites.h"

namespace orvane::platform {

class CloudStoreWorker final : public CloudKeyValueStore {
public:
    struct Options {
        /// How long, from construction, callers may wait for the backend.
        std::chrono::milliseconds waitLimit{0};
        /// How long the destructor lets writes still on their way go out
        /// (at least until the wait limit ends), once the backend has
        /// answered at all.
        std::chrono::milliseconds closingPatience{2000};
        /// Pause before writes the backend did not take are offered again.
        std::chrono::milliseconds retryDelay{1000};
    };

    CloudStoreWorker(std::shared_ptr<CloudKeyValueStore> backend, Options options);
    /// Lets undelivered writes go out within the closing patience, then ends
    /// the backend's waits and the worker.
    ~CloudStoreWorker() override;
    CloudStoreWorker(const CloudStoreWorker&) = delete;
    CloudStoreWorker& operator=(const CloudStoreWorker&) = delete;

    std::optional<std::string> read(const std::string& key) override;
    /// The backend's look, waited for up to the wait limit; past it, the
    /// store reads as unreachable with "no answer within ...".
    StoreReading inspect(const std::string& key) override;
    bool write(const std::string& key, std::string_view bytes) override;
    /// Writes not yet delivered: waiting for the worker, or kept back by the backend.
    std::size_t unsentCount() const override;
    void synchronize() override;
    StoreSubscription subscribe(StoreChangeHandler handler) override;
    std::string describe() const override;
    std::optional<std::string> problem() const override;
    void cancelWaits() override;

    enum class Delivery {
        delivered,  // every write so far is in the store
        kept,       // the backend could not take some (problem() says why)
        noAnswer,   // the wait limit ended first
    };
    /// Waits, up to the wait limit, until the writes and synchronisations
    /// asked for so far have been tried.
    Delivery waitUntilDelivered();

    /// "5 s": the wait limit, for messages.
    std::string waitLimitText() const;

private:
    struct Inspection {
        std::string key;
        std::optional<StoreReading> result;
    };

    using Lock = std::unique_lock<std::mutex>;

    void run(std::stop_token stop);
    bool hasWorkLocked(std::chrono::steady_clock::time_point now) const;
    bool deliveredOrTriedLocked() const;
    bool mayWait() const;
    bool fetchingLocked(const std::string& key) const;
    void askForLocked(const std::string& key);
    void deliver(Lock& lock);
    void synchronizeBackend(Lock& lock);
    void inspectNext(Lock& lock);
    void fetchNext(Lock& lock);
    void subscribeToBackend(Lock& lock);
    void noteBackendLocked(std::size_t unsent, std::optional<std::string> problem);
    bool onWorker() const { return std::this_thread::get_id() == workerID_.load(); }

    const std::shared_ptr<CloudKeyValueStore> backend_;
    const Options options_;
    const std::chrono::steady_clock::time_point waitUntil_;
    const std::string description_;

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    UnsentWrites pending_;                                     // written, not yet handed to the backend
    std::map<std::string, std::optional<std::string>> known_;  // the cloud's content as last seen
    std::set<std::string> answeredUnknown_;                    // read before anything was known of them
    std::set<std::string> untold_;                             // news found while nobody listened
    std::deque<std::string> toTell_;                           // news for the first to listen
    std::deque<std::string> toFetch_;
    std::optional<std::string> fetching_;
    std::deque<std::shared_ptr<Inspection>> inspections_;
    bool synchronizeAsked_ = false;
    bool synchronizing_ = false;
    std::size_t delivering_ = 0;  // writes handed to the backend right now
    // Tickets of writes and synchronisations, for callers that wait for theirs.
    std::uint64_t writesQueued_ = 0;
    std::uint64_t writesTried_ = 0;
    std::uint64_t synchronizationsAsked_ = 0;
    std::uint64_t synchronizationsDone_ = 0;
    std::size_t backendUnsent_ = 0;
    std::chrono::steady_clock::time_point retryAt_{};
    std::optional<std::string> problem_;
    bool answered_ = false;  // a call of the backend went through
    bool closing_ = false;

    std::shared_ptr<ChangeHandlers> handlers_ = std::make_shared<ChangeHandlers>();
    bool subscribeAsked_ = false;  // the worker subscribes to the backend once
    bool toSubscribe_ = false;
    StoreSubscription backendSubscription_;
    std::atomic<std::thread::id> workerID_{};
    std::jthread worker_;
};

}  // namespace orvane::platform
