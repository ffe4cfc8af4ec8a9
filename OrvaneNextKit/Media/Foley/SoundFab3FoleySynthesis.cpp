/*
 * Computes each cue as a sum of decaying sine and noise layers, one frame at a time.
 * makeVariantBuffer allocates the storage and synthesizeVariant fills it, calling rawSample for
 * the raw mono value, which it then limits and spreads to two channels. No state survives a call,
 * so the same cue and variant give the same samples in whatever order they are built.
 */
#include "OrvaneNextKit/Media/Foley/SoundFab3FoleySynthesis.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// Every constant is a float so the whole recipe evaluates in 32 bits.
constexpr float kTwoPi = 6.283185f;
constexpr float kPi = 3.1415925f;
constexpr float kRate = 44100.0f;
constexpr float kClamp = 0.95f;

/// One frame's inputs to a recipe.
struct FrameInputs {
    float t;  // seconds
    float p;  // progress through the cue, 0 ... <1
    float n;  // noise in [-1, 1)
    float m;  // pitch factor of the variant
};

// Progress runs from 0 to 1 whatever the cue's length, so k sets the decay relative to the cue:
// with k = 14 the level is 1 at the start and about 0.25 at p = 0.1.
inline float envelope(float k, float p) { return std::exp(-k * p); }
inline float gate(float a, float p) { return p > a ? 1.0f : 0.0f; }
// Holds at 0 until p reaches a, so a layer multiplied by gate(a, p) and a decay over after(a, p)
// enters at full level and fades from there. For a = 0.18 in a 0.22 s cue, that is about 40 ms in.
inline float after(float a, float p) { return std::max(p - a, 0.0f); }

float rawSample(SoundFab3FoleyCue cue, const FrameInputs& f) {
    const float t = f.t, p = f.p, n = f.n, m = f.m;
    switch (cue) {
        case SoundFab3FoleyCue::softCloseLatch:
            return 0.85f * (0.65f * envelope(14.0f, p) * std::sin(kTwoPi * 115.0f * m * t) +
                            gate(0.18f, p) * 0.35f * std::exp(-32.0f * after(0.18f, p)) *
                                std::sin(kTwoPi * 1450.0f * m * t) +
                            0.12f * n * envelope(18.0f, p));
        case SoundFab3FoleyCue::hydraulicDoor:
            // The noise swells and fades, peaking at p = 0.5. Because the rising frequency is
            // multiplied by t, the pitch heard is the derivative of the phase, 180 + 190p, which
            // goes from 180 to 370 Hz at m = 1.
            return 0.85f * (0.24f * n * std::sin(kPi * p) +
                            0.38f * envelope(6.5f, p) * std::sin(kTwoPi * m * (180.0f + 95.0f * p) * t));
        case SoundFab3FoleyCue::timberStep:
            return 0.85f * (0.58f * envelope(16.0f, p) * std::sin(kTwoPi * 165.0f * m * t) +
                            0.22f * n * envelope(22.0f, p));
        case SoundFab3FoleyCue::rainRoof:
            // The factor on the noise moves between -0.10 and 0.80 about 14 times a second at m =
            // 1, which breaks the hiss into pulses.
            return 0.8f * (0.45f * n * (0.35f + 0.45f * std::sin(90.0f * m * t)) * envelope(3.5f, p) +
                           0.18f * envelope(12.0f, p) * std::sin(kTwoPi * 820.0f * m * t));
        case SoundFab3FoleyCue::steelHawserCreak:
            // The wobble sits inside the product with t, so its pitch swing widens as the cue goes
            // on. The variant factor shifts only the 240 Hz base.
            return 0.85f * envelope(6.5f, p) *
                   (0.14f * n + 0.48f * std::sin(kTwoPi * (240.0f * m + 35.0f * std::sin(42.0f * t)) * t));
        case SoundFab3FoleyCue::watchEscapement:
            return 0.55f * envelope(48.0f, p) * std::sin(kTwoPi * 3200.0f * m * t) +
                   gate(0.32f, p) * 0.42f * std::exp(-44.0f * after(0.32f, p)) * std::sin(kTwoPi * 2400.0f * m * t);
        case SoundFab3FoleyCue::subBassThump:
            // The pitch falls at twice the written slope, as 92 - 96p: at p = 0.5 and m = 1 it is
            // 44 Hz.
            return 0.82f * envelope(5.2f, p) * std::sin(kTwoPi * m * (92.0f - 48.0f * p) * t);
        case SoundFab3FoleyCue::uiGlassConfirm:
            return 0.36f * envelope(9.0f, p) * std::sin(kTwoPi * 880.0f * m * t) +
                   gate(0.12f, p) * 0.32f * std::exp(-10.0f * after(0.12f, p)) * std::sin(kTwoPi * 1320.0f * m * t);
    }
    // Reached only for a value outside the enum, which comes out as silence.
    return 0.0f;
}

}  // namespace

