/*
 * Turns a circuit's demand into a fuse, a wire size and the figures that follow from them.
 * sizeCircuit settles the fuse first, because its rating becomes the current the wire must carry,
 * then walks the series once for the first size that passes on current and the first that passes
 * on voltage drop. Sizes are passed around as indices into a series, so the results hold only
 * while the tables list each series from thinnest to thickest.
 */
#include "Trailwick3D/Plan/CircuitSizing.h"

#include <algorithm>
#include <cmath>

namespace trailwick::wiring {

double allowableAmps(const WireTables& tables, const ConductorSize& size, const RunConditions& conditions) {
    const auto column = insulationColumn(conditions.insulationRatingC);
    if (!column) return 0;
    double amps = size.amps[*column];
    if (conditions.engineSpace) amps *= tables.engineSpaceFactors[*column];
    double bundle = 1;
    for (const BundleFactor& b : tables.bundling) {
        // Each threshold reached replaces the factor before it, so the rows must ascend by
        // conductor count. With rows for 4 and 7 conductors, a bundle of 5 ends on the row for 4,
        // and a bundle of 2 keeps the factor 1.
        if (conditions.bundledConductors >= b.conductors) bundle = b.factor;
    }
    return amps * bundle;
}

std::optional<double> standardFuseAtLeast(const WireTables& tables, double amps) {
    // A hair of tolerance so that 1.25 x 8 A is a 10 A fuse, not the next one up.
    for (const double rating : tables.fuseRatingsA) {
        if (rating >= amps * (1 - 1e-12)) return rating;
    }
    return std::nullopt;
}

double dropPercent(const ConductorSize& size, double currentA, double loopLengthM, double systemVolts) {
    // The 1e-6 turns mm² into m². For 10 A round a 10 m loop of 2.5 mm² wire this gives about
    // 0.072 ohm, so 0.72 V, which is 5.6 % of 12.8 V.
    const double ohms = kCopperResistivityOhmM * loopLengthM / (size.areaMm2 * 1e-6);
    return currentA * ohms / systemVolts * 100;
}

double copperKgPerMetre(const ConductorSize& size) { return size.areaMm2 * 1e-6 * kCopperDensityKgPerM3; }

std::optional<std::size_t> smallestAtLeast(const WireTables& tables, WireSeries series, double areaMm2) {
    const auto& sizes = tables.series(series);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i].areaMm2 >= areaMm2 * (1 - 1e-9)) return i;
    }
    return std::nullopt;
}

CircuitSizing sizeCircuit(const WireTables& tables, WireSeries series, const CircuitDemand& demand) {
    CircuitSizing out;
    const auto& sizes = tables.series(series);
    if (sizes.empty()) return out;
    const double current = std::max(demand.currentA, 0.0);
    const auto fuse = standardFuseAtLeast(tables, current * kFuseFactor);
    out.fuseA = fuse.value_or(0);
    // With no fuse large enough the wire must still carry 1.25 x the current.
    const double mustCarry = fuse.value_or(current * kFuseFactor);
    const double limitPercent = (demand.critical ? kCriticalDropLimit : kOtherDropLimit) * 100;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (!out.byAmpacity && allowableAmps(tables, sizes[i], demand.conditions) >= mustCarry) out.byAmpacity = i;
        if (!out.byDrop &&
            dropPercent(sizes[i], current, demand.loopLengthM, demand.systemVolts) <= limitPercent * (1 + 1e-12)) {
            out.byDrop = i;
        }
    }
    // A later index means a thicker wire, so the larger of the two passes both tests. If either
    // test found no size, nothing is chosen.
    if (out.byAmpacity && out.byDrop) out.chosen = std::max(*out.byAmpacity, *out.byDrop);
    // With nothing chosen, the drop is reported for the last size. The early return for an empty
    // series keeps size() - 1 from wrapping round.
    const ConductorSize& at = sizes[out.chosen.value_or(sizes.size() - 1)];
    out.dropPercent = dropPercent(at, current, demand.loopLengthM, demand.systemVolts);
    if (out.chosen) {
        out.copperKg = copperKgPerMetre(at) * demand.loopLengthM;
        out.equivalent =
            smallestAtLeast(tables, series == WireSeries::awg ? WireSeries::metric : WireSeries::awg, at.areaMm2);
    }
    return out;
}

}  // namespace trailwick::wiring
