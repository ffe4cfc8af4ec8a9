/*
 * Blends a delay-network reverb into the block in place. Setters leave the preset and mix in
 * atomics; render picks them up at the start of a block, retunes the network if the preset differs
 * from the applied one, then mixes wet scratch with dry input. The scratch arrays get their size
 * from prepare, which the constructor runs so that render has room to work in from the start.
 */
#include "Platform/Audio/AudioReverbNode.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform {

RoomReverbTuning tuningFor(AudioReverbPreset preset) {
    // Feedback sets the decay (a medium room rings for about 0.8 s); damping
    // makes the high end die first, as soft furnishings do.
    switch (preset) {
        case AudioReverbPreset::smallRoom: return {0.75f, 0.70f, 0.45f, 4.0f};
        case AudioReverbPreset::mediumRoom: return {1.0f, 0.77f, 0.35f, 8.0f};
        case AudioReverbPreset::largeRoom: return {1.25f, 0.82f, 0.30f, 14.0f};
        case AudioReverbPreset::mediumHall: return {1.4f, 0.86f, 0.25f, 20.0f};
        case AudioReverbPreset::largeHall: return {1.6f, 0.90f, 0.20f, 30.0f};
    }
    // Reached for a value outside the enumerators; it matches the medium room.
    return {1.0f, 0.77f, 0.35f, 8.0f};
}

AudioReverbNode::AudioReverbNode() { prepare(kEngineSampleRate, kMaxRenderBlockFrames); }

void AudioReverbNode::setWetDryMix(float percent) {
    // Clamping would let NaN through, and it would then spread to every mixed sample.
    if (!std::isfinite(percent)) return;
    wetDryPercent_.store(std::clamp(percent, 0.0f, 100.0f), std::memory_order_release);
}

void AudioReverbNode::prepare(double sampleRate, std::uint32_t maxFrames) {
    network_.prepare(sampleRate);
    appliedPreset_ = preset_.load(std::memory_order_acquire);
    network_.setTuning(tuningFor(appliedPreset_));
    wetLeft_.assign(maxFrames, 0.0f);
    wetRight_.assign(maxFrames, 0.0f);
}

void AudioReverbNode::render(float* left, float* right, std::uint32_t frames) {
    const AudioReverbPreset preset = preset_.load(std::memory_order_acquire);
    // Retuning wipes the reverb tail, so it must happen on a change and not per block.
    if (preset != appliedPreset_) {
        appliedPreset_ = preset;
        network_.setTuning(tuningFor(preset));
    }
    const float wet = wetDryMix() / 100.0f;
    const float dry = 1.0f - wet;
    std::uint32_t done = 0;
    const auto chunkMax = static_cast<std::uint32_t>(wetLeft_.size());
    while (done < frames) {
        const std::uint32_t n = std::min(frames - done, chunkMax);
        network_.process(left + done, right + done, wetLeft_.data(), wetRight_.data(), n);
        // The network has read this chunk's dry samples by now, so overwriting them is fine. At 25
        // percent the result is 0.75 dry plus 0.25 wet.
        for (std::uint32_t i = 0; i < n; ++i) {
            left[done + i] = left[done + i] * dry + wetLeft_[i] * wet;
            right[done + i] = right[done + i] * dry + wetRight_[i] * wet;
        }
        done += n;
    }
}

}  // namespace orvane::platform
