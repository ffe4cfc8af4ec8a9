/*
 * Tests how the packets held for a peer slot become one state at a given render time. ingest
 * filters by tick and trims the history; samplePeer then blends two bracketing states, moves the
 * newest one on by its velocity, or returns the newest unchanged. The last test ingests and
 * samples from several threads at once, so the interpolator must guard its own state.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "OrvaneNextKit/Sync/ZeroServer/PeerSnapshotInterpolator.h"

using namespace orvane;

namespace {
// Derives yaw, flags and score from the tick (tick, tick * 10, tick * 100), so an expected sample
// can be worked out by hand.
ZeroServerStatePacket state(std::uint32_t tick, std::uint32_t timeMs, Float3 position, Float2 velocity = {0, 0},
                            std::uint8_t slot = 1) {
    return ZeroServerStatePacket(ZeroServerMatchMode::keepDefense4P, slot, tick, position, static_cast<float>(tick),
                                 0, velocity, tick * 10, static_cast<std::int32_t>(tick) * 100, timeMs);
}
}  // namespace

TEST(PeerSnapshotInterpolator, KeepsStrictlyRisingTicksAndTheNewestSixteen) {
    PeerSnapshotInterpolator interpolator;
    for (std::uint32_t tick : {5u, 5u, 4u, 6u}) interpolator.ingest(state(tick, tick * 100, {0, 0, 0}));
    // Only 5 and 6 remain: sampling between their times interpolates them.
    auto mid = interpolator.samplePeer(1, 550);
    ASSERT_TRUE(mid);
    // Time 550 lies halfway between the two states, but the score is not blended: it is that of
    // the later one, tick 6.
    EXPECT_EQ(mid->score, 600);

    PeerSnapshotInterpolator full;
    for (std::uint32_t tick = 1; tick <= 20; ++tick) full.ingest(state(tick, tick * 100, {float(tick), 0, 0}));
    // Tick 4 is gone: a render time before tick 5 finds no bracket and returns the newest.
    EXPECT_EQ(full.samplePeer(1, 450)->position.x, 20.0f);
    // Ticks 5 to 20 are the sixteen kept, and a render time equal to the oldest timestamp still
    // finds a bracket.
    EXPECT_EQ(full.samplePeer(1, 500)->position.x, 5.0f);
}

TEST(PeerSnapshotInterpolator, BracketsInterpolatesAndExtrapolates) {
    PeerSnapshotInterpolator p;
    p.ingest(state(1, 100, {0, 1, 0}, {10, -20}));
    p.ingest(state(2, 200, {10, 3, 20}, {10, -20}));
    struct Row {
        const char* name;
        std::uint32_t renderMs;
        Float3 position;
        std::int32_t score;
    };
    // Past the newest state the position moves by velocity times seconds, and y stays put. At 300
    // ms, 0.1 s gives x = 10 + 10 * 0.1 = 11 and z = 20 - 20 * 0.1 = 18; at 1000 ms the 0.8 s gap
    // is cut to 0.2 s, giving 12 and 16.
    const Row rows[] = {
        {"midpoint", 150, {5, 2, 10}, 200},
        {"at newest", 200, {10, 3, 20}, 200},
        {"before all: newest unchanged", 50, {10, 3, 20}, 200},
        {"100 ms ahead", 300, {11, 3, 18}, 200},
        {"ahead capped at 0.2 s", 1000, {12, 3, 16}, 200},
    };
    for (const auto& row : rows) {
        auto s = p.samplePeer(1, row.renderMs);
        ASSERT_TRUE(s) << row.name;
        EXPECT_NEAR(s->position.x, row.position.x, 1e-5f) << row.name;
        EXPECT_EQ(s->position.y, row.position.y) << row.name;
        EXPECT_NEAR(s->position.z, row.position.z, 1e-5f) << row.name;
        EXPECT_EQ(s->score, row.score) << row.name;
    }
    // Flags come from the later state like the score, while yaw is blended: halfway between 1 and
    // 2 is 1.5.
    EXPECT_EQ(p.samplePeer(1, 150)->flags, 20u);
    EXPECT_FLOAT_EQ(p.samplePeer(1, 150)->yaw, 1.5f);

    PeerSnapshotInterpolator same;
    // Rising ticks may carry the same timestamp, which leaves a zero time span that alpha cannot
    // be divided by.
    same.ingest(state(1, 100, {1, 0, 0}));
    same.ingest(state(2, 100, {9, 0, 0}));
    EXPECT_EQ(same.samplePeer(1, 100)->position.x, 1.0f) << "equal timestamps: alpha 0";

    EXPECT_FALSE(p.samplePeer(3, 150));
    PeerSnapshotInterpolator one;
    one.ingest(state(4, 100, {7, 7, 7}, {100, 100}));
    EXPECT_EQ(one.samplePeer(1, 5000)->position, Float3(7, 7, 7)) << "a single state is not extrapolated";
}

TEST(PeerSnapshotInterpolator, ActiveSlotsAscending) {
    PeerSnapshotInterpolator p;
    for (std::uint8_t slot : {9, 2, 255, 0}) p.ingest(state(1, 0, {0, 0, 0}, {0, 0}, slot));
    EXPECT_EQ(p.activePeerSlots(), (std::vector<std::uint8_t>{0, 2, 9, 255}));
}

TEST(PeerSnapshotInterpolator, ConcurrentIngestAndSample) {
    PeerSnapshotInterpolator p;
    std::atomic<bool> stop = false;
    std::vector<std::jthread> writers;
    for (std::uint8_t slot = 0; slot < 4; ++slot) {
        writers.emplace_back([&p, slot] {
            // Each writer has a slot to itself, so its ticks arrive in rising order and none is
            // dropped as stale.
            for (std::uint32_t tick = 1; tick <= 5000; ++tick) p.ingest(state(tick, tick, {float(tick), 0, 0}, {1, 0}, slot));
        });
    }
    std::jthread reader([&] {
        while (!stop) {
            for (std::uint8_t slot = 0; slot < 4; ++slot) {
                if (auto s = p.samplePeer(slot, 2500)) {
                    ASSERT_GE(s->position.x, 0.0f);
                }
            }
            (void)p.activePeerSlots();
        }
    });
    // Destroying the jthreads joins them, so every ingest is finished before the reader is told to
    // stop.
    writers.clear();
    stop = true;
    reader.join();
    for (std::uint8_t slot = 0; slot < 4; ++slot) EXPECT_EQ(p.samplePeer(slot, 5000)->position.x, 5000.0f);
}
