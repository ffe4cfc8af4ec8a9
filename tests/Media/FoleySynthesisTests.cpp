/*
 * Checks the synthesized cue buffers themselves, without playing them. Each test takes a private
 * engine, reads its pools of four variants per cue, and compares lengths, peaks, first frames and
 * channel ratios with values worked out separately. Synthesis has to be deterministic: the noise
 * comes from a seed made of cue position and variant, so changing the order of the cues changes
 * their sound and fails tests here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "OrvaneNextKit/Media/Foley/OrvaneSoundFab3Foley.h"
#include "OrvaneNextKit/Media/Foley/SoundFab3FoleySynthesis.h"

using namespace orvane;
using Cue = SoundFab3FoleyCue;

namespace {

// An engine of the tests' own on the null output, so no test depends on
// what an earlier one did to shared() or on the machine's sound card.
std::unique_ptr<OrvaneSoundFab3Foley> makeFoley() {
    return std::make_unique<OrvaneSoundFab3Foley>(&platform::makeNullAudioEngine);
}

float peakOf(const OrvaneSoundFab3Foley::Pool& pool) {
    float peak = 0;
    for (const auto& buffer : pool) {
        // The left channel is enough for the peak, since the right one is a copy with a gain of at
        // most 1, as the tremolo test checks.
        for (std::uint32_t i = 0; i < buffer->frameLength(); ++i) {
            peak = std::max(peak, std::fabs(buffer->channelData(0)[i]));
        }
    }
    return peak;
}

/// The first noise value of a cue variant, from the seed rule written out
/// independently of the engine.
float firstNoise(Cue cue, int variant) {
    // Unsigned arithmetic wraps modulo 2^32, as the seed rule needs. Variant 1 of the cue at
    // position 7 adds 104729 + 55433 = 160162 to the constant. The constant also keeps variant 0
    // of position 0 from seeding with 0, a value the shifts and xors below would leave at 0.
    std::uint32_t s = static_cast<std::uint32_t>(variant) * 104729u +
                      static_cast<std::uint32_t>(position(cue)) * 7919u + 0x9E3779B9u;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // Maps the low 16 bits to the range from -1 up to, but not including, 1: 0 gives -1, 32768
    // gives 0 and 65535 gives about 0.99997.
    return static_cast<float>(s & 0xFFFF) / 32768.0f - 1.0f;
}

}  // namespace

TEST(FoleySynthesis, FreshBuildReport) {
    auto foley = makeFoley();
    const SoundFab3SynthesisReport report = foley->buildAllPools();
    EXPECT_EQ(report.poolCount, 8);
    EXPECT_EQ(report.buffersPerPool, 4);
    EXPECT_EQ(report.totalBuffers, 32);
    EXPECT_NEAR(report.maxPeakAmplitude, 0.79f, 0.01f);
    EXPECT_FALSE(report.hasNaNOrClip);
    EXPECT_TRUE(report.roundRobinVarianceNonZero);
    // The loudest cue is the thump, and the ±0.95 clamp never engages.
    EXPECT_EQ(peakOf(*foley->pool(Cue::subBassThump)), report.maxPeakAmplitude);
    // The bound is strict because a clamped sample would sit at exactly 0.95.
    for (Cue cue : allCases<Cue>()) EXPECT_LT(peakOf(*foley->pool(cue)), 0.95f) << rawValue(cue);
}

TEST(FoleySynthesis, TwoBuildsAreBitIdenticalAndReplaceThePools) {
    auto foley = makeFoley();
    // Holding shared pointers keeps the first buffers alive through the rebuilds. Otherwise a new
    // buffer could be given a freed address, and the address check below would mean nothing.
    std::vector<std::shared_ptr<const platform::PcmBuffer>> first;
    for (Cue cue : allCases<Cue>()) first.insert(first.end(), foley->pool(cue)->begin(), foley->pool(cue)->end());
    const auto report = foley->buildAllPools();
    // This builds the pools once more, so the loop below compares the original buffers with those
    // of the latest build.
    EXPECT_EQ(report, foley->buildAllPools());

    std::size_t i = 0;
    for (Cue cue : allCases<Cue>()) {
        for (const auto& buffer : *foley->pool(cue)) {
            // The index relies on visiting cues and variants in the same order as when the buffers
            // were collected.
            const auto& before = first[i++];
            EXPECT_NE(buffer.get(), before.get()) << rawValue(cue);
            ASSERT_EQ(buffer->frameLength(), before->frameLength());
            for (std::uint32_t c = 0; c < 2; ++c) {
                EXPECT_EQ(std::memcmp(buffer->channelData(c), before->channelData(c), buffer->frameLength() * 4), 0)
                    << rawValue(cue) << " channel " << c;
            }
        }
    }
}

TEST(FoleySynthesis, FrameCountsAndFormatPerCue) {
    struct Row {
        Cue cue;
        std::uint32_t frames;
    };
    // At 44100 Hz, 9702 frames last 0.22 s and 15876 frames last 0.36 s.
    const Row rows[] = {
        {Cue::softCloseLatch, 9702}, {Cue::hydraulicDoor, 15876},    {Cue::timberStep, 9702},
        {Cue::rainRoof, 15876},      {Cue::steelHawserCreak, 9702},  {Cue::watchEscapement, 9702},
        {Cue::subBassThump, 15876},  {Cue::uiGlassConfirm, 9702},
    };
    auto foley = makeFoley();
    for (const Row& row : rows) {
        EXPECT_EQ(cueFrameCount(row.cue), row.frames) << rawValue(row.cue);
        const auto* pool = foley->pool(row.cue);
        ASSERT_TRUE(pool);
        ASSERT_EQ(pool->size(), 4u);
        for (const auto& buffer : *pool) {
            EXPECT_EQ(buffer->frameLength(), row.frames) << rawValue(row.cue);
            // Capacity equal to length means that the buffer has no unused frames at its end.
            EXPECT_EQ(buffer->frameCapacity(), row.frames) << rawValue(row.cue);
            EXPECT_EQ(buffer->format(), *platform::AudioFormat::standard(44100, 2));
        }
    }
}

TEST(FoleySynthesis, FrameZeroIsSilentExactlyWhereEveryTermHasASineOfZero) {
    struct Row {
        Cue cue;
        bool silent;
    };
    const Row rows[] = {
        {Cue::hydraulicDoor, true},     {Cue::watchEscapement, true},   {Cue::subBassThump, true},
        {Cue::uiGlassConfirm, true},    {Cue::softCloseLatch, false},   {Cue::timberStep, false},
        {Cue::rainRoof, false},         {Cue::steelHawserCreak, false},
    };
    auto foley = makeFoley();
    for (const Row& row : rows) {
        for (const auto& buffer : *foley->pool(row.cue)) {
            for (std::uint32_t c = 0; c < 2; ++c) {
                const float first = buffer->channelData(c)[0];
                if (row.silent) {
                    EXPECT_EQ(first, 0.0f) << rawValue(row.cue);
                } else {
                    // These cues contain noise, which is already present at frame 0. It could be
                    // zero there only if the low 16 bits of the first noise state were exactly
                    // 32768.
                    EXPECT_NE(first, 0.0f) << rawValue(row.cue);
                }
            }
        }
    }
}

TEST(FoleySynthesis, NoiseIsSeededByCuePositionAndVariant) {
    // At t = 0 every sine is 0 and every envelope 1, so frame 0 of the noisy
    // cues is the first noise value times the cue's noise gain.
    struct Row {
        Cue cue;
        float noiseGain;
    };
    // Each gain is the product of the factors applied to the cue's noise; for the latch, 0.85 ×
    // 0.12 = 0.102, so its first sample lies between -0.102 and 0.102.
    const Row rows[] = {
        {Cue::softCloseLatch, 0.85f * 0.12f},
        {Cue::timberStep, 0.85f * 0.22f},
        {Cue::rainRoof, 0.8f * 0.45f * 0.35f},
        {Cue::steelHawserCreak, 0.85f * 0.14f},
    };
    auto foley = makeFoley();
    for (const Row& row : rows) {
        const auto& pool = *foley->pool(row.cue);
        for (int v = 0; v < 4; ++v) {
            // The small tolerance allows for rounding, as the engine may multiply the same factors
            // in another order.
            EXPECT_NEAR(pool[static_cast<std::size_t>(v)]->channelData(0)[0], row.noiseGain * firstNoise(row.cue, v),
                        1e-6f)
                << rawValue(row.cue) << " variant " << v;
        }
    }
}

TEST(FoleySynthesis, RightChannelCarriesASlowTremoloOfTheLeft) {
    auto foley = makeFoley();
    for (Cue cue : allCases<Cue>()) {
        const auto& pool = *foley->pool(cue);
        for (std::size_t v = 0; v < pool.size(); ++v) {
            const float* left = pool[v]->channelData(0);
            const float* right = pool[v]->channelData(1);
            // Both start outside the expected range of 0.88 to 1, so the first measured ratio
            // replaces them. If no sample were loud enough to measure, the spread would be -2 and
            // the last check would fail.
            float lowest = 2, highest = 0;
            for (std::uint32_t i = 0; i < pool[v]->frameLength(); ++i) {
                // Near silence the division would magnify rounding errors, so such samples are
                // left out.
                if (std::fabs(left[i]) < 1e-3f) continue;
                const float ratio = right[i] / left[i];
                lowest = std::min(lowest, ratio);
                highest = std::max(highest, ratio);
            }
            // 0.94 ± 0.06, never louder than the left.
            EXPECT_GE(lowest, 0.88f - 1e-5f) << rawValue(cue) << " variant " << v;
            EXPECT_LE(highest, 1.0f + 1e-5f) << rawValue(cue) << " variant " << v;
            // The full swing is 0.12; asking for a small part of it is enough to reject a right
            // channel that is only the left at a constant gain.
            EXPECT_GT(highest - lowest, 0.005f) << rawValue(cue) << " variant " << v;
        }
    }
}
