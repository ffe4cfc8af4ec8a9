/*
 * Validates audio formats and allocates zeroed sample buffers, reporting bad input or lack of
 * memory through empty results instead of exceptions.
 */
#include "Platform/Audio/AudioFormat.h"

#include <cmath>
#include <new>

namespace orvane::platform {

std::optional<AudioFormat> AudioFormat::standard(double sampleRate, std::uint32_t channels) {
    if (!std::isfinite(sampleRate) || sampleRate <= 0 || channels < 1 || channels > 8) return std::nullopt;
    return AudioFormat{sampleRate, channels};
}

PcmBuffer::PcmBuffer(const AudioFormat& format, std::uint32_t frameCapacity, std::unique_ptr<float[]> samples)
    : format_(format), frameCapacity_(frameCapacity), samples_(std::move(samples)) {}

std::shared_ptr<PcmBuffer> PcmBuffer::make(const AudioFormat& format, std::uint32_t frameCapacity) {
    if (format.channelCount == 0) return nullptr;
    // Widened to size_t before multiplying, so on 64-bit platforms a large frame count cannot wrap
    // at 32 bits.
    const std::size_t count = std::size_t{format.channelCount} * frameCapacity;
    // The trailing parentheses zero the samples, and a capacity of 0 still gets one float, so null
    // means only that allocation failed.
    std::unique_ptr<float[]> samples(new (std::nothrow) float[count == 0 ? 1 : count]());
    if (!samples) return nullptr;
    try {
        return std::make_shared<PcmBuffer>(format, frameCapacity, std::move(samples));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool PcmBuffer::setFrameLength(std::uint32_t frames) {
    if (frames > frameCapacity_) return false;
    frameLength_ = frames;
    return true;
}

}  // namespace orvane::platform
