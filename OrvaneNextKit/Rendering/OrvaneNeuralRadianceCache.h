#pragma once
// A tiny multilayer perceptron (8 features → 24 leaky-ReLU units → RGB),
// trained on the CPU, that maps a position to a radiance. The kit uses it to
// estimate the colour of bounce light between a warm emitter and a cool sky.
// Fully deterministic: weights come from a fixed-seed generator and every
// sum runs in a fixed order.
//
// One owner; training mutates the weights, so an instance is never shared
// between threads. `computeSceneBounceFill` shares nothing and is safe
// anywhere.

#include <array>
#include <cstdint>
#include <vector>

#include "Platform/Math/SimdTypes.h"

namespace orvane {

struct NeuralRadianceProbe {
    Float3 position;
    Float3 radianceRGB;

    bool operator==(const NeuralRadianceProbe&) const = default;
};

struct NeuralRadianceBenchmark {
    float initialMSE = 0;
    float convergedMSE = 0;
    double query1024Ms = 0;
    std::int64_t recommendedTargetHz = 60;

    bool operator==(const NeuralRadianceBenchmark&) const = default;
};

class OrvaneNeuralRadianceCache {
public:
    static constexpr int inDim = 8;
    static constexpr int hidDim = 24;
    static constexpr int outDim = 3;

    explicit OrvaneNeuralRadianceCache(std::uint64_t seed);

    /// RGB, each component clamped to 0…1 (NaN becomes 1).
    Float3 queryRadiance(Float3 position) const;

    /// Stochastic gradient descent over `probes`, `iterations` passes in list
    /// order, then a timed batch of 1024 queries. No probes: returns
    /// (0, 0, 0, 60) without training. A negative count trains nothing.
    NeuralRadianceBenchmark trainOnProbes(const std::vector<NeuralRadianceProbe>& probes, std::int64_t iterations,
                                          float learningRate);

    /// The bounce-light colour at `samplePoint` from a cache trained on nine
    /// probes lit by the warm emitter and the cool sky.
    static Float3 computeSceneBounceFill(Float3 warmEmitter, Float3 warmColor, Float3 coolSkyColor,
                                         Float3 samplePoint);

    /// Hidden-unit major: the 8 weights of unit j are at j·8 … j·8+7.
    const std::array<float, inDim * hidDim>& w1() const { return w1_; }
    const std::array<float, hidDim>& b1() const { return b1_; }
    /// Output major: the 24 weights of output k are at k·24 … k·24+23.
    const std::array<float, hidDim * outDim>& w2() const { return w2_; }
    const std::array<float, outDim>& b2() const { return b2_; }

    bool operator==(const OrvaneNeuralRadianceCache&) const = default;

private:
    using Features = std::array<float, inDim>;
    using Hidden = std::array<float, hidDim>;
    using Output = std::array<float, outDim>;

    static Features features(Float3 position);
    /// Raw (unclamped) outputs; fills `hidden` with the activations.
    Output forward(const Features& f, Hidden& hidden) const;
    float meanSquaredError(const std::vector<NeuralRadianceProbe>& probes) const;
    void trainStep(const NeuralRadianceProbe& probe, float learningRate);

    std::array<float, inDim * hidDim> w1_{};
    // The same weights feature-major (w1ByFeature_[k·24 + j] = w1_[j·8 + k]),
    // so the forward pass runs all hidden units side by side in vector lanes
    // while each unit still sums its features in order.
    std::array<float, inDim * hidDim> w1ByFeature_{};
    std::array<float, hidDim> b1_{};
    std::array<float, hidDim * outDim> w2_{};
    std::array<float, outDim> b2_{};
};

}  // namespace orvane
