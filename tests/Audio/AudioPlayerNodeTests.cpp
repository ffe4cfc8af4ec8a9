/*
 * Checks the player's queue without an engine: the tests schedule buffers, call play or stop, and
 * pull frames through render themselves. Everything runs on one thread, so the moment at which a
 * block is rendered is exact. That matters because a finished buffer is released, and a stopped
 * queue emptied, only around a later call. The tests therefore follow the order schedule, play,
 * pull, and then look at samples, queue count or reference count.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Audio/AudioPlayerNode.h"
#include "tests/Audio/AudioTestSignals.h"

using namespace orvane::platform;
using orvane::testing::stereoBuffer;

namespace {

// Plays the render thread's part by hand, in blocks of `block` frames.
std::vector<float> pull(AudioPlayerNode& player, std::uint32_t frames, std::uint32_t block = 64) {
    std::vector<float> left(frames), right(frames);
    for (std::uint32_t at = 0; at < frames; at += block) {
        // The last block is shortened to stay inside the vectors: 200 frames are pulled as 64, 64,
        // 64 and 8.
        const std::uint32_t n = std::min(block, frames - at);
        player.render(left.data() + at, right.data() + at, n);
    }
    return left;
}

}  // namespace

// The ramps give neighbouring frames different values, so a lost or repeated frame shows. The join
// at frame 100 falls inside the second block, frames 64 to 127, which must be filled from both
// buffers.
TEST(AudioPlayerNode, PlaysQueuedBuffersBackToBackThenSilence) {
    AudioPlayerNode player;
    ASSERT_TRUE(player.scheduleBuffer(stereoBuffer(100, [](std::uint32_t i) { return 1.0f + i; })));
    ASSERT_TRUE(player.scheduleBuffer(stereoBuffer(50, [](std::uint32_t i) { return -1.0f - i; })));
    EXPECT_EQ(player.queuedBufferCount(), 2u);
    player.play();

    const auto out = pull(player, 200);
    for (std::uint32_t i = 0; i < 100; ++i) ASSERT_EQ(out[i], 1.0f + i) << i;
    for (std::uint32_t i = 0; i < 50; ++i) ASSERT_EQ(out[100 + i], -1.0f - i) << i;
    for (std::uint32_t i = 150; i < 200; ++i) ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(player.queuedBufferCount(), 0u);
    // Running out of buffers does not end playback; only the queue is empty.
    EXPECT_TRUE(player.isPlaying());
}

TEST(AudioPlayerNode, NotPlayingKeepsTheQueueAndOutputsSilence) {
    AudioPlayerNode player;
    EXPECT_FALSE(player.isPlaying());
    player.scheduleBuffer(stereoBuffer(10, [](std::uint32_t) { return 0.5f; }));
    const auto out = pull(player, 32);
    for (float s : out) EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(player.queuedBufferCount(), 1u);
}

TEST(AudioPlayerNode, RefusesWhatItCannotPlay) {
    struct Row {
        const char* name;
        std::shared_ptr<PcmBuffer> buffer;
    };
    const Row rows[] = {
        {"empty pointer", nullptr},
        {"mono", PcmBuffer::make(*AudioFormat::standard(44100, 1), 8)},
        {"48 kHz", PcmBuffer::make(*AudioFormat::standard(48000, 2), 8)},
    };
    for (const Row& row : rows) {
        AudioPlayerNode player;
        EXPECT_FALSE(player.scheduleBuffer(row.buffer)) << row.name;
        EXPECT_EQ(player.queuedBufferCount(), 0u) << row.name;
    }
}

TEST(AudioPlayerNode, FullQueueRefusesUntilABufferFinishesAndThenReleasesIt) {
    AudioPlayerNode player;
    auto first = stereoBuffer(4, [](std::uint32_t) { return 0.25f; });
    auto other = stereoBuffer(4, [](std::uint32_t) { return 0.5f; });
    ASSERT_TRUE(player.scheduleBuffer(first));
    // Counting starts at 1 because `first` already holds a slot.
    for (std::size_t i = 1; i < AudioPlayerNode::kQueueCapacity; ++i) ASSERT_TRUE(player.scheduleBuffer(other));
    EXPECT_FALSE(player.scheduleBuffer(other));
    // One reference belongs to this test and one to the queue.
    EXPECT_EQ(first.use_count(), 2);

    player.play();
    pull(player, 4);  // finishes `first`
    EXPECT_TRUE(player.scheduleBuffer(other));
    // The main thread dropped its reference once the render side was done.
    EXPECT_EQ(first.use_count(), 1);
}

TEST(AudioPlayerNode, StopDropsEverythingQueuedAtTheNextBlock) {
    AudioPlayerNode player;
    player.scheduleBuffer(stereoBuffer(100, [](std::uint32_t) { return 0.5f; }));
    player.scheduleBuffer(stereoBuffer(100, [](std::uint32_t) { return 0.5f; }));
    player.play();
    // This stops 30 frames into the first buffer, so a leftover read position would show in the
    // samples checked below.
    pull(player, 30);
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    // The queue is emptied on the render side, so one more frame has to be pulled although the
    // player is no longer playing.
    pull(player, 1);
    EXPECT_EQ(player.queuedBufferCount(), 0u);

    // A buffer scheduled afterwards plays from its start.
    player.scheduleBuffer(stereoBuffer(3, [](std::uint32_t i) { return 0.1f * (i + 1); }));
    player.play();
    const auto out = pull(player, 4);
    EXPECT_EQ(out[0], 0.1f);
    EXPECT_EQ(out[2], 0.3f);
    EXPECT_EQ(out[3], 0.0f);
}
