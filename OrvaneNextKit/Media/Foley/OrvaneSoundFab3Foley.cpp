#include "OrvaneNextKit/Media/Foley/OrvaneSoundFab3Foley.h"

namespace orvane {

OrvaneSoundFab3Foley& OrvaneSoundFab3Foley::shared() {
    // Function-local statics are created once, thread-safely.
    static OrvaneSoundFab3Foley engine;
    return engine;
}

void OrvaneSoundFab3Foley::play(SoundFab3FoleyCue cue, std::optional<OrvaneHapticSignature> haptic) {
    if (muted_) return;
    lastRequest_.set(SoundFab3PlayRequest{cue, haptic});
    if (playback_) playback_(cue);
}

void OrvaneSoundFab3Foley::triggerHaptic(OrvaneHapticSignature) {}

platform::Subscription OrvaneSoundFab3Foley::observeRequests(RequestObserver observer) {
    return lastRequest_.subscribe([observer = std::move(observer)](const std::optional<SoundFab3PlayRequest>& r) {
        if (r) observer(*r);
    });
}

}  // namespace orvane
