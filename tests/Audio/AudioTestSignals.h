/*
 * Builds the 44.1 kHz stereo buffers that the audio tests feed in and measures the level of what
 * comes out. A sine is a generated buffer with equal channels, and a gain is the ratio of two rms
 * values passed to decibels.
 */
#pragma once
// Signals and measurements shared by the audio tests.

#include <cmath>
#include <cstdint>
#include <memory>

#include "Platform/Audio/AudioFormat.h"

namespace orvane::testing {

inline platform::AudioFormat stereoFormat() { return *platform::AudioFormat::standard(44100.0, 2); }

/// A stereo buffer whose frames are f(frame) on both channels.
template <class F>
std::shared_ptr<platform::PcmBuffer> stereoBuffer(std::uint32_t frames, F f) {
    auto buffer = platform::PcmBuffer::make(stereoFormat(), frames);
    buffer->setFrameLength(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        buffer->channelData(0)[i] = f(i);
        buffer->channelData(1)[i] = f(i);
    }
    return buffer;
}

inline std::shared_ptr<platform::PcmBuffer> sineBuffer(double hz, double seconds, float amplitude) {
    const auto frames = static_cast<std::uint32_t>(seconds * 44100.0);
    return stereoBuffer(frames, [=](std::uint32_t i) {
        return amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / 44100.0));
    });
}

inline double rms(const float* samples, std::uint32_t begin, std::uint32_t end) {
    double sum = 0;
    for (std::uint32_t i = begin; i < end; ++i) sum += double{samples[i]} * samples[i];
    // An empty range gives 0 instead of dividing by zero.
    return end > begin ? std::sqrt(sum / (end - begin)) : 0.0;
}

// The factor 20 suits amplitude ratios: 0.5 gives about -6 dB, and 0 gives minus infinity.
inline double decibels(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace orvane::testing
