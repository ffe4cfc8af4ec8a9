#pragma once
// Plays whole PCM buffers one after another. The main thread schedules
// buffers; the render thread plays them. The queue is a fixed ring with no
// locks: the main thread owns the references and releases each buffer only
// after the render thread has reported it finished, so the render thread
// never frees memory.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Audio/AudioFormat.h"
#include "Platform/Audio/AudioNode.h"

namespace orvane::platform {

class AudioPlayerNode final : public AudioNode {
public:
    static constexpr std::size_t kQueueCapacity = 64;

    /// Main thread. Queues `buffer` behind everything still to be played.
    /// Refuses (false) an empty pointer, a buffer that is not stereo at the
    /// engine rate, and a full queue. Allocates nothing.
    bool scheduleBuffer(std::shared_ptr<const PcmBuffer> buffer);

    /// Main thread. Starts (or resumes) playing the queue.
    void play() { playing_.store(true, std::memory_order_release); }
    /// Main thread. Stops and drops everything queued; the drop takes effect
    /// at the render thread's next block.
    void stop();
    bool isPlaying() const { return playing_.load(std::memory_order_acquire); }

    /// Main thread. Buffers scheduled and not yet finished, oldest first.
    std::size_t queuedBufferCount() const;
    std::vector<const PcmBuffer*> queuedBuffers() const;

    void render(float* left, float* right, std::uint32_t frames) override;
    bool isSource() const override { return true; }

private:
    void releaseFinished();

    std::array<std::shared_ptr<const PcmBuffer>, kQueueCapacity> slots_{};
    std::atomic<std::uint64_t> tail_{0};         // next slot to fill; main thread writes
    std::atomic<std::uint64_t> head_{0};         // next slot to play; render thread writes
    std::atomic<std::uint64_t> flushTarget_{0};  // stop(): drop everything before this
    std::atomic<bool> playing_{false};
    std::uint64_t released_ = 0;     // main thread only: slots whose references are dropped
    std::uint64_t flushSeen_ = 0;    // render thread only
    std::uint32_t framePosition_ = 0;  // render thread only: position in the head buffer
};

}  // namespace orvane::platform
