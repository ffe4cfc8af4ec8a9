/*
 * Pins down a small network that turns a position into a colour: 8 input features, 24 hidden units
 * and 3 outputs clamped to 0..1. The tests rebuild the seeded weights and the forward pass by hand
 * and demand exact equality, so a change in draw order shows up. Training is checked for its
 * effect on the error and for repeatability, and the static bounce fill for how its colour follows
 * the inputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "OrvaneNextKit/Rendering/OrvaneNeuralRadianceCache.h"

using namespace orvane;

namespace {

// Six probes at height 1.5. Green is 0.3, 0.5 and 0.7 for x of -2, 0 and 2; red and blue stay
// fixed and z has no effect.
std::vector<NeuralRadianceProbe> warmProbes() {
    std::vector<NeuralRadianceProbe> probes;
    for (float x : {-2.0f, 0.0f, 2.0f}) {
        for (float z : {-1.0f, 1.0f}) probes.push_back({{x, 1.5f, z}, {0.8f, 0.5f + 0.1f * x, 0.3f}});
    }
    return probes;
}

// The generator, written out independently: x ← x·a + c (mod 2^64), draw from
// the top 31 bits.
float referenceDraw(std::uint64_t& x) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    // Dividing by 2^31 gives a fraction, which is stretched to -1..1 and scaled by 0.32. From seed
    // 0 the first state is the increment itself, the fraction about 0.078 and the draw about
    // -0.27.
    return (static_cast<float>(x >> 33) / 2147483648.0f * 2.0f - 1.0f) * 0.32f;
}

}  // namespace

TEST(NeuralRadianceCache, ConstructionDrawsWeightsInOrderAndSetsBiases) {
    for (std::uint64_t seed : std::initializer_list<std::uint64_t>{0, 42, 6191129159936ull, std::numeric_limits<std::uint64_t>::max()}) {
        SCOPED_TRACE(seed);
        const OrvaneNeuralRadianceCache cache(seed);
        EXPECT_EQ(cache, OrvaneNeuralRadianceCache(seed));
        // One state runs through both matrices, so w2 continues where w1 stopped.
        std::uint64_t x = seed;
        for (float w : cache.w1()) ASSERT_EQ(w, referenceDraw(x));
        for (float w : cache.w2()) ASSERT_EQ(w, referenceDraw(x));
        for (float b : cache.b1()) EXPECT_EQ(b, 0.04f);
        for (float b : cache.b2()) EXPECT_EQ(b, 0.14f);
        const auto inDrawRange = [](float w) { return w >= -0.32f && w < 0.32f; };
        EXPECT_TRUE(std::all_of(cache.w1().begin(), cache.w1().end(), inDrawRange));
        EXPECT_TRUE(std::all_of(cache.w2().begin(), cache.w2().end(), inDrawRange));
    }
    EXPECT_NE(OrvaneNeuralRadianceCache(1), OrvaneNeuralRadianceCache(2));
}

TEST(NeuralRadianceCache, ForwardPassMatchesAHandComputation) {
    const OrvaneNeuralRadianceCache cache(7);
    const Float3 p{1.5f, -2.0f, 3.25f};
    // For this point a = 0.12, b = -0.24 and c = 0.26. x and z give a sine and a cosine, y just a
    // sine; with the three scaled coordinates that makes 8 features.
    const float a = 0.08f * p.x, b = 0.12f * p.y, c = 0.08f * p.z;
    const float f[8] = {a, b, c, std::sin(2.1f * a), std::cos(2.1f * a), std::sin(2.1f * c), std::cos(2.1f * c),
                        std::sin(2.6f * b)};
    float h[24];
    for (int j = 0; j < 24; ++j) {
        float s = cache.b1()[j];
        // Weights are stored row by row, 8 per hidden unit. The sum starts from the bias and adds
        // in index order, because float addition depends on order and the result is compared
        // exactly.
        for (int k = 0; k < 8; ++k) s += cache.w1()[j * 8 + k] * f[k];
        // Negative sums leak through at a twentieth: -0.2 becomes -0.01.
        h[j] = s > 0 ? s : 0.05f * s;
    }
    const Float3 out = cache.queryRadiance(p);
    for (int k = 0; k < 3; ++k) {
        float o = cache.b2()[k];
        for (int j = 0; j < 24; ++j) o += cache.w2()[k * 24 + j] * h[j];
        EXPECT_EQ(out[k], std::clamp(o, 0.0f, 1.0f));
    }
}

TEST(NeuralRadianceCache, OutputsStayInTheUnitRange) {
    const OrvaneNeuralRadianceCache cache(3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (Float3 p : {Float3{0, 0, 0}, Float3{1e6f, -1e6f, 1e6f}, Float3{-500, 80, 12}, Float3{nan, 0, 0},
                     Float3{inf, inf, inf}}) {
        const Float3 q = cache.queryRadiance(p);
        for (int k = 0; k < 3; ++k) {
            // Comparisons with NaN are false, so these two checks also catch a NaN that gets out.
            EXPECT_GE(q[k], 0.0f);
            EXPECT_LE(q[k], 1.0f);
        }
    }
    // A NaN position makes every output NaN, which reads back as 1.
    EXPECT_EQ(cache.queryRadiance({nan, nan, nan}), (Float3{1, 1, 1}));
}

TEST(NeuralRadianceCache, EmptyOrZeroTrainingLeavesWeightsAlone) {
    OrvaneNeuralRadianceCache cache(11);
    const OrvaneNeuralRadianceCache before = cache;
    // Without probes there is nothing to measure: errors and time are zero and the target is 60
    // Hz.
    EXPECT_EQ(cache.trainOnProbes({}, 50, 0.1f), (NeuralRadianceBenchmark{0, 0, 0, 60}));
    EXPECT_EQ(cache, before);

    const auto zero = cache.trainOnProbes(warmProbes(), 0, 0.1f);
    EXPECT_EQ(cache, before);
    EXPECT_EQ(zero.convergedMSE, zero.initialMSE);
    EXPECT_GT(zero.initialMSE, 0.0f);
    EXPECT_GE(zero.query1024Ms, 0.0);
    EXPECT_TRUE(zero.recommendedTargetHz == 60 || zero.recommendedTargetHz == 120);
}

TEST(NeuralRadianceCache, TrainingLowersTheErrorAndIsRepeatable) {
    OrvaneNeuralRadianceCache a(5), b(5);
    const auto ra = a.trainOnProbes(warmProbes(), 40, 0.045f);
    const auto rb = b.trainOnProbes(warmProbes(), 40, 0.045f);
    EXPECT_LT(ra.convergedMSE, ra.initialMSE * 0.5f);
    EXPECT_EQ(a, b);
    // The errors are compared one by one because the whole record also holds a measured time,
    // which can differ between runs.
    EXPECT_EQ(ra.initialMSE, rb.initialMSE);
    EXPECT_EQ(ra.convergedMSE, rb.convergedMSE);
}

TEST(NeuralRadianceCache, BounceFillIsRepeatableAndFollowsTheInputs) {
    const Float3 emitter{0, 1.8f, -0.5f}, warm{0.95f, 0.8f, 0.56f}, cool{0.42f, 0.65f, 0.9f}, sample{0, 1.4f, 0};
    const Float3 first = OrvaneNeuralRadianceCache::computeSceneBounceFill(emitter, warm, cool, sample);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(OrvaneNeuralRadianceCache::computeSceneBounceFill(emitter, warm, cool, sample), first);
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_GT(first[k], 0.0f);
        EXPECT_LT(first[k], 1.0f);
    }
    const Float3 bluer =
        OrvaneNeuralRadianceCache::computeSceneBounceFill(emitter, {0.1f, 0.1f, 0.9f}, {0.1f, 0.1f, 0.9f}, sample);
    // The gap between blue and red is compared, not blue alone, so a fill that gained equally in
    // both would not pass.
    EXPECT_GT(bluer.z - bluer.x, first.z - first.x);
}
