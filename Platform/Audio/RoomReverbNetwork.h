#pragma once
// Algorithmic room reverb: a short pre-delay feeding, per channel, eight
// parallel comb filters with damped (low-passed) feedback and then four
// all-pass diffusers in series. The right channel's delays are a few samples
// longer than the left's, which decorrelates the two sides. Delay memory is
// sized once in prepare(); switching the room tuning later only changes the
// used lengths, so it can happen on the render thread.

#include <array>
#include <cstdint>
#include <vector>

namespace orvane::platform {

/// One room character: delay scale, feedback, high-frequency damping and
/// pre-delay.
struct RoomReverbTuning {
    float sizeScale;
    float feedback;
    float damping;
    float preDelayMs;
};

class RoomReverbNetwork {
public:
    static constexpr std::size_t kCombCount = 8;
    static constexpr std::size_t kAllPassCount = 4;
    static constexpr float kLargestSizeScale = 1.6f;

    /// Main thread: sizes the delay memory for `sampleRate`.
    void prepare(double sampleRate);
    /// Render thread: switches to `tuning` and clears the tail.
    void setTuning(const RoomReverbTuning& tuning);
    void clear();

    /// Render thread: writes the wet signal for the dry input.
    void process(const float* inLeft, const float* inRight, float* wetLeft, float* wetRight, std::uint32_t frames);

private:
    struct Delay {
        std::vector<float> memory;
        std::uint32_t length = 1;
        std::uint32_t index = 0;
    };
    struct Comb {
        Delay line;
        float filterState = 0;
    };
    struct Channel {
        std::array<Comb, kCombCount> combs;
        std::array<Delay, kAllPassCount> allPasses;
    };

    void applyLengths();

    double sampleRate_ = 0;
    RoomReverbTuning tuning_{1.0f, 0.8f, 0.4f, 8.0f};
    std::array<Channel, 2> channels_;
    Delay preDelay_;
};

}  // namespace orvane::platform
