#pragma once
// Synthesis of one foley cue variant: sine oscillators, a seeded xorshift
// noise source and exponential envelopes, all in 32-bit float so every run
// produces the same samples. The seed depends only on the cue's position and
// the variant index.

#include <cstdint>
#include <memory>

#include "OrvaneNextKit/Media/Foley/SoundFab3FoleyCue.h"
#include "Platform/Audio/AudioFormat.h"

namespace orvane {

inline constexpr double kFoleySampleRate = 44100.0;
inline constexpr int kFoleyVariantsPerCue = 4;

double cueDurationSeconds(SoundFab3FoleyCue cue);
/// Duration × 44100, truncated.
std::uint32_t cueFrameCount(SoundFab3FoleyCue cue);

/// Measurements taken while a variant is written.
struct FoleyVariantStats {
    float peak = 0;          // largest |left sample|
    float energy = 0;        // sum of left samples squared
    bool nonFinite = false;  // a recipe produced NaN or infinity (written as 0)
};

/// Writes variant `variant` (0-based) of `cue` into `buffer` (stereo, at
/// least cueFrameCount frames of capacity; its frame length is set).
FoleyVariantStats synthesizeVariant(SoundFab3FoleyCue cue, int variant, platform::PcmBuffer& buffer);

/// A new buffer holding the variant; empty when storage cannot be obtained.
std::shared_ptr<platform::PcmBuffer> makeVariantBuffer(SoundFab3FoleyCue cue, int variant,
                                                       FoleyVariantStats* stats = nullptr);

}  // namespace orvane
