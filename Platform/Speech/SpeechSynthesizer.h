#pragma once
// Speech synthesis: a text read aloud at a rate and in a language, on a
// thread of the synthesiser's own, so the caller never waits for it.
//
// Backends:
//  - espeak-ng, synthesising in short chunks that go to an SDL2 audio queue,
//    or nowhere when the machine has no audio device (speaking then ends as
//    soon as synthesis does, and nothing fails);
//  - null, for machines without espeak-ng's voice data: never speaks.
//
// All three operations are made from one thread (the main thread); the
// synthesiser does its work elsewhere.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Audio/AudioFormat.h"

namespace orvane::platform {

struct SpeechUtterance {
    std::string text;  // UTF-8
    /// 0 slowest, 0.5 normal, 1 fastest; values outside are clamped.
    float rate = 0.5f;
    /// BCP 47 tag ("en-US"); an unknown language speaks with the default voice.
    std::string language = "en-US";

    bool operator==(const SpeechUtterance&) const = default;
};

class SpeechSynthesizer {
public:
    virtual ~SpeechSynthesizer() = default;

    /// Which backend speaks, for people ("espeak-ng, SDL2 audio").
    virtual std::string backendName() const = 0;

    /// True from speak() until the last utterance has been heard (or
    /// dropped by stopSpeaking()).
    virtual bool isSpeaking() const = 0;

    /// Queues the utterance behind any other and returns at once.
    virtual void speak(const SpeechUtterance& utterance) = 0;

    /// Silences the synthesiser at once, mid-word, and drops queued
    /// utterances. isSpeaking() is false when this returns.
    virtual void stopSpeaking() = 0;
};

/// espeak-ng with audio output when both come up; espeak-ng speaking to
/// nowhere when there is no audio device; the null synthesiser when espeak-ng
/// cannot start. Never fails. The engine and the audio device are started
/// when it first speaks or is named, not when it is made.
std::unique_ptr<SpeechSynthesizer> makeSpeechSynthesizer();

/// espeak-ng speaking to the SDL2 audio device, or to nowhere when
/// `withAudioDevice` is false or no device opens. Nothing when espeak-ng
/// cannot start (no voice data).
std::unique_ptr<SpeechSynthesizer> makeEspeakSpeechSynthesizer(bool withAudioDevice = true);

/// Accepts every call and never speaks.
std::unique_ptr<SpeechSynthesizer> makeNullSpeechSynthesizer();

/// espeak-ng's speed in words per minute for a rate on the 0...1 scale:
/// 80 at 0, 175 (espeak's normal) at 0.5, 450 at 1, linear in between on
/// each side. NaN counts as normal.
int espeakWordsPerMinute(float rate);

/// espeak-ng's voice name for a BCP 47 tag ("en-US" → "en-us").
std::string espeakVoiceName(std::string_view language);

/// The whole utterance synthesised at once into a mono float buffer at
/// espeak-ng's sample rate (no audio device involved). Nothing when espeak-ng
/// cannot start or the text produces no sound.
std::shared_ptr<PcmBuffer> renderSpeech(const SpeechUtterance& utterance);

}  // namespace orvane::platform
