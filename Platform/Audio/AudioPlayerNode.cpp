/*
 * Runs a lock-free ring between one scheduling thread and one rendering thread. scheduleBuffer
 * fills the slot at tail_ and then publishes it; render copies frames from the slot at head_ and
 * then advances head_. The counters grow without wrapping to the slot range, so released_ <= head_
 * <= tail_ holds and a slot is found modulo the capacity. A finished buffer keeps its reference
 * until the next scheduleBuffer call passes its checks and runs releaseFinished.
 */
#include "Platform/Audio/AudioPlayerNode.h"

#include <algorithm>
#include <cstring>

namespace orvane::platform {

void AudioPlayerNode::releaseFinished() {
    const std::uint64_t head = head_.load(std::memory_order_acquire);
    while (released_ < head) slots_[released_++ % kQueueCapacity].reset();
}

bool AudioPlayerNode::scheduleBuffer(std::shared_ptr<const PcmBuffer> buffer) {
    if (!buffer || buffer->format().channelCount != kEngineChannelCount ||
        buffer->format().sampleRate != kEngineSampleRate) {
        return false;
    }
    releaseFinished();
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    // Counts slots not yet released, so with tail 64 and released_ 0 the 65th buffer is refused
    // rather than overwriting one in use.
    if (tail - released_ >= kQueueCapacity) return false;
    slots_[tail % kQueueCapacity] = std::move(buffer);
    tail_.store(tail + 1, std::memory_order_release);
    return true;
}

void AudioPlayerNode::stop() {
    playing_.store(false, std::memory_order_release);
    // Buffers scheduled after this lie beyond the target and survive the drop.
    flushTarget_.store(tail_.load(std::memory_order_relaxed), std::memory_order_release);
}

std::size_t AudioPlayerNode::queuedBufferCount() const {
    return static_cast<std::size_t>(tail_.load(std::memory_order_relaxed) -
                                    head_.load(std::memory_order_acquire));
}

std::vector<const PcmBuffer*> AudioPlayerNode::queuedBuffers() const {
    std::vector<const PcmBuffer*> out;
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    for (std::uint64_t i = head_.load(std::memory_order_acquire); i < tail; ++i) {
        out.push_back(slots_[i % kQueueCapacity].get());
    }
    return out;
}

void AudioPlayerNode::render(float* left, float* right, std::uint32_t frames) {
    std::uint64_t head = head_.load(std::memory_order_relaxed);
    const std::uint64_t flush = flushTarget_.load(std::memory_order_acquire);
    // Handled before the playing check, so a stopped player still empties its queue. The
    // comparison with head keeps it from moving backwards when those buffers have already played.
    if (flush != flushSeen_) {
        flushSeen_ = flush;
        if (flush > head) {
            head = flush;
            framePosition_ = 0;
            head_.store(head, std::memory_order_release);
        }
    }

    std::uint32_t done = 0;
    if (playing_.load(std::memory_order_acquire)) {
        const std::uint64_t tail = tail_.load(std::memory_order_acquire);
        while (done < frames && head < tail) {
            const PcmBuffer* buffer = slots_[head % kQueueCapacity].get();
            const std::uint32_t length = buffer->frameLength();
            // The inner min keeps the unsigned subtraction from wrapping. A zero-length buffer
            // gives n = 0 and is stepped over below.
            const std::uint32_t n = std::min(frames - done, length - std::min(framePosition_, length));
            std::memcpy(left + done, buffer->channelData(0) + framePosition_, n * sizeof(float));
            std::memcpy(right + done, buffer->channelData(1) + framePosition_, n * sizeof(float));
            done += n;
            framePosition_ += n;
            if (framePosition_ >= length) {
                framePosition_ = 0;
                head_.store(++head, std::memory_order_release);
            }
        }
    }
    std::fill(left + done, left + frames, 0.0f);
    std::fill(right + done, right + frames, 0.0f);
}

}  // namespace orvane::platform
