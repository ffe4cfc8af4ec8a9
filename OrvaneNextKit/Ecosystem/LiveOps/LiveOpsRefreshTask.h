#pragma once
// The handle of one live-ops refresh. The refresh belongs to whoever shows
// the catalog: dropping the handle (or cancel()) cancels a refresh still
// waiting for the network, and a cancelled refresh changes nothing, like a
// transport error. The outcome is there for tools and checks; the catalog
// itself reports nothing.

#include <atomic>
#include <memory>
#include <stop_token>
#include <thread>

namespace orvane {

enum class LiveOpsRefreshOutcome {
    pending,
    applied,         // the season was replaced
    transportError,  // no answer: network, time-out, TLS, redirects, body over the cap
    badStatus,       // an answer other than 200
    undecodable,     // the body is not a catalog document
    emptyDrops,      // a document without drops
    cancelled,
};

/// Readable name of an outcome ("applied", "status not 200"...).
const char* describe(LiveOpsRefreshOutcome outcome);

class LiveOpsRefreshTask {
public:
    LiveOpsRefreshTask() = default;
    LiveOpsRefreshTask(LiveOpsRefreshTask&&) noexcept = default;
    LiveOpsRefreshTask& operator=(LiveOpsRefreshTask&& other) noexcept;
    LiveOpsRefreshTask(const LiveOpsRefreshTask&) = delete;
    LiveOpsRefreshTask& operator=(const LiveOpsRefreshTask&) = delete;
    /// Cancels the refresh if it has not finished yet.
    ~LiveOpsRefreshTask();

    /// Cancels the refresh if it has not finished; its outcome becomes
    /// `cancelled` when the main queue next runs.
    void cancel();

    /// True once the refresh has ended on the main queue (applied or not).
    bool isFinished() const;
    LiveOpsRefreshOutcome outcome() const;
    /// Why the refresh failed (the transport error, the status, the member
    /// that made a document unreadable); read it
    /// on the main queue once the task has finished.
    std::string why() const;

    struct State {
        std::stop_source stop;
        std::atomic<LiveOpsRefreshOutcome> outcome{LiveOpsRefreshOutcome::pending};
        std::string why;  // set on the main queue before `outcome`
    };
    LiveOpsRefreshTask(std::shared_ptr<State> state, std::jthread worker)
        : state_(std::move(state)), worker_(std::move(worker)) {}

private:
    void finishWaiting();

    std::shared_ptr<State> state_;
    std::jthread worker_;
};

}  // namespace orvane
