/*
 * Checks that cues and haptic signatures keep their order and convert to and from their raw
 * strings, and that a muted engine tells its observers nothing.
 */
#include <gtest/gtest.h>

#include "OrvaneNextKit/Media/Foley/OrvaneSoundFab3Foley.h"

using namespace orvane;

TEST(SoundCueVocabulary, CasesInOrderAndRawValuesRoundTrip) {
    constexpr auto cues = allCases<SoundFab3FoleyCue>();
    // Adding or removing a cue stops the build here, a reminder to update the positions checked
    // below.
    static_assert(cues.size() == 8);
    EXPECT_EQ(position(SoundFab3FoleyCue::uiGlassConfirm), 7u);
    EXPECT_EQ(id(cues[0]), "softCloseLatch");
    for (auto cue : cues) EXPECT_EQ(fromRaw<SoundFab3FoleyCue>(rawValue(cue)), cue);
    EXPECT_EQ(fromRaw<SoundFab3FoleyCue>("rainRoof"), SoundFab3FoleyCue::rainRoof);
    // Lookup is case-sensitive, and an unknown or empty string gives an empty optional rather than
    // a default cue.
    EXPECT_FALSE(fromRaw<SoundFab3FoleyCue>("RainRoof"));
    EXPECT_FALSE(fromRaw<SoundFab3FoleyCue>(""));
    constexpr auto haptics = allCases<OrvaneHapticSignature>();
    EXPECT_EQ(haptics.size(), 6u);
    EXPECT_EQ(rawValue(haptics[5]), "successChime");
}

TEST(SoundEngine, MutedRequestsHaveNoEffect) {
    auto& engine = OrvaneSoundFab3Foley::shared();
    EXPECT_EQ(&engine, &OrvaneSoundFab3Foley::shared());
    int heard = 0;
    auto observer = engine.observeRequests([&](const SoundFab3PlayRequest&) { ++heard; });
    engine.setMuted(true);
    engine.play(SoundFab3FoleyCue::uiGlassConfirm, OrvaneHapticSignature::successChime);
    EXPECT_EQ(heard, 0);
    // The shared engine outlives this test, so leaving it muted would also silence later ones.
    engine.setMuted(false);
    engine.play(SoundFab3FoleyCue::uiGlassConfirm, std::nullopt);
    EXPECT_EQ(heard, 1);
    engine.triggerHaptic(OrvaneHapticSignature::beatPulse);
}