double cueDurationSeconds(SoundFab3FoleyCue cue) {
    switch (cue) {
        case SoundFab3FoleyCue::hydraulicDoor:
        case SoundFab3FoleyCue::rainRoof:
        case SoundFab3FoleyCue::subBassThump:
            return 0.36;
        default:
            return 0.22;
    }
}

std::uint32_t cueFrameCount(SoundFab3FoleyCue cue) {
    return static_cast<std::uint32_t>(cueDurationSeconds(cue) * kFoleySampleRate);
}

FoleyVariantStats synthesizeVariant(SoundFab3FoleyCue cue, int variant, platform::PcmBuffer& buffer) {
    FoleyVariantStats stats;
    // Limits the loop to the buffer's capacity, so a short buffer gets a truncated cue instead of
    // an overrun.
    const std::uint32_t frames = std::min(cueFrameCount(cue), buffer.frameCapacity());
    buffer.setFrameLength(frames);
    float* left = buffer.channelData(0);
    float* right = buffer.channelData(1);

    const float duration = static_cast<float>(cueDurationSeconds(cue));
    // Variants 0 to 3 get 0.955, 1.0, 1.045 and 1.09, so variant 1 is at nominal pitch.
    const float m = 1.0f + 0.045f * static_cast<float>(variant - 1);
    const float v = static_cast<float>(variant);
    const auto pos = static_cast<std::uint64_t>(position(cue));
    // The xorshift below would stay at zero forever from a zero seed. For the eight cues and four
    // variants the sum stays between 2654435769 and 2654805389, so it neither wraps nor reaches
    // zero.
    auto state = static_cast<std::uint32_t>(static_cast<std::uint64_t>(variant) * 104729u + pos * 7919u +
                                            0x9E3779B9u);

    for (std::uint32_t j = 0; j < frames; ++j) {
        const float t = static_cast<float>(j) / kRate;
        const float p = t / duration;
        // The noise source advances once per frame for every cue, used or not.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The low 16 bits map 0 to -1, 32768 to 0 and 65535 to just under 1.
        const float n = static_cast<float>(state % 65536u) * (1.0f / 32768.0f) - 1.0f;

        float x = rawSample(cue, FrameInputs{t, p, n, m});
        if (!std::isfinite(x)) {
            // Never let a non-finite sample reach the reverb, whose feedback
            // would carry it forever; report it instead.
            stats.nonFinite = true;
            x = 0.0f;
        }
        // min and max would pass a NaN through, so the finite check has to come first. The limit
        // also keeps peaks below the 0.98 that buildAllPools reports as clipping.
        const float s = std::min(std::max(x, -kClamp), kClamp);
        left[j] = s;
        // The right gain sways between 0.88 and 1.0, starting at a different phase for each
        // variant. It never exceeds the left, so measuring the peak on the left covers both
        // channels.
        right[j] = s * (0.94f + 0.06f * std::sin(28.0f * t + v));
        stats.peak = std::max(stats.peak, std::fabs(s));
        stats.energy += s * s;
    }
    return stats;
}

std::shared_ptr<platform::PcmBuffer> makeVariantBuffer(SoundFab3FoleyCue cue, int variant, FoleyVariantStats* stats) {
    const auto format = platform::AudioFormat::standard(kFoleySampleRate, 2);
    if (!format) return nullptr;
    auto buffer = platform::PcmBuffer::make(*format, cueFrameCount(cue));
    if (!buffer) return nullptr;
    const FoleyVariantStats measured = synthesizeVariant(cue, variant, *buffer);
    // Written only on success; after a null return the caller's stats are unchanged.
    if (stats) *stats = measured;
    return buffer;
}

}  // namespace orvane
