/*
 * Collects jobs from many threads and runs them on the thread that drains. Posts go into a shared
 * Core under its mutex, either to the ready list or, with a due time, to the delayed list; drain
 * moves what is due into a local batch and runs it unlocked. The destructor closes the Core, and a
 * Link holds it only weakly, so a late post is refused.
 */
#include "Platform/Core/MainQueue.h"

#include <algorithm>
#include <thread>

namespace orvane::platform {

struct MainQueue::Core {
    struct Delayed {
        Clock::time_point due;
        std::uint64_t order;
        Job job;
    };

    explicit Core(Now clock) : now(std::move(clock)) {}

    // The job is moved from only once the queue is known to be open. A refused job stays in the
    // caller's parameter and is destroyed there, after the mutex is released.
    bool post(Job& job) {
        {
            std::lock_guard lock(mutex);
            if (closed) return false;
            ready.push_back(std::move(job));
        }
        wake.notify_all();
        return true;
    }

    bool postAfter(Clock::duration delay, Job& job) {
        if (delay <= Clock::duration::zero()) return post(job);
        {
            std::lock_guard lock(mutex);
            if (closed) return false;
            delayed.push_back({now() + delay, nextOrder++, std::move(job)});
        }
        wake.notify_all();
        return true;
    }

    const Now now;
    std::mutex mutex;
    std::condition_variable wake;
    bool closed = false;
    std::vector<Job> ready;
    std::vector<Delayed> delayed;
    std::uint64_t nextOrder = 0;
};

MainQueue::MainQueue() : MainQueue([] { return Clock::now(); }) {}

MainQueue::MainQueue(Now now) : core_(std::make_shared<Core>(std::move(now))) {}

MainQueue::~MainQueue() {
    // Declared outside the locked block so the jobs die after the unlock: a captured object whose
    // destructor posts through a Link would otherwise lock this mutex twice.
    std::vector<Job> ready;
    std::vector<Core::Delayed> delayed;
    {
        std::lock_guard lock(core_->mutex);
        core_->closed = true;
        ready.swap(core_->ready);
        delayed.swap(core_->delayed);
    }
    // The unrun jobs (and what they captured) go here, on the queue's thread.
}

MainQueue& MainQueue::main() {
    static MainQueue queue;
    return queue;
}

MainQueue::Clock::time_point MainQueue::now() const { return core_->now(); }

void MainQueue::post(Job job) { core_->post(job); }

void MainQueue::postAfter(Clock::duration delay, Job job) { core_->postAfter(delay, job); }

bool MainQueue::Link::post(Job job) const {
    const auto core = core_.lock();
    return core && core->post(job);
}

bool MainQueue::Link::postAfter(Clock::duration delay, Job job) const {
    const auto core = core_.lock();
    return core && core->postAfter(delay, job);
}

std::size_t MainQueue::drain() {
    Core& core = *core_;
    std::size_t ran = 0;
    // Bounded passes so a job that keeps re-posting itself cannot starve the frame.
    for (int pass = 0; pass < 64; ++pass) {
        std::vector<Job> batch;
        {
            std::lock_guard lock(core.mutex);
            const auto now = core.now();
            std::vector<Core::Delayed> due;
            for (auto it = core.delayed.begin(); it != core.delayed.end();) {
                if (it->due <= now) {
                    due.push_back(std::move(*it));
                    it = core.delayed.erase(it);
                } else {
                    ++it;
                }
            }
            // std::sort is not stable, so the order number keeps jobs with equal due times in
            // posting order.
            std::sort(due.begin(), due.end(), [](const Core::Delayed& a, const Core::Delayed& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
            batch.swap(core.ready);
            for (auto& d : due) batch.push_back(std::move(d.job));
        }
        if (batch.empty()) break;
        // The mutex is free here, so a job may post; its job lands in a later pass. One that
        // re-posts itself every time runs 64 times, then waits for the next drain.
        for (auto& job : batch) {
            job();
            ++ran;
        }
    }
    return ran;
}

bool MainQueue::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    Core& core = *core_;
    const auto deadline = Clock::now() + timeout;
    while (true) {
        drain();
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        std::unique_lock lock(core.mutex);
        // The predicate sees only ready jobs, so the wait is capped at 10 ms to notice delayed
        // jobs falling due, or done() turning true without a post.
        auto wakeAt = std::min(deadline, Clock::now() + std::chrono::milliseconds(10));
        core.wake.wait_until(lock, wakeAt, [&core] { return !core.ready.empty(); });
    }
}

std::size_t MainQueue::pendingCount() const {
    std::lock_guard lock(core_->mutex);
    return core_->ready.size() + core_->delayed.size();
}

}  // namespace orvane::platform
