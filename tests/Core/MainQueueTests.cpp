#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Platform/Core/MainQueue.h"

using orvane::platform::MainQueue;
using namespace std::chrono_literals;

namespace {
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
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) queue.post([&] { ++count; });
        });
    }
    EXPECT_TRUE(queue.runUntil([&] { return count == 1000; }, 5s));
}
