/*
 * Exercises a job queue that runs work on the thread that drains it, including delayed jobs, posts
 * from other threads and posts made after the queue has been destroyed. Links are how a worker
 * keeps posting without owning the queue: a post through one returns false once the queue is gone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "Platform/Core/MainQueue.h"

using orvane::platform::MainQueue;
using namespace std::chrono_literals;

namespace {
// Stands in for real time, so delays pass only when a test adds to now.
struct ManualClock {
    MainQueue::Clock::time_point now{};
};
}  // namespace

TEST(MainQueue, RunsJobsInOrderOnlyWhenDrained) {
    MainQueue queue;
    std::vector<int> order;
    queue.post([&] { order.push_back(1); });
    queue.post([&] {
        order.push_back(2);
        // Posted while drain is running, and expected to run in that same drain, after the jobs
        // already queued.
        queue.post([&] { order.push_back(3); });
    });
    EXPECT_TRUE(order.empty());
    queue.drain();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MainQueue, DelayedJobsWaitForTheirClock) {
    ManualClock clock;
    MainQueue queue([&] { return clock.now; });
    std::vector<int> order;
    // The later job is posted first, so the result shows ordering by due time. At 3399 ms only the
    // 1 s job is due; one more millisecond makes 3400 ms exactly, which already counts as due.
    queue.postAfter(3400ms, [&] { order.push_back(2); });
    queue.postAfter(1s, [&] { order.push_back(1); });
    queue.drain();
    EXPECT_TRUE(order.empty());
    clock.now += 3399ms;
    queue.drain();
    EXPECT_EQ(order, (std::vector<int>{1}));
    clock.now += 1ms;
    queue.drain();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST(MainQueue, PostsFromOtherThreadsArriveAndWakeRunUntil) {
    MainQueue queue;
    std::atomic<int> count = 0;
    // Declared after the queue, so the threads are joined before the queue is destroyed. Their 4 ×
    // 250 jobs give the 1000 awaited below.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) queue.post([&] { ++count; });
        });
    }
    EXPECT_TRUE(queue.runUntil([&] { return count == 1000; }, 5s));
}

// A worker may finish after the queue it reports to is gone (the window
// closed mid-task): its post must neither run the job nor touch the queue.
TEST(MainQueue, ALinkDropsWhatIsPostedAfterTheQueueIsGone) {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    int ran = 0;
    MainQueue::Link link;
    {
        MainQueue queue;
        link = queue.link();
        EXPECT_TRUE(link.post([&ran] { ++ran; }));
        queue.drain();
        EXPECT_EQ(ran, 1);
        // The hour-long delay keeps this job waiting when the queue goes. It owns the only token,
        // so watch expires exactly when the job itself is destroyed.
        EXPECT_TRUE(link.postAfter(1h, [token = std::move(token)] { (void)token; }));
    }
    EXPECT_TRUE(watch.expired()) << "a job still waiting goes, unrun, with its queue";
    token = std::make_shared<int>(0);
    watch = token;
    EXPECT_FALSE(link.post([&ran, token = std::move(token)] { ++ran; }));
    EXPECT_FALSE(link.postAfter(1s, [&ran] { ++ran; }));
    EXPECT_TRUE(watch.expired()) << "a dropped job does not linger";
    EXPECT_EQ(ran, 1);
}

TEST(MainQueue, WorkersPostingWhileTheQueueGoesAreSafe) {
    std::atomic<int> ran = 0, dropped = 0;
    std::atomic<bool> started = false;
    // Declared outside the inner scope so that the workers outlive the queue. Their loops end only
    // when a post returns false.
    std::vector<std::jthread> workers;
    {
        MainQueue queue;
        for (int t = 0; t < 3; ++t) {
            workers.emplace_back([&ran, &dropped, &started, link = queue.link()] {
                for (;;) {
                    started = true;
                    if (!link.post([&ran] { ++ran; })) break;
                }
                ++dropped;
            });
        }
        // Waits until jobs are really flowing, so the queue is destroyed while workers may still
        // be posting.
        EXPECT_TRUE(queue.runUntil([&] { return started && ran > 0; }, 5s));
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(dropped, 3) << "every worker saw its queue go";
}
