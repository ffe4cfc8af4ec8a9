/*
 * Exercises the playback side of the foley engine: which buffer variant each request queues, when
 * the audio chain is built, and how the acoustic space tunes its filter and reverb. Most tests
 * play cues on a private engine and then inspect the player's queue, the round-robin cursors or
 * the chain's nodes. Nothing drains that queue unless a test renders the engine offline, so it
 * serves as a record of what was played. The last test uses the shared engine and whatever output
 * the machine offers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "OrvaneNextKit/Media/Foley/OrvaneSoundFab3Foley.h"
#include "OrvaneNextKit/Media/Foley/SoundFabPlaybackChain.h"

using namespace orvane;
using Cue = SoundFab3FoleyCue;
using Space = SoundFabAcousticSpace;

namespace {

// Each test gets an engine of its own on the null output: nothing pulls its
// player, so everything played stays queued where the test can read it.
class FoleyPlayback : public ::testing::Test {
protected:
    std::unique_ptr<OrvaneSoundFab3Foley> foley =
        std::make_unique<OrvaneSoundFab3Foley>(&platform::makeNullAudioEngine);

    /// Variant indices of `cue` in the order the player queued them.
    std::vector<int> queuedVariants(Cue cue) const {
        std::vector<int> out;
        const auto& pool = *foley->pool(cue);
        // Buffers are matched by address against the cue's own pool. Those queued for other cues
        // match nothing and drop out, so interleaved plays still give a clean sequence per cue.
        for (const platform::PcmBuffer* buffer : foley->player()->queuedBuffers()) {
            for (std::size_t v = 0; v < pool.size(); ++v) {
                if (pool[v].get() == buffer) out.push_back(static_cast<int>(v));
            }
        }
        return out;
    }
};

}  // namespace

TEST_F(FoleyPlayback, SuccessivePlaysRotateThroughTheVariantsPerCue) {
    for (int i = 0; i < 5; ++i) {
        foley->play(Cue::hydraulicDoor, OrvaneHapticSignature::heavyLatch);
        foley->play(Cue::uiGlassConfirm, std::nullopt);
        // The rain cue plays only at i = 0, 2 and 4, so its three variants show that each cue
        // counts its own plays.
        if (i % 2 == 0) foley->play(Cue::rainRoof, OrvaneHapticSignature::windGust);
    }
    EXPECT_EQ(queuedVariants(Cue::hydraulicDoor), (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(queuedVariants(Cue::uiGlassConfirm), (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(queuedVariants(Cue::rainRoof), (std::vector<int>{0, 1, 2}));
    // The cursor is one past the variant last played: the fifth play wrapped round to variant 0
    // and left it at 1. A cue that was never played stays at 0.
    EXPECT_EQ(foley->roundRobinCursor(Cue::hydraulicDoor), 1);
    EXPECT_EQ(foley->roundRobinCursor(Cue::timberStep), 0);
}

TEST_F(FoleyPlayback, MutedPlaysBuildNoChainAndMoveNoCursor) {
    int heard = 0;
    auto observer = foley->observeRequests([&](const SoundFab3PlayRequest&) { ++heard; });
    foley->setMuted(true);
    foley->play(Cue::subBassThump, OrvaneHapticSignature::rumbleImpact);
    foley->play(Cue::subBassThump, std::nullopt);
    // A null engine and player show that muting is checked before any audio object is created.
    EXPECT_EQ(foley->engine(), nullptr);
    EXPECT_EQ(foley->player(), nullptr);
    EXPECT_EQ(foley->roundRobinCursor(Cue::subBassThump), 0);
    EXPECT_EQ(heard, 0);

    foley->setMuted(false);
    foley->play(Cue::subBassThump, std::nullopt);
    ASSERT_NE(foley->player(), nullptr);
    // Starting at variant 0 confirms that the two muted requests used up no variants.
    EXPECT_EQ(queuedVariants(Cue::subBassThump), (std::vector<int>{0}));
    EXPECT_EQ(heard, 1);
}

TEST_F(FoleyPlayback, FirstPlayBuildsTheChainForStudioIndoor) {
    EXPECT_EQ(foley->acousticSpace(), Space::studioIndoor);
    // Reading the acoustic space must not build anything; the chain appears with the first audible
    // play.
    EXPECT_EQ(foley->engine(), nullptr);
    foley->play(Cue::timberStep, std::nullopt);

    ASSERT_NE(foley->engine(), nullptr);
    EXPECT_TRUE(foley->engine()->isRunning());
    ASSERT_EQ(foley->eqNode()->bandCount(), 1u);
    const auto& band = foley->eqNode()->band(0);
    EXPECT_EQ(band.filterType(), platform::AudioEqualizerFilterType::lowPass);
    // Exact float comparison is fine here, since 6800 and 24 are whole numbers a float holds
    // exactly.
    EXPECT_EQ(band.frequencyHz(), 6800.0f);
    EXPECT_FALSE(band.bypass());
    EXPECT_EQ(foley->reverbNode()->factoryPreset(), platform::AudioReverbPreset::mediumRoom);
    EXPECT_EQ(foley->reverbNode()->wetDryMix(), 24.0f);
    EXPECT_TRUE(foley->player()->isPlaying());

    // Later plays reuse the same chain.
    const auto* engine = foley->engine();
    foley->play(Cue::timberStep, std::nullopt);
    EXPECT_EQ(foley->engine(), engine);
}

TEST_F(FoleyPlayback, SpaceChosenBeforeTheFirstPlayShapesTheChain) {
    foley->setAcousticSpace(Space::muffledInterior);
    // Choosing a space early is only remembered. The play below builds the chain with those
    // settings instead of the studio defaults.
    EXPECT_EQ(foley->engine(), nullptr);
    foley->play(Cue::softCloseLatch, OrvaneHapticSignature::softClick);
    EXPECT_EQ(foley->eqNode()->band(0).frequencyHz(), 800.0f);
    EXPECT_EQ(foley->reverbNode()->wetDryMix(), 34.0f);
}

TEST_F(FoleyPlayback, EverySpaceRetunesTheRunningChain) {
    struct Row {
        Space space;
        const char* raw;
        float lowPassHz;
        float wetDryPercent;
    };
    // The first row differs from the default studio space, and each later row differs from the one
    // before, so every step has to change the settings to pass.
    const Row rows[] = {
        {Space::outdoorOpen, "outdoorOpen", 15575, 8},
        {Space::studioIndoor, "studioIndoor", 6800, 24},
        {Space::muffledInterior, "muffledInterior", 800, 34},
        {Space::concertArena, "concertArena", 12000, 48},
    };
    // A new acoustic space fails here until it gets a row of its own.
    ASSERT_EQ(allCases<Space>().size(), std::size(rows));
    // One play first, so that the loop retunes a chain that already exists rather than one built
    // afterwards.
    foley->play(Cue::watchEscapement, std::nullopt);
    for (const Row& row : rows) {
        EXPECT_EQ(rawValue(row.space), row.raw);
        EXPECT_EQ(fromRaw<Space>(row.raw), row.space);
        foley->setAcousticSpace(row.space);
        EXPECT_EQ(foley->acousticSpace(), row.space) << row.raw;
        EXPECT_EQ(foley->eqNode()->band(0).frequencyHz(), row.lowPassHz) << row.raw;
        EXPECT_EQ(foley->reverbNode()->wetDryMix(), row.wetDryPercent) << row.raw;
    }
}

TEST_F(FoleyPlayback, HapticArgumentChangesNothing) {
    OrvaneSoundFab3Foley plain(&platform::makeNullAudioEngine);
    for (auto haptic : allCases<OrvaneHapticSignature>()) {
        // Both engines get one play per signature, so the haptic argument and the extra trigger
        // are the only differences between them.
        foley->play(Cue::steelHawserCreak, haptic);
        plain.play(Cue::steelHawserCreak, std::nullopt);
        foley->triggerHaptic(haptic);
    }
    EXPECT_EQ(foley->roundRobinCursor(Cue::steelHawserCreak), plain.roundRobinCursor(Cue::steelHawserCreak));
    ASSERT_EQ(foley->player()->queuedBufferCount(), plain.player()->queuedBufferCount());
    const auto mine = foley->player()->queuedBuffers();
    const auto theirs = plain.player()->queuedBuffers();
    for (std::size_t i = 0; i < mine.size(); ++i) {
        // Each engine owns separate pools, so addresses cannot match and the samples are compared
        // instead, at 4 bytes per float.
        EXPECT_EQ(std::memcmp(mine[i]->channelData(0), theirs[i]->channelData(0), mine[i]->frameLength() * 4), 0);
    }
}

TEST_F(FoleyPlayback, PlayedCueSoundsAsTheOfflineRenderOfTheSameChain) {
    foley->setAcousticSpace(Space::concertArena);
    foley->play(Cue::uiGlassConfirm, OrvaneHapticSignature::successChime);
    // The first play of a cue takes variant 0, so this is the buffer now queued on the live
    // engine.
    const auto& dry = (*foley->pool(Cue::uiGlassConfirm))[0];

    auto offline = renderThroughSoundFabChain(dry, Space::concertArena, 0.5);
    ASSERT_TRUE(offline);
    // Sized from the offline result so that both renders cover the same frames, including whatever
    // follows the end of the dry cue.
    auto live = platform::PcmBuffer::make(dry->format(), offline->frameLength());
    // Rendering pulls the queued buffer through the live chain, which the null output does not do
    // by itself; this is why the queue is empty at the end.
    ASSERT_TRUE(foley->engine()->renderOffline(*live));

    double energy = 0;
    for (std::uint32_t c = 0; c < 2; ++c) {
        for (std::uint32_t i = 0; i < live->frameLength(); ++i) {
            // Samples must match exactly, so any difference in filter, reverb or gain shows. The
            // assertion stops at the first mismatch instead of reporting thousands.
            ASSERT_EQ(live->channelData(c)[i], offline->channelData(c)[i]) << "channel " << c << " frame " << i;
            energy += double{live->channelData(c)[i]} * live->channelData(c)[i];
        }
    }
    // Two silent renders would also be equal; the energy bound rules that out.
    EXPECT_GT(energy, 1.0);
    // The chain differs from the dry cue: filtered and reverberated.
    EXPECT_NE(std::memcmp(live->channelData(0), dry->channelData(0), dry->frameLength() * 4), 0);
    EXPECT_EQ(foley->player()->queuedBufferCount(), 0u);
}

TEST_F(FoleyPlayback, AFullQueueDropsRequestsQuietlyAndKeepsRotating) {
    // Six more plays than the queue can hold, so the last six find it full.
    const int plays = static_cast<int>(platform::AudioPlayerNode::kQueueCapacity) + 6;
    for (int i = 0; i < plays; ++i) foley->play(Cue::rainRoof, std::nullopt);
    EXPECT_EQ(foley->player()->queuedBufferCount(), platform::AudioPlayerNode::kQueueCapacity);
    // Dropped requests still advance the cursor. With a capacity of 64, for example, 70 plays
    // would leave 70 % 4 = 2. A multiple of four leaves 4 rather than 0, because the cursor wraps
    // on the next play.
    EXPECT_EQ(foley->roundRobinCursor(Cue::rainRoof), plays % 4 == 0 ? 4 : plays % 4);
}

TEST(SharedFoley, PlaysWithWhateverOutputTheMachineHas) {
    // Tests run without a sound card (or on SDL's dummy driver); the shared
    // engine must still build its chain and accept requests.
    auto& foley = OrvaneSoundFab3Foley::shared();
    // Other tests may already have used the shared engine, so only the chain and the playing state
    // are checked, not cursors or queue contents.
    foley.play(Cue::uiGlassConfirm, OrvaneHapticSignature::softClick);
    ASSERT_NE(foley.engine(), nullptr);
    ASSERT_NE(foley.player(), nullptr);
    EXPECT_TRUE(foley.player()->isPlaying());
}
