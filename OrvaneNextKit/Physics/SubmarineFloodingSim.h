#pragma once
// Damage control of a submarine with a row of watertight compartments: a
// breach floods faster the deeper the boat, water spreads to unsealed
// neighbours, pumps remove it, flooding sinks the boat and burns oxygen, and
// the hull weakens below crush depth.

#include <optional>
#include <vector>

namespace orvane {

struct SubmarineFloodingSim {
    float depthMeters;
    std::vector<float> compartmentFlood01{0, 0, 0, 0};
    std::vector<bool> bulkheadsSealed{false, false, false, false};
    float oxygenSecondsRemaining = 420;
    float hullIntegrity01 = 1;
    float crushDepthMeters = 380;

    explicit SubmarineFloodingSim(float depth) : depthMeters(depth) {}

    /// Mean water level; 0 without compartments.
    float averageFlood01() const;
    float pressureAtmospheres() const { return depthMeters / 10 + 1; }

    void triggerHullBreach(int compartment);
    void sealBulkhead(int compartment);
    void blowEmergencyBallast();

    /// One step (1…50 ms). A compartment without a bulkhead entry counts as unsealed.
    void step(std::optional<int> breachedCompartment, bool pumpActive, float dt);

    bool operator==(const SubmarineFloodingSim&) const = default;

private:
    bool isSealed(std::size_t compartment) const {
        return compartment < bulkheadsSealed.size() && bulkheadsSealed[compartment];
    }
};

}  // namespace orvane
