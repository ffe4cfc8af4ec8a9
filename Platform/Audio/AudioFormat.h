#pragma once
// PCM formats and buffers. Every buffer holds 32-bit float samples, one
// contiguous block per channel (non-interleaved), the layout the graph and
// the synthesis both work in.

#include <cstdint>
#include <memory>
#include <optional>

namespace orvane::platform {

struct AudioFormat {
    double sampleRate = 0;
    std::uint32_t channelCount = 0;

    /// Non-interleaved float32 at `sampleRate` with `channels` channels;
    /// nothing for a rate that is not positive and finite or a channel count
    /// outside 1...8.
    static std::optional<AudioFormat> standard(double sampleRate, std::uint32_t channels);

    bool operator==(const AudioFormat&) const = default;
};

class PcmBuffer {
public:
    /// A zeroed buffer of `frameCapacity` frames with frame length 0; empty
    /// when the storage cannot be obtained.
    static std::shared_ptr<PcmBuffer> make(const AudioFormat& format, std::uint32_t frameCapacity);

    const AudioFormat& format() const { return format_; }
    std::uint32_t frameCapacity() const { return frameCapacity_; }
    std::uint32_t frameLength() const { return frameLength_; }
    /// Refuses a length beyond the capacity.
    bool setFrameLength(std::uint32_t frames);

    float* channelData(std::uint32_t channel) { return samples_.get() + std::size_t{channel} * frameCapacity_; }
    const float* channelData(std::uint32_t channel) const {
        return samples_.get() + std::size_t{channel} * frameCapacity_;
    }

    PcmBuffer(const AudioFormat& format, std::uint32_t frameCapacity, std::unique_ptr<float[]> samples);

private:
    AudioFormat format_;
    std::uint32_t frameCapacity_;
    std::uint32_t frameLength_ = 0;
    std::unique_ptr<float[]> samples_;
};

/// The one format the engine's graph runs in.
inline constexpr double kEngineSampleRate = 44100.0;
inline constexpr std::uint32_t kEngineChannelCount = 2;

}  // namespace orvane::platform
