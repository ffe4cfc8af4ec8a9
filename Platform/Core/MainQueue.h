#pragma once
// The main queue: jobs posted from any thread run on the main thread when
// the app loop (or a test) drains the queue. Delayed jobs wait on a monotonic
// clock, which tests may replace with their own to advance time by hand.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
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
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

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

    Clock::time_point now() const { return now_(); }

private:
    struct Delayed {
        Clock::time_point due;
        std::uint64_t order;
        Job job;
    };

    Now now_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Job> ready_;
    std::vector<Delayed> delayed_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace orvane::platform
