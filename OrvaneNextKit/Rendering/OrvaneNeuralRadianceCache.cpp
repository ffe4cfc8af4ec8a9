/*
 * Fits a small network to a handful of colour samples, then answers colour queries for any
 * position. Queries and training share one path: features() expands the position and forward()
 * turns it into raw outputs, which queryRadiance() clamps and trainStep() compares with the target
 * to correct the weights. The first-layer weights live in two arrays, w1_ and w1ByFeature_, which
 * the constructor and trainStep() keep equal; forward() reads only the second.
 * computeSceneBounceFill() runs the whole cycle on a local instance.
 */
#include "OrvaneNextKit/Rendering/OrvaneNeuralRadianceCache.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace orvane {

namespace {

// Linear congruential generator (Knuth's MMIX constants); the top 31 bits
// give a draw in [−1, 1), scaled to ±0.32.
class WeightGenerator {
public:
    explicit WeightGenerator(std::uint64_t seed) : state_(seed) {}
    float next() {
        // Unsigned overflow wraps modulo 2^64, which is the modulus this generator needs.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        const float unit = static_cast<float>(state_ >> 33) * 4.656612873077393e-10f;  // 2^-31
        return (unit * 2.0f - 1.0f) * 0.32f;
    }

private:
    std::uint64_t state_;
};

float clampOutput(float o) {
    // NaN needs its own test: it fails the comparisons inside max and min and would pass through
    // both. Infinities clamp to 0 or 1.
    if (std::isnan(o)) return 1.0f;
    return std::min(std::max(o, 0.0f), 1.0f);
}

std::int64_t recommendedTargetHz() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 60;
    const auto bytes = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
    // The threshold is 12 GiB of physical memory. Query timing plays no part, and a failed sysconf
    // call has already fallen back to 60.
    return bytes >= 3ull * (1ull << 32) ? 120 : 60;
}

}  // namespace

OrvaneNeuralRadianceCache::OrvaneNeuralRadianceCache(std::uint64_t seed) {
    WeightGenerator draw(seed);
    // The draw order is part of the result: all of w1_ first, then w2_. Swapping the loops changes
    // every network built from a given seed.
    for (float& w : w1_) w = draw.next();
    for (int j = 0; j < hidDim; ++j) {
        // For example, unit 2 and feature 3 are at w1_[19] and at w1ByFeature_[74].
        for (int k = 0; k < inDim; ++k) w1ByFeature_[k * hidDim + j] = w1_[j * inDim + k];
    }
    b1_.fill(0.04f);
    for (float& w : w2_) w = draw.next();
    b2_.fill(0.14f);
}

// --- forward pass ----------------------------------------------------------------

OrvaneNeuralRadianceCache::Features OrvaneNeuralRadianceCache::features(Float3 p) {
    // The scaled coordinates enter both directly and through sines and cosines, so the network
    // sees a trend as well as a wave. Along x the wave advances 2.1 × 0.08 = 0.168 radians per
    // unit and repeats about every 37 units.
    const float a = 0.08f * p.x;
    const float b = 0.12f * p.y;
    const float c = 0.08f * p.z;
    return {a, b, c, std::sin(2.1f * a), std::cos(2.1f * a), std::sin(2.1f * c), std::cos(2.1f * c),
            std::sin(2.6f * b)};
}

OrvaneNeuralRadianceCache::Output OrvaneNeuralRadianceCache::forward(const Features& f, Hidden& hidden) const {
    // Four hidden units per vector register; within a lane the features are
    // still summed in order, so results match a plain scalar loop bit for bit.
    using Lanes = float __attribute__((vector_size(16)));
    // Steps of four cover all units only because hidDim is a multiple of 4. The memcpy loads and
    // stores put no alignment demand on the arrays.
    for (int j = 0; j < hidDim; j += 4) {
        Lanes acc;
        std::memcpy(&acc, &b1_[static_cast<std::size_t>(j)], sizeof acc);
        for (int k = 0; k < inDim; ++k) {
            Lanes w;
            std::memcpy(&w, &w1ByFeature_[static_cast<std::size_t>(k * hidDim + j)], sizeof w);
            acc += w * f[k];
        }
        // A lane-wise select: the sign of a hidden sum is a coin toss, so a
        // branch per unit would mispredict half the time.
        const Lanes activated = acc > 0.0f ? acc : acc * 0.05f;
        std::memcpy(&hidden[static_cast<std::size_t>(j)], &activated, sizeof activated);
    }
    // The three output sums advance together: each is a chain of 24
    // dependent additions in fixed order, and interleaving them lets the
    // chains overlap instead of running one after another.
    Output o = b2_;
    for (int j = 0; j < hidDim; ++j) {
        const float hj = hidden[j];
        o[0] += w2_[0 * hidDim + j] * hj;
        o[1] += w2_[1 * hidDim + j] * hj;
        o[2] += w2_[2 * hidDim + j] * hj;
    }
    return o;
}

