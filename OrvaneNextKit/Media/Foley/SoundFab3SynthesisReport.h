#pragma once
// What one run of pool synthesis produced, for checks and diagnostics.

#include <cstdint>

namespace orvane {

struct SoundFab3SynthesisReport {
    std::int64_t poolCount = 0;       // cues that received a pool
    std::int64_t buffersPerPool = 0;  // variants per cue
    std::int64_t totalBuffers = 0;    // sum of all pool sizes
    float maxPeakAmplitude = 0;       // largest |left sample| over every buffer
    bool hasNaNOrClip = false;        // peak above 0.98, or a non-finite sample
    bool roundRobinVarianceNonZero = false;  // every cue's first two variants differ in energy

    bool operator==(const SoundFab3SynthesisReport&) const = default;
};

}  // namespace orvane
