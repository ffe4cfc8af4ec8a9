#pragma once
// Where synthesised speech goes: 16-bit mono chunks queued for playback.
// Internal to the espeak-ng backend.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace orvane::platform {

class SpeechAudioSink {
public:
    virtual ~SpeechAudioSink() = default;
    virtual std::string name() const = 0;
    /// Queues samples behind those already queued; never blocks for long.
    virtual void write(const std::int16_t* samples, std::size_t count) = 0;
    /// Drops everything queued; the output falls silent at once.
    virtual void clear() = 0;
    /// Samples queued and not yet played.
    virtual std::size_t queuedSamples() const = 0;
};

/// The default SDL2 playback device at `sampleRate`, mono 16-bit, fed from
/// a queue; nothing when SDL's audio cannot start or no device opens.
std::unique_ptr<SpeechAudioSink> makeSdl2SpeechAudioSink(int sampleRate);

/// Discards every sample: speech to nowhere.
std::unique_ptr<SpeechAudioSink> makeNullSpeechAudioSink();

}  // namespace orvane::platform