Float3 OrvaneNeuralRadianceCache::queryRadiance(Float3 position) const {
    Hidden hidden;
    const Output o = forward(features(position), hidden);
    return {clampOutput(o[0]), clampOutput(o[1]), clampOutput(o[2])};
}

// --- training --------------------------------------------------------------------

float OrvaneNeuralRadianceCache::meanSquaredError(const std::vector<NeuralRadianceProbe>& probes) const {
    // Measures the clamped query result, whereas trainStep() works on raw outputs. The list must
    // not be empty, or the division gives NaN; trainOnProbes() checks that first.
    float sum = 0.0f;
    for (const auto& probe : probes) {
        const Float3 q = queryRadiance(probe.position);
        const Float3 e = q - probe.radianceRGB;
        sum += (e.x * e.x + e.y * e.y + e.z * e.z) / 3.0f;
    }
    return sum / static_cast<float>(probes.size());
}

void OrvaneNeuralRadianceCache::trainStep(const NeuralRadianceProbe& probe, float eta) {
    const Features f = features(probe.position);
    Hidden h;
    const Output o = forward(f, h);
    Hidden d{};
    for (int k = 0; k < outDim; ++k) {
        // Gradient of the squared error averaged over three channels. An output of 0.8 against a
        // target of 0.5 gives g = 0.2, so with eta 0.045 the bias drops by 0.009.
        const float g = (o[k] - probe.radianceRGB[k]) * 2.0f / 3.0f;
        b2_[k] -= eta * g;
        for (int j = 0; j < hidDim; ++j) {
            float& w = w2_[k * hidDim + j];
            d[j] += w * g;  // the weight before its own update
            w -= h[j] * (eta * g);
        }
    }
    for (int j = 0; j < hidDim; ++j) {
        // The activation keeps the sign of its input, so h[j] alone tells which slope forward()
        // used: 1 above zero, 0.05 otherwise.
        const float delta = d[j] * (h[j] > 0.0f ? 1.0f : 0.05f) * eta;
        b1_[j] -= delta;
        for (int k = 0; k < inDim; ++k) {
            w1_[j * inDim + k] -= f[k] * delta;
            // Both copies must change together; otherwise the next forward() would run on stale
            // weights.
            w1ByFeature_[k * hidDim + j] = w1_[j * inDim + k];
        }
    }
}

NeuralRadianceBenchmark OrvaneNeuralRadianceCache::trainOnProbes(const std::vector<NeuralRadianceProbe>& probes,
                                                                 std::int64_t iterations, float learningRate) {
    if (probes.empty()) return {0, 0, 0, 60};
    NeuralRadianceBenchmark result;
    result.initialMSE = meanSquaredError(probes);
    for (std::int64_t i = 0; i < iterations; ++i) {
        // Weights change after each probe, so the order of the list affects the result.
        for (const auto& probe : probes) trainStep(probe, learningRate);
    }
    result.convergedMSE = meanSquaredError(probes);

    const auto start = std::chrono::steady_clock::now();
    Float3 sink{0, 0, 0};
    for (int i = 0; i < 1024; ++i) {
        const float fi = static_cast<float>(i);
        // The query points stay within ±6 in x and z and cycle through heights 1 to 4.
        sink += queryRadiance({6.0f * std::sin(0.17f * fi), static_cast<float>(i % 4 + 1), 6.0f * std::cos(0.23f * fi)});
    }
    const auto stop = std::chrono::steady_clock::now();
    // Keep the timed queries from being optimised away.
    volatile float keep = sink.x + sink.y + sink.z;
    (void)keep;
    result.query1024Ms = std::chrono::duration<double>(stop - start).count() * 1000.0;
    result.recommendedTargetHz = recommendedTargetHz();
    return result;
}

// --- scene bounce fill -----------------------------------------------------------

Float3 OrvaneNeuralRadianceCache::computeSceneBounceFill(Float3 warmEmitter, Float3 warmColor, Float3 coolSkyColor,
                                                         Float3 samplePoint) {
    OrvaneNeuralRadianceCache cache(6191129159936ull);
    std::vector<NeuralRadianceProbe> probes;
    probes.reserve(9);
    constexpr float kSpots[] = {-2.5f, 0.0f, 2.5f};
    for (float x : kSpots) {
        for (float z : kSpots) {
            const Float3 p{x, 1.5f, z};
            const Float3 d = p - warmEmitter;
            const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
            // The warm share is 0.45 at the emitter and fades with squared distance. With the
            // emitter at (0, 1.5, 0), a corner probe has d2 = 12.5 and w = 0.45 × e^-1, about
            // 0.166.
            const float w = 0.45f * std::exp(-0.08f * d2);
            // Clamping keeps the targets inside the range that queryRadiance() can return.
            const Float3 radiance = glm::clamp(warmColor * w + coolSkyColor * 0.55f, 0.05f, 1.0f);
            probes.push_back({p, radiance});
        }
    }
    // Twelve passes over nine probes make 108 weight updates; the benchmark result is not used.
    cache.trainOnProbes(probes, 12, 0.045f);
    return cache.queryRadiance(samplePoint);
}

}  // namespace orvane
