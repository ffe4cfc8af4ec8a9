#pragma once
// The foley engine's effects chain: buffer player → one-band low-pass →
// medium-room reverb → the engine's mixer, tuned by an acoustic space. Built
// the same way for the live engine and for offline rendering, so what the
// `orvane sound render` verb writes is what the app plays.

#include <memory>

#include "OrvaneNextKit/Media/Foley/SoundFabAcousticSpace.h"
#include "Platform/Audio/AudioEngine.h"
#include "Platform/Audio/AudioEqualizerNode.h"
#include "Platform/Audio/AudioPlayerNode.h"
#include "Platform/Audio/AudioReverbNode.h"

namespace orvane {

struct SoundFabPlaybackChain {
    std::shared_ptr<platform::AudioPlayerNode> player;
    std::shared_ptr<platform::AudioEqualizerNode> eqNode;
    std::shared_ptr<platform::AudioReverbNode> reverbNode;
};

/// Creates the three nodes, tunes them to `space`, attaches them to the
/// stopped `engine` and connects them to its main mixer. Does not start it.
SoundFabPlaybackChain buildSoundFabPlaybackChain(platform::AudioEngine& engine, SoundFabAcousticSpace space);

/// Retunes an existing chain (any of its nodes may be missing).
void tuneSoundFabPlaybackChain(const SoundFabPlaybackChain& chain, SoundFabAcousticSpace space);

/// Offline: plays `dry` through a fresh chain tuned to `space` and returns
/// the output, `tailSeconds` longer than the input so the reverb can ring
/// out. Empty when `dry` is not stereo at 44.1 kHz or storage fails.
std::shared_ptr<platform::PcmBuffer> renderThroughSoundFabChain(std::shared_ptr<const platform::PcmBuffer> dry,
                                                                SoundFabAcousticSpace space, double tailSeconds);

}  // namespace orvane
