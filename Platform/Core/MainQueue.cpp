#include "Platform/Core/MainQueue.h"

#include <algorithm>
#include <thread>

namespace orvane::platform {

MainQueue::MainQueue() : MainQueue([] { return Clock::now(); }) {}

MainQueue::MainQueue(Now now) : now_(std::move(now)) {}

MainQueue& MainQueue::main() {
    static MainQueue queue;
    return queue;
}

void MainQueue::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void MainQueue::postAfter(Clock::duration delay, Job job) {
    if (delay <= Clock::duration::zero()) {
        post(std::move(job));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        delayed_.push_back({now_() + delay, nextOrder_++, std::move(job)});
    }
    wake_.notify_all();
}

std::size_t MainQueue::drain() {
    std::size_t ran = 0;
    // Bounded passes so a job that keeps re-posting itself cannot starve the frame.
    for (int pass = 0; pass < 64; ++pass) {
        std::vector<Job> batch;
        {
            std::lock_guard lock(mutex_);
            const auto now = now_();
            std::vector<Delayed> due;
            for (auto it = delayed_.begin(); it != delayed_.end();) {
                if (it->due <= now) {
                    due.push_back(std::move(*it));
                    it = delayed_.erase(it);
                } else {
                    ++it;
                }
            }
            std::sort(due.begin(), due.end(), [](const Delayed& a, const Delayed& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
            batch.swap(ready_);
            for (auto& d : due) batch.push_back(std::move(d.job));
        }
        if (batch.empty()) break;
        for (auto& job : batch) {
            job();
            ++ran;
        }
    }
    return ran;
}

bool MainQueue::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (true) {
        drain();
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        std::unique_lock lock(mutex_);
        auto wakeAt = std::min(deadline, Clock::now() + std::chrono::milliseconds(10));
        wake_.wait_until(lock, wakeAt, [this] { return !ready_.empty(); });
    }
}

std::size_t MainQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return ready_.size() + delayed_.size();
}

}  // namespace orvane::platform
