/*
 * Runs each block of samples in place through the active bands in index order, so one band's
 * output is the next one's input. The band settings are atomics that may change during rendering,
 * while the coefficients and filter history in state_ belong to the render thread.
 */
#include "Platform/Audio/AudioEqualizerNode.h"

#include <algorithm>

namespace orvane::platform {

AudioEqualizerNode::AudioEqualizerNode(std::size_t bandCount)
    : bandCount_(std::clamp<std::size_t>(bandCount, 1, kMaxBands)) {}

void AudioEqualizerNode::prepare(double sampleRate, std::uint32_t) {
    sampleRate_ = sampleRate;
    for (auto& s : state_) {
        s.frequencyHz = -1;  // force a fresh design at the new rate
        s.left.reset();
        s.right.reset();
    }
}

void AudioEqualizerNode::render(float* left, float* right, std::uint32_t frames) {
    for (std::size_t i = 0; i < bandCount_; ++i) {
        const AudioEqualizerBand& band = bands_[i];
        BandState& s = state_[i];
        if (band.bypass()) continue;
        const auto type = band.filterType();
        const float hz = band.frequencyHz();
        // Redesigning only on a change saves work in each block, and the filter history is kept,
        // so a moved cutoff does not restart the filter.
        if (type != s.type || hz != s.frequencyHz) {
            s.type = type;
            s.frequencyHz = hz;
            s.coefficients = BiquadCoefficients::design(type == AudioEqualizerFilterType::lowPass
                                                            ? BiquadCoefficients::Kind::lowPass
                                                            : BiquadCoefficients::Kind::highPass,
                                                        hz, sampleRate_);
        }
        s.left.process(s.coefficients, left, frames);
        s.right.process(s.coefficients, right, frames);
    }
}

}  // namespace orvane::platform
