#pragma once
// The process's one sound engine. It synthesises every foley cue up front
// (four detuned variants each), hands the variants of a cue out in
// round-robin order and plays them through a low-pass and room-reverb chain
// tuned by an acoustic space. Callers request a cue by name and never wait,
// receive a result or see a failure. Main thread only, except the creation
// of shared(); the audio thread only reads finished buffers.
//
// Every accepted request is reported to the request observers before it is
// played, so tests, the reel sheet and diagnostics can see which cue and
// haptic each action asked for.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "OrvaneNextKit/Media/Foley/SoundFab3FoleyCue.h"
#include "OrvaneNextKit/Media/Foley/SoundFab3SynthesisReport.h"
#include "OrvaneNextKit/Media/Foley/SoundFabAcousticSpace.h"
#include "OrvaneNextKit/Media/Foley/SoundFabPlaybackChain.h"
#include "Platform/Audio/AudioEngine.h"
#include "Platform/Core/Published.h"

namespace orvane {

/// One accepted play request.
struct SoundFab3PlayRequest {
    SoundFab3FoleyCue cue;
    std::optional<OrvaneHapticSignature> haptic;
    bool operator==(const SoundFab3PlayRequest&) const = default;
};

class OrvaneSoundFab3Foley {
public:
    /// The process's engine; plays through the audio device when there is
    /// one and silently otherwise.
    static OrvaneSoundFab3Foley& shared();

    using AudioEngineFactory = std::function<std::unique_ptr<platform::AudioEngine>()>;
    /// A separate engine whose chain, once the first play needs it, runs on
    /// what `makeEngine` returns (for instance the null output, which tools
    /// and checks render by hand). Synthesises its pools at once.
    explicit OrvaneSoundFab3Foley(AudioEngineFactory makeEngine);
    ~OrvaneSoundFab3Foley();

    OrvaneSoundFab3Foley(const OrvaneSoundFab3Foley&) = delete;
    OrvaneSoundFab3Foley& operator=(const OrvaneSoundFab3Foley&) = delete;

    static constexpr double sampleRate = 44100.0;

    /// Plays the cue's next variant; the haptic has no effect on the desktop.
    /// Allocates nothing once the chain exists.
    void play(SoundFab3FoleyCue cue, std::optional<OrvaneHapticSignature> haptic);

    bool isMuted() const { return muted_; }
    void setMuted(bool muted) { muted_ = muted; }

    SoundFabAcousticSpace acousticSpace() const { return acousticSpace_; }
    /// Stores the space and retunes the chain if it exists; otherwise the
    /// chain picks it up when it is built.
    void setAcousticSpace(SoundFabAcousticSpace space);

    /// Synthesises every pool again, replacing each cue's pool; cursors stay.
    SoundFab3SynthesisReport buildAllPools();

    /// No effect on the desktop.
    void triggerHaptic(OrvaneHapticSignature signature);

    using RequestObserver = std::function<void(const SoundFab3PlayRequest&)>;
    /// Observes every accepted (not muted) request until the handle goes.
    [[nodiscard]] platform::Subscription observeRequests(RequestObserver observer);

    // -- Inspection, for tools and checks ----------------------------------
    using Pool = std::vector<std::shared_ptr<const platform::PcmBuffer>>;
    /// The cue's variants, or nothing before (or without) synthesis.
    const Pool* pool(SoundFab3FoleyCue cue) const;
    /// The next variant index to play (before reduction by the pool size).
    std::int64_t roundRobinCursor(SoundFab3FoleyCue cue) const { return roundRobinCursor_[position(cue)]; }
    /// The playback chain; all empty until the first play that needs it.
    platform::AudioEngine* engine() const { return engine_.get(); }
    platform::AudioPlayerNode* player() const { return chain_.player.get(); }
    platform::AudioEqualizerNode* eqNode() const { return chain_.eqNode.get(); }
    platform::AudioReverbNode* reverbNode() const { return chain_.reverbNode.get(); }

private:
    OrvaneSoundFab3Foley();
    void ensureAudioEngineStarted();

    static constexpr std::size_t kCueCount = caseCount<SoundFab3FoleyCue>();

    bool muted_ = false;
    SoundFabAcousticSpace acousticSpace_ = SoundFabAcousticSpace::studioIndoor;
    AudioEngineFactory makeEngine_;
    std::array<std::optional<Pool>, kCueCount> pools_;
    // A missing entry reads as 0; a fixed array keeps play() free of
    // allocation on a cue's first use.
    std::array<std::int64_t, kCueCount> roundRobinCursor_{};
    platform::Published<std::optional<SoundFab3PlayRequest>> lastRequest_;
    SoundFabPlaybackChain chain_;
    // Declared last so it stops pulling the graph before anything it reads goes.
    std::unique_ptr<platform::AudioEngine> engine_;
};

}  // namespace orvane
