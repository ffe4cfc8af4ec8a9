#pragma once
// An equaliser of a fixed number of filter bands applied in series. Each band
// is a biquad low- or high-pass with its cutoff in hertz and a bypass switch;
// a new band starts bypassed. Band settings may change while the graph runs.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "Platform/Audio/AudioNode.h"
#include "Platform/Audio/Biquad.h"

namespace orvane::platform {

enum class AudioEqualizerFilterType { lowPass, highPass };

class AudioEqualizerBand {
public:
    void setFilterType(AudioEqualizerFilterType type) { type_.store(type, std::memory_order_release); }
    AudioEqualizerFilterType filterType() const { return type_.load(std::memory_order_acquire); }
    void setFrequencyHz(float hz) { frequencyHz_.store(hz, std::memory_order_release); }
    float frequencyHz() const { return frequencyHz_.load(std::memory_order_acquire); }
    void setBypass(bool bypass) { bypass_.store(bypass, std::memory_order_release); }
    bool bypass() const { return bypass_.load(std::memory_order_acquire); }

private:
    std::atomic<AudioEqualizerFilterType> type_{AudioEqualizerFilterType::lowPass};
    std::atomic<float> frequencyHz_{1000.0f};
    std::atomic<bool> bypass_{true};
};

class AudioEqualizerNode final : public AudioNode {
public:
    static constexpr std::size_t kMaxBands = 16;

    /// `bandCount` is kept within 1 ... kMaxBands.
    explicit AudioEqualizerNode(std::size_t bandCount);

    std::size_t bandCount() const { return bandCount_; }
    AudioEqualizerBand& band(std::size_t index) { return bands_[index]; }
    const AudioEqualizerBand& band(std::size_t index) const { return bands_[index]; }

    void prepare(double sampleRate, std::uint32_t maxFrames) override;
    void render(float* left, float* right, std::uint32_t frames) override;

private:
    struct BandState {  // render thread only
        AudioEqualizerFilterType type = AudioEqualizerFilterType::lowPass;
        float frequencyHz = -1;
        BiquadCoefficients coefficients;
        Biquad left, right;
    };

    std::size_t bandCount_;
    std::array<AudioEqualizerBand, kMaxBands> bands_;
    std::array<BandState, kMaxBands> state_;
    double sampleRate_ = 44100.0;
};

}  // namespace orvane::platform
