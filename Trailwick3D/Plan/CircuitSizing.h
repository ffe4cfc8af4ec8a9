#pragma once
// Sizing one DC circuit by the published rules: the fuse at 1.25 x the
// continuous current, rounded up to the next standard rating; the smallest
// wire whose allowable current is at least that fuse (the fuse protects the
// wire) and whose voltage drop over the whole loop stays within its limit
// (3 % on critical circuits, 10 % on the rest). Pure arithmetic over
// WireTables: nothing is allocated, so a plan resizes every circuit after
// each edit at no cost.

#include <cstddef>
#include <optional>

#include "Trailwick3D/Plan/WireTables.h"

namespace trailwick::wiring {

/// Copper's resistivity: 1.724e-8 ohm m at 20 °C (annealed copper), with
/// its temperature coefficient 0.00393 per kelvin, taken at 30 °C, the
/// ambient the ampacity table is given for.
inline constexpr double kCopperResistivity20COhmM = 1.724e-8;
inline constexpr double kCopperTemperatureCoefficientPerK = 0.00393;
inline constexpr double kConductorTemperatureC = 30;
inline constexpr double kCopperResistivityOhmM =
    kCopperResistivity20COhmM * (1 + kCopperTemperatureCoefficientPerK * (kConductorTemperatureC - 20));
inline constexpr double kCopperDensityKgPerM3 = 8960;

/// The fuse's rating over the continuous current.
inline constexpr double kFuseFactor = 1.25;
/// Drop limits, as a share of the system's nominal voltage.
inline constexpr double kCriticalDropLimit = 0.03;
inline constexpr double kOtherDropLimit = 0.10;

/// Where a run lies, which sets its allowable current.
struct RunConditions {
    int insulationRatingC = 105;
    bool engineSpace = false;
    int bundledConductors = 1;  // current-carrying conductors run together
    bool operator==(const RunConditions&) const = default;
};

struct CircuitDemand {
    double currentA = 0;      // continuous
    double loopLengthM = 0;   // positive and negative together
    double systemVolts = 12.8;
    bool critical = false;
    RunConditions conditions;
};

struct CircuitSizing {
    double fuseA = 0;             // the standard rating; 0 when none is large enough
    std::optional<std::size_t> byAmpacity;  // indices into the series; nothing when no size will do
    std::optional<std::size_t> byDrop;
    std::optional<std::size_t> chosen;      // the larger of the two
    double dropPercent = 0;       // at the chosen size (or the largest, when none will do)
    double copperKg = 0;          // both conductors of the chosen size over the loop
    std::optional<std::size_t> equivalent;  // the other series' nearest size not smaller than the chosen
    bool operator==(const CircuitSizing&) const = default;
};

/// The allowable current of `size` where the run lies: the table's figure
/// for the insulation rating, times the engine-space and bundling factors.
/// 0 for an insulation rating the table has no column for.
double allowableAmps(const WireTables& tables, const ConductorSize& size, const RunConditions& conditions);

/// The smallest standard fuse rating at or above `amps`; nothing above the largest.
std::optional<double> standardFuseAtLeast(const WireTables& tables, double amps);

/// Voltage drop over the loop, in percent of `systemVolts`.
double dropPercent(const ConductorSize& size, double currentA, double loopLengthM, double systemVolts);

/// Mass of copper per metre of one conductor.
double copperKgPerMetre(const ConductorSize& size);

/// Sizes a circuit in `series`.
CircuitSizing sizeCircuit(const WireTables& tables, WireSeries series, const CircuitDemand& demand);

/// The smallest size of `series` whose area is at least `areaMm2`.
std::optional<std::size_t> smallestAtLeast(const WireTables& tables, WireSeries series, double areaMm2);

}  // namespace trailwick::wiring
