/*
 * Runs the flooding of a row of compartments and its effect on the boat. A step lets water in,
 * spreads it between neighbours and pumps it out; the resulting average then drives depth and
 * oxygen, and the new depth decides hull damage.
 */
#include "OrvaneNextKit/Physics/SubmarineFloodingSim.h"

#include <algorithm>

namespace orvane {

float SubmarineFloodingSim::averageFlood01() const {
    if (compartmentFlood01.empty()) return 0;
    float sum = 0;
    for (float level : compartmentFlood01) sum += level;
    return sum / static_cast<float>(compartmentFlood01.size());
}

// Opens the bulkhead and raises the level to at least 0.22. Further inflow happens only while step
// is given this compartment.
void SubmarineFloodingSim::triggerHullBreach(int compartment) {
    if (compartment < 0 || static_cast<std::size_t>(compartment) >= compartmentFlood01.size()) return;
    const auto k = static_cast<std::size_t>(compartment);
    // The lists may have been resized apart by the owner; only touch what exists.
    if (k < bulkheadsSealed.size()) bulkheadsSealed[k] = false;
    compartmentFlood01[k] = std::max(compartmentFlood01[k], 0.22f);
}

void SubmarineFloodingSim::sealBulkhead(int compartment) {
    if (compartment < 0 || static_cast<std::size_t>(compartment) >= bulkheadsSealed.size()) return;
    bulkheadsSealed[static_cast<std::size_t>(compartment)] = true;
}

// Rises 48 m but stops at 40: from 100 m to 52, from 60 m to 40.
void SubmarineFloodingSim::blowEmergencyBallast() { depthMeters = std::max(depthMeters - 48, 40.0f); }

void SubmarineFloodingSim::step(std::optional<int> breachedCompartment, bool pumpActive, float dt) {
    const float h = dt >= 0.001f ? std::min(dt, 0.05f) : 0.001f;
    const float depth = depthMeters;
    auto& levels = compartmentFlood01;
    const std::size_t count = levels.size();

    if (breachedCompartment && *breachedCompartment >= 0 &&
        static_cast<std::size_t>(*breachedCompartment) < count) {
        const auto k = static_cast<std::size_t>(*breachedCompartment);
        // At 120 m the rate doubles to 0.096 per second; a sealed compartment takes in nothing.
        if (!isSealed(k)) levels[k] = std::min(levels[k] + 0.048f * h * (depth / 120 + 1), 1.0f);
    }

    // Pairs are handled in order on live levels, so water can pass several compartments in one
    // step. Writing i + 1 < count avoids unsigned wrap-around with no compartments.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (isSealed(i) || isSealed(i + 1)) continue;
        const float e = (levels[i] - levels[i + 1]) * h * 0.25f;
        levels[i] = std::clamp(levels[i] - e, 0.0f, 1.0f);
        levels[i + 1] = std::clamp(levels[i + 1] + e, 0.0f, 1.0f);
    }

    if (pumpActive) {
        for (float& level : levels) level = std::max(level - 0.055f * h, 0.0f);
    }

    const float avg = averageFlood01();
    // With pumps on, the boat sinks only while the average exceeds 1.1 / 4.2 ≈ 0.26.
    depthMeters = std::max(depthMeters + (4.2f * avg - (pumpActive ? 1.1f : 0.0f)) * h, 25.0f);
    oxygenSecondsRemaining = std::max(oxygenSecondsRemaining - (avg * 1.4f + 1) * h, 0.0f);
    if (depthMeters > crushDepthMeters) {
        hullIntegrity01 = std::max(hullIntegrity01 - 0.0008f * (depthMeters - crushDepthMeters) * h, 0.0f);
    }
}

}  // namespace orvane
