/*
 * Builds four variants of every cue at construction, then serves play requests from those finished
 * buffers. A request passes the mute check, is published to observers, and only then looks up its
 * pool, so a cue without buffers is still reported. The audio engine and effects chain are created
 * on the first request that has something to play. From then on a play only advances the cue's
 * cursor and queues a buffer.
 */
#include "OrvaneNextKit/Media/Foley/OrvaneSoundFab3Foley.h"

#include <algorithm>
#include <cmath>

#include "OrvaneNextKit/Media/Foley/SoundFab3FoleySynthesis.h"

namespace orvane {

// ---------------------------------------------------------------------------
// [SECTION] Lifecycle

OrvaneSoundFab3Foley& OrvaneSoundFab3Foley::shared() {
    // Function-local statics are created once, thread-safely.
    static OrvaneSoundFab3Foley engine;
    return engine;
}

OrvaneSoundFab3Foley::OrvaneSoundFab3Foley() : OrvaneSoundFab3Foley(&platform::makeAudioEngine) {}

OrvaneSoundFab3Foley::OrvaneSoundFab3Foley(AudioEngineFactory makeEngine) : makeEngine_(std::move(makeEngine)) {
    (void)buildAllPools();
}

OrvaneSoundFab3Foley::~OrvaneSoundFab3Foley() {
    // Nothing was ever started if no play reached the engine, so it can be null here.
    if (engine_) engine_->stop();
}

// ---------------------------------------------------------------------------
// [SECTION] Synthesis

SoundFab3SynthesisReport OrvaneSoundFab3Foley::buildAllPools() {
    // Returns before any pool is touched: an unavailable format yields an all-zero report and
    // leaves earlier pools in place.
    if (!platform::AudioFormat::standard(sampleRate, 2)) return {};

    float peak = 0;
    bool varianceNonZero = true;
    bool nonFinite = false;
    for (SoundFab3FoleyCue cue : allCases<SoundFab3FoleyCue>()) {
        Pool buffers;
        std::vector<float> energies;
        for (int v = 0; v < kFoleyVariantsPerCue; ++v) {
            FoleyVariantStats stats;
            auto buffer = makeVariantBuffer(cue, v, &stats);
            if (!buffer) continue;  // left out; the other variants still rotate
            buffers.push_back(std::move(buffer));
            energies.push_back(stats.energy);
            peak = std::max(peak, stats.peak);
            nonFinite = nonFinite || stats.nonFinite;
        }
        // Compares the first two variants that were actually made, which are not variants 0 and 1
        // if one of those failed. A cue with fewer than two buffers leaves the flag alone.
        if (energies.size() >= 2 && std::fabs(energies[0] - energies[1]) < 1e-6f) varianceNonZero = false;
        // Stored even when every variant failed, so a pool can exist and be empty. It then still
        // counts towards poolCount, and play() has to test for both cases.
        pools_[position(cue)] = std::move(buffers);
    }

    SoundFab3SynthesisReport report;
    for (const auto& pool : pools_) {
        if (!pool) continue;
        ++report.poolCount;
        report.totalBuffers += static_cast<std::int64_t>(pool->size());
    }
    report.buffersPerPool = kFoleyVariantsPerCue;
    report.maxPeakAmplitude = peak;
    report.hasNaNOrClip = peak > 0.98f || nonFinite;
    report.roundRobinVarianceNonZero = varianceNonZero;
    return report;
}

const OrvaneSoundFab3Foley::Pool* OrvaneSoundFab3Foley::pool(SoundFab3FoleyCue cue) const {
    const auto& entry = pools_[position(cue)];
    return entry ? &*entry : nullptr;
}

// ---------------------------------------------------------------------------
// [SECTION] Playback

void OrvaneSoundFab3Foley::ensureAudioEngineStarted() {
    if (engine_) return;
    auto engine = makeEngine_ ? makeEngine_() : nullptr;
    if (!engine) engine = platform::makeNullAudioEngine();
    // The chain is wired while the engine is still stopped. engine_ is assigned last because it is
    // the flag that marks this setup as done.
    chain_ = buildSoundFabPlaybackChain(*engine, acousticSpace_);
    (void)engine->start();  // a machine that cannot play simply stays silent
    engine_ = std::move(engine);
}

void OrvaneSoundFab3Foley::play(SoundFab3FoleyCue cue, std::optional<OrvaneHapticSignature> haptic) {
    if (muted_) return;
    lastRequest_.set(SoundFab3PlayRequest{cue, haptic});
    const auto& pool = pools_[position(cue)];
    if (!pool || pool->empty()) return;
    ensureAudioEngineStarted();

    std::int64_t& cursor = roundRobinCursor_[position(cue)];
    const auto size = static_cast<std::int64_t>(pool->size());
    // The cursor is reduced on use, so it stays valid if a rebuild changes the pool size. With
    // four buffers, cursor 3 plays index 3 and becomes 4, and the next call plays 4 % 4 = 0. The
    // remainder takes the sign of the cursor, hence the correction below.
    std::int64_t k = cursor % size;
    if (k < 0) k += size;
    cursor = k + 1;

    if (!chain_.player) return;
    // Refused only when the queue is full; that request then goes unheard.
    (void)chain_.player->scheduleBuffer((*pool)[static_cast<std::size_t>(k)]);
    if (!chain_.player->isPlaying()) chain_.player->play();
}

void OrvaneSoundFab3Foley::setAcousticSpace(SoundFabAcousticSpace space) {
    acousticSpace_ = space;
    // Harmless before the first play, since the tuning skips nodes that do not exist yet.
    tuneSoundFabPlaybackChain(chain_, space);
}

void OrvaneSoundFab3Foley::triggerHaptic(OrvaneHapticSignature) {}

platform::Subscription OrvaneSoundFab3Foley::observeRequests(RequestObserver observer) {
    return lastRequest_.subscribe([observer = std::move(observer)](const std::optional<SoundFab3PlayRequest>& r) {
        // The published value starts out empty, and an empty value is not a request.
        if (r) observer(*r);
    });
}

}  // namespace orvane
