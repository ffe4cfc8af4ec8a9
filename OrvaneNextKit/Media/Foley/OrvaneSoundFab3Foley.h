#pragma once
// The process's one sound engine. Callers request a cue by name and never
// wait, receive a result or see a failure. Main thread only, except the
// creation of shared().
//
// Every accepted request is reported to the request observers before it is
// played, so tests, the reel sheet and diagnostics can see which cue and
// haptic each action asked for.

#include <functional>
#include <optional>

#include "OrvaneNextKit/Media/Foley/SoundFab3FoleyCue.h"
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
    static OrvaneSoundFab3Foley& shared();

    OrvaneSoundFab3Foley(const OrvaneSoundFab3Foley&) = delete;
    OrvaneSoundFab3Foley& operator=(const OrvaneSoundFab3Foley&) = delete;

    /// Requests one playing of `cue`; the haptic has no effect on the desktop.
    void play(SoundFab3FoleyCue cue, std::optional<OrvaneHapticSignature> haptic);

    bool isMuted() const { return muted_; }
    void setMuted(bool muted) { muted_ = muted; }

    /// No effect on the desktop.
    void triggerHaptic(OrvaneHapticSignature signature);

    using RequestObserver = std::function<void(const SoundFab3PlayRequest&)>;
    /// Observes every accepted (not muted) request until the handle goes.
    [[nodiscard]] platform::Subscription observeRequests(RequestObserver observer);

    /// What turns a request into sound; installed by the playback layer.
    using Playback = std::function<void(SoundFab3FoleyCue)>;
    void setPlayback(Playback playback) { playback_ = std::move(playback); }

private:
    OrvaneSoundFab3Foley() = default;

    bool muted_ = false;
    platform::Published<std::optional<SoundFab3PlayRequest>> lastRequest_;
    Playback playback_;
};

}  // namespace orvane
