/*
 * Wires a player, a low-pass and a reverb into an engine, and can push one buffer through that
 * chain offline. The live path builds the chain once and retunes it in place, while the offline
 * path builds a new engine and chain for each call. Both take their cutoff and wet/dry mix from
 * the acoustic space.
 */
#include "OrvaneNextKit/Media/Foley/SoundFabPlaybackChain.h"

#include <cmath>

namespace orvane {

using namespace platform;

SoundFabPlaybackChain buildSoundFabPlaybackChain(AudioEngine& engine, SoundFabAcousticSpace space) {
    SoundFabPlaybackChain chain;
    chain.player = std::make_shared<AudioPlayerNode>();
    chain.eqNode = std::make_shared<AudioEqualizerNode>(1);
    AudioEqualizerBand& band = chain.eqNode->band(0);
    band.setFilterType(AudioEqualizerFilterType::lowPass);
    band.setFrequencyHz(lowPassHz(space));
    band.setBypass(false);

    chain.reverbNode = std::make_shared<AudioReverbNode>();
    chain.reverbNode->loadFactoryPreset(AudioReverbPreset::mediumRoom);
    chain.reverbNode->setWetDryMix(reverbWetDryPercent(space));

    engine.attach(chain.player);
    engine.attach(chain.eqNode);
    engine.attach(chain.reverbNode);
    // Without a format the nodes are returned attached but unconnected, so a non-null player does
    // not prove that a signal path exists.
    if (const auto format = AudioFormat::standard(kEngineSampleRate, kEngineChannelCount)) {
        engine.connect(*chain.player, *chain.eqNode, *format);
        engine.connect(*chain.eqNode, *chain.reverbNode, *format);
        engine.connect(*chain.reverbNode, engine.mainMixerNode(), *format);
    }
    return chain;
}

void tuneSoundFabPlaybackChain(const SoundFabPlaybackChain& chain, SoundFabAcousticSpace space) {
    if (chain.eqNode && chain.eqNode->bandCount() >= 1) chain.eqNode->band(0).setFrequencyHz(lowPassHz(space));
    if (chain.reverbNode) chain.reverbNode->setWetDryMix(reverbWetDryPercent(space));
}

std::shared_ptr<PcmBuffer> renderThroughSoundFabChain(std::shared_ptr<const PcmBuffer> dry, SoundFabAcousticSpace space,
                                                      double tailSeconds) {
    // The tail is bounded before it is converted to a frame count, since converting a NaN,
    // negative or huge double to an unsigned integer is undefined.
    if (!dry || !std::isfinite(tailSeconds) || tailSeconds < 0 || tailSeconds > 60) return nullptr;
    const auto format = AudioFormat::standard(kEngineSampleRate, kEngineChannelCount);
    if (!format || dry->format() != *format) return nullptr;
    auto engine = makeNullAudioEngine();
    const SoundFabPlaybackChain chain = buildSoundFabPlaybackChain(*engine, space);
    if (!engine->start()) return nullptr;
    // At 44.1 kHz, a 9702-frame cue with a one-second tail gives 53802 frames. The length is read
    // here because dry is moved away below.
    const auto frames = dry->frameLength() + static_cast<std::uint32_t>(tailSeconds * kEngineSampleRate);
    auto out = PcmBuffer::make(*format, frames);
    if (!out) return nullptr;
    chain.player->scheduleBuffer(std::move(dry));
    // The buffer must be queued and the player running before the render pulls from the graph.
    chain.player->play();
    engine->renderOffline(*out);
    return out;
}

}  // namespace orvane
