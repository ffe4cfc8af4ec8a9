#pragma once
// Room reverb stage: a factory room preset and a wet/dry mix in percent
// (0 = dry signal only, 100 = reverberated signal only). Both may change
// while the graph runs.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "Platform/Audio/AudioFormat.h"
#include "Platform/Audio/AudioNode.h"
#include "Platform/Audio/RoomReverbNetwork.h"

namespace orvane::platform {

/// Factory presets, numbered as the platform's reverb preset list.
enum class AudioReverbPreset : int {
    smallRoom = 0,
    mediumRoom = 1,
    largeRoom = 2,
    mediumHall = 3,
    largeHall = 4,
};

/// The room character each preset stands for.
RoomReverbTuning tuningFor(AudioReverbPreset preset);

class AudioReverbNode final : public AudioNode {
public:
    AudioReverbNode();

    void loadFactoryPreset(AudioReverbPreset preset) { preset_.store(preset, std::memory_order_release); }
    AudioReverbPreset factoryPreset() const { return preset_.load(std::memory_order_acquire); }
    /// Kept within 0 ... 100.
    void setWetDryMix(float percent);
    float wetDryMix() const { return wetDryPercent_.load(std::memory_order_acquire); }

    void prepare(double sampleRate, std::uint32_t maxFrames) override;
    void render(float* left, float* right, std::uint32_t frames) override;

private:
    std::atomic<AudioReverbPreset> preset_{AudioReverbPreset::mediumHall};
    std::atomic<float> wetDryPercent_{100.0f};
    AudioReverbPreset appliedPreset_{AudioReverbPreset::mediumHall};  // render thread only
    RoomReverbNetwork network_;
    std::vector<float> wetLeft_, wetRight_;
};

}  // namespace orvane::platform
