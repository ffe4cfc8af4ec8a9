#pragma once
// The plan's circuits: every electrical part wired to its node (the bank's
// fuse box by default, panels to the solar controller, the controller and
// the fuse box to the bank), each run routed from terminal to terminal along
// the van's floor and walls, its current from the part's figures, its wire
// and fuse sized by CircuitSizing, and its copper placed along the route so
// it reaches the axle loads. Allocation-free once it has seen a plan of a size.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Core/RawEnum.h"
#include "Trailwick3D/Plan/BuildPlan.h"
#include "Trailwick3D/Plan/CircuitSizing.h"
#include "Trailwick3D/Plan/PlanWiringSettings.h"

namespace trailwick::plan {

enum class CircuitKind { load, inverter, charger, solarString, solarController, mainFeeder };

struct CircuitFigures {
    CircuitKind kind = CircuitKind::load;
    int part = -1;      // the part it feeds (the fuse box for the main feeder)
    int to = -1;        // the part at its other end
    double routedM = 0; // one way, terminal to terminal along the surfaces
    double lengthM = 0; // one way as sized: routed + both end allowances, or the builder's
    double loopM = 0;   // positive and negative
    double currentA = 0;
    double systemV = 0; // the voltage its drop is a share of
    bool critical = false;
    wiring::CircuitSizing sizing;      // by the rules
    std::optional<std::size_t> fitted; // the builder's size, else the chosen one
    double fittedDropPercent = 0;
    double fuseA = 0;                  // the builder's fuse, else the computed one
    double copperKg = 0;               // both conductors of the fitted size
    Vec3 copperCentreM;                // the route's middle by length
    // The sizes named, in the tables the figures were worked from (nullptr: none).
    const wiring::ConductorSize* byAmpacitySize = nullptr;
    const wiring::ConductorSize* byDropSize = nullptr;
    const wiring::ConductorSize* fittedSize = nullptr;
    const wiring::ConductorSize* equivalentSize = nullptr;  // in the other series
    bool operator==(const CircuitFigures&) const = default;
};

enum class WiringWarningKind { noSizeCarriesIt, sizeBelowNeeded, fuseAboveWire, dropOverLimit, unknownSize };

struct WiringWarning {
    WiringWarningKind kind = WiringWarningKind::noSizeCarriesIt;
    std::size_t circuit = 0;
    bool operator==(const WiringWarning&) const = default;
};

struct WiringFigures {
    wiring::WireSeries series = wiring::WireSeries::awg;
    std::vector<CircuitFigures> circuits;
    int bank = -1;     // the placed part the bank is (the first battery)
    int fuseBox = -1;  // the first distribution part, if any
    double mainFuseA = 0;
    double copperKg = 0;
    Vec3 copperCentreM;
    std::vector<WiringWarning> warnings;
    bool operator==(const WiringFigures&) const = default;
};

class PlanWiring {
 public:
    /// Works out every circuit of `plan`; valid until the next call.
    const WiringFigures& compute(const BuildPlan& plan, const WiringSettings& settings,
                                 const wiring::WireTables& tables);
    const WiringFigures& figures() const { return figures_; }

 private:
    WiringFigures figures_;
};

/// A part's terminal in the van's frame: its catalog point turned with the
/// part, or the middle of its underside when the catalog gives none.
Vec3 terminalPosition(const PlacedPart& part);

/// The one-way run between two terminals along the floor and the walls:
/// the sum of the axis distances; a roof part's run first goes across the
/// roof to the nearer side wall. Writes the route's length-weighted middle.
double routedLength(const PlacedPart& a, const PlacedPart& b, const VanProfile& profile, Vec3& middle);

/// The corners of that route, terminal to terminal (at most six): what the
/// 3D view draws and what `routedLength` measures.
struct RouteCorners {
    std::array<Vec3, 6> points{};
    std::size_t count = 0;
};
RouteCorners routeCorners(const PlacedPart& a, const PlacedPart& b, const VanProfile& profile);

}  // namespace trailwick::plan

template <>
struct orvane::RawEnumNames<trailwick::plan::CircuitKind> {
    static constexpr std::array<std::string_view, 6> names{"load",        "inverter",        "charger",
                                                           "solarString", "solarController", "mainFeeder"};
};
template <>
struct orvane::RawEnumNames<trailwick::plan::WiringWarningKind> {
    static constexpr std::array<std::string_view, 5> names{"noSizeCarriesIt", "sizeBelowNeeded", "fuseAboveWire",
                                                           "dropOverLimit", "unknownSize"};
};
