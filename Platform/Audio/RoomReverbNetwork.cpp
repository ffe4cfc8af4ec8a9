/*
 * Turns a stereo block into a wet-only stereo signal through circular delay lines. prepare
 * allocates each line for the largest room, applyLengths picks how much of it is used, and process
 * walks the lines sample by sample. prepare must come before process, since the lines have no
 * memory until then. Changing the rate or the tuning goes through applyLengths, which also
 * silences the network.
 */
#include "Platform/Audio/RoomReverbNetwork.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform {

namespace {

// Delay lengths in samples at 44.1 kHz. The comb lengths are spread between
// 25 and 37 ms and share no small common factors, so their echoes do not
// line up into audible pulses; the all-passes are short diffusers.
constexpr std::array<std::uint32_t, RoomReverbNetwork::kCombCount> kCombSamples{1103, 1181, 1279, 1361,
                                                                             1427, 1489, 1559, 1627};
constexpr std::array<std::uint32_t, RoomReverbNetwork::kAllPassCount> kAllPassSamples{563, 439, 347, 227};
// Added to each right-channel delay before scaling; about 0.5 ms at 44.1 kHz.
constexpr std::uint32_t kRightSpreadSamples = 23;
constexpr float kAllPassFeedback = 0.5f;
constexpr float kInputGain = 0.015f;
constexpr float kWetGain = 3.0f;
constexpr float kMaxPreDelayMs = 50.0f;

// Converts a 44.1 kHz length to the actual rate, rounded and at least 1: 1103 samples become 1201
// at 48 kHz.
std::uint32_t scaled(double samplesAt44k, double sampleRate) {
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(samplesAt44k * sampleRate / 44100.0)));
}

}  // namespace

void RoomReverbNetwork::prepare(double sampleRate) {
    sampleRate_ = sampleRate;
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        const double spread = c == 0 ? 0 : kRightSpreadSamples;
        for (std::size_t i = 0; i < kCombCount; ++i) {
            // Sized for the largest scale so that a later retune needs no allocation. The first
            // left comb at 44.1 kHz gets 1103 * 1.6 = 1764.8, rounded to 1765, plus one spare
            // cell.
            channels_[c].combs[i].line.memory.assign(
                scaled((kCombSamples[i] + spread) * kLargestSizeScale, sampleRate) + 1, 0.0f);
        }
        for (std::size_t i = 0; i < kAllPassCount; ++i) {
            channels_[c].allPasses[i].memory.assign(
                scaled((kAllPassSamples[i] + spread) * kLargestSizeScale, sampleRate) + 1, 0.0f);
        }
    }
    preDelay_.memory.assign(scaled(kMaxPreDelayMs * 44.1, sampleRate) + 1, 0.0f);
    applyLengths();
}

void RoomReverbNetwork::setTuning(const RoomReverbTuning& tuning) {
    // Feedback and damping are taken as given. Feedback has to stay below 1, with damping between
    // 0 and 1, for the tail to die away.
    tuning_ = tuning;
    tuning_.sizeScale = std::clamp(tuning.sizeScale, 0.1f, kLargestSizeScale);
    tuning_.preDelayMs = std::clamp(tuning.preDelayMs, 0.0f, kMaxPreDelayMs);
    applyLengths();
}

void RoomReverbNetwork::applyLengths() {
    // Before prepare there is no memory to fit lengths to; the stored tuning is applied once
    // prepare calls this.
    if (sampleRate_ <= 0) return;
    auto fit = [](Delay& d, std::uint32_t length) {
        d.length = std::clamp<std::uint32_t>(length, 1, static_cast<std::uint32_t>(d.memory.size()));
    };
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        const double spread = c == 0 ? 0 : kRightSpreadSamples;
        for (std::size_t i = 0; i < kCombCount; ++i) {
            fit(channels_[c].combs[i].line, scaled((kCombSamples[i] + spread) * tuning_.sizeScale, sampleRate_));
        }
        for (std::size_t i = 0; i < kAllPassCount; ++i) {
            fit(channels_[c].allPasses[i], scaled((kAllPassSamples[i] + spread) * tuning_.sizeScale, sampleRate_));
        }
    }
    fit(preDelay_, scaled(tuning_.preDelayMs * 44.1, sampleRate_));
    // An old index could lie past a shortened length, and old samples would return at the wrong
    // delay, so both are reset.
    clear();
}

void RoomReverbNetwork::clear() {
    auto wipe = [](Delay& d) {
        std::fill(d.memory.begin(), d.memory.end(), 0.0f);
        d.index = 0;
    };
    for (auto& channel : channels_) {
        for (auto& comb : channel.combs) {
            wipe(comb.line);
            comb.filterState = 0;
        }
        for (auto& allPass : channel.allPasses) wipe(allPass);
    }
    wipe(preDelay_);
}

void RoomReverbNetwork::process(const float* inLeft, const float* inRight, float* wetLeft, float* wetRight,
                                std::uint32_t frames) {
    const float feedback = tuning_.feedback;
    const float damp = tuning_.damping;
    const float keep = 1.0f - damp;
    float* outs[2] = {wetLeft, wetRight};
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Both sides share one mono, pre-delayed feed.
        float& slot = preDelay_.memory[preDelay_.index];
        // The old cell is read before the new sample replaces it, which delays the feed by the
        // line's length: 8 ms at 44.1 kHz is 353 samples.
        const float input = slot;
        slot = (inLeft[i] + inRight[i]) * kInputGain;
        if (++preDelay_.index >= preDelay_.length) preDelay_.index = 0;

        for (std::size_t c = 0; c < 2; ++c) {
            Channel& channel = channels_[c];
            float sum = 0;
            for (Comb& comb : channel.combs) {
                float& cell = comb.line.memory[comb.line.index];
                const float delayed = cell;
                // A one-pole low-pass inside the loop: with damping 0.35 the state becomes 0.65 of
                // the delayed sample plus 0.35 of its previous value. Each trip round the comb
                // loses more treble.
                comb.filterState = delayed * keep + comb.filterState * damp;
                cell = input + comb.filterState * feedback;
                if (++comb.line.index >= comb.line.length) comb.line.index = 0;
                // The unfiltered sample goes out, so the first echo is undamped and the filter
                // acts on the repeats.
                sum += delayed;
            }
            for (Delay& allPass : channel.allPasses) {
                float& cell = allPass.memory[allPass.index];
                const float delayed = cell;
                // The cell must take the incoming sum before the next line replaces it. A single 1
                // comes out as -1 at once, then as 1 and 0.5 after one and two delay lengths.
                cell = sum + delayed * kAllPassFeedback;
                sum = delayed - sum;
                if (++allPass.index >= allPass.length) allPass.index = 0;
            }
            outs[c][i] = sum * kWetGain;
        }
    }
}

}  // namespace orvane::platform
