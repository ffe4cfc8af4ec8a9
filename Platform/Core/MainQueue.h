#pragma once
// The main queue: jobs posted from any thread run on the main thread when
// the app loop (or a test) drains the queue. Delayed jobs wait on a monotonic
// clock, which tests may replace with their own to advance time by hand.
//
// A worker that may outlive the queue keeps a Link instead of a reference:
// once the queue is gone, posting through the link drops the job.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace orvane::platform {

class MainQueue {
public:
    using Clock = std::chrono::steady_clock;
    using Job = std::function<void()>;
    using Now = std::function<Clock::time_point()>;

    /// A queue on the real monotonic clock.
    MainQueue();
    /// A queue on a clock of the caller's (tests advance it by hand).
    explicit MainQueue(Now now);
    /// Jobs still waiting are destroyed here, unrun; later posts through a
    /// Link are dropped.
    ~MainQueue();
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    struct Core;

    /// A weak way to post: safe to use from any thread whether or not the
    /// queue still exists. A job posted after the queue is gone is
    /// destroyed on the posting thread and the post returns false.
    class Link {
    public:
        Link() = default;
        bool post(Job job) const;
        bool postAfter(Clock::duration delay, Job job) const;

    private:
        friend class MainQueue;
        explicit Link(std::weak_ptr<Core> core) : core_(std::move(core)) {}
        std::weak_ptr<Core> core_;
    };
    Link link() const { return Link(core_); }

    /// The process's main queue.
    static MainQueue& main();

    /// Runs `job` on the next drain. Thread-safe.
    void post(Job job);
    /// Runs `job` on the first drain at or after now + delay. Thread-safe.
    void postAfter(Clock::duration delay, Job job);

    /// Runs every job that is due, including jobs those jobs post for now.
    /// Returns how many ran. Call from the main thread only.
    std::size_t drain();

    /// Drains, sleeping until work arrives, until `done()` holds or `timeout`
    /// passes on the real clock. Returns whether `done()` held.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    /// Jobs waiting, due or not.
    std::size_t pendingCount() const;

    Clock::time_point now() const;

private:
    // Shared with every Link; a poster holding it keeps the lock and the
    // condition variable alive through its post, however the queue ends.
    std::shared_ptr<Core> core_;
};

}  // namespace orvane::platform
