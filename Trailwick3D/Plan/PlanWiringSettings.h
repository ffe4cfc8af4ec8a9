#pragma once
// What a plan stores of its wiring: the wire series and where the runs lie,
// and each circuit the builder changed from what the plan works out.

#include <optional>
#include <string>
#include <vector>

#include "Trailwick3D/Plan/CircuitSizing.h"

namespace trailwick::plan {

/// What a builder chose for one part's circuit; every member left unset
/// keeps what the plan works out.
struct CircuitChoice {
    int part = -1;  // placed-part index of the part it feeds
    /// The other end: a placed-part index, or nothing for the default node.
    std::optional<int> to;
    std::optional<bool> critical;
    std::optional<double> lengthM;  // one way, instead of the routed length
    std::string size;               // a size of the plan's series instead of the chosen one
    double fuseA = 0;               // a fuse instead of the computed one; 0: computed
    bool operator==(const CircuitChoice&) const = default;
};

struct WiringSettings {
    wiring::WireSeries series = wiring::WireSeries::awg;
    wiring::RunConditions conditions;
    /// Slack at each terminal: up to the stud, round a bend, a loop for service.
    double endAllowanceM = 0.15;
    /// The bank's lowest working voltage, which an inverter's input current
    /// is worked at (it draws more as the bank empties).
    double lfpLowestV = 12.0;
    double agmLowestV = 11.5;
    std::vector<CircuitChoice> choices;
    bool operator==(const WiringSettings&) const = default;
};

/// After the part at `index` is removed: its circuit choices go, choices
/// that end at it fall back to the default node, and later parts' indices
/// move down by one.
void forgetPartInWiring(WiringSettings& wiring, int index);

}  // namespace trailwick::plan
