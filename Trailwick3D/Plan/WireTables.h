#pragma once
// The published figures wire sizing rests on: each conductor size's copper
// area and allowable current by insulation rating, the factors for engine
// spaces and bundled runs, and the standard fuse ratings. Data, read from
// the files beside the parts catalog (share/trailwick3d/wiring/), each of
// which names its source.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trailwick::wiring {

/// The two series a builder buys wire in.
enum class WireSeries { awg, metric };

/// The insulation ratings the ampacity table has a column for, in °C.
inline constexpr std::array<int, 7> kInsulationRatingsC = {60, 75, 80, 90, 105, 125, 200};

struct ConductorSize {
    std::string name;   // "4 AWG", "25 mm²"
    double areaMm2 = 0;
    /// Allowable amperes of one conductor at 30 °C outside engine spaces,
    /// per insulation rating (kInsulationRatingsC).
    std::array<double, kInsulationRatingsC.size()> amps{};
};

struct BundleFactor {
    int conductors = 0;  // from this many conductors in the bundle up
    double factor = 1;
};

struct WireTables {
    std::string ampacitySource;
    std::string fuseSource;
    std::array<double, kInsulationRatingsC.size()> engineSpaceFactors{};
    std::vector<BundleFactor> bundling;  // ascending conductors
    std::vector<ConductorSize> awg;      // ascending area
    std::vector<ConductorSize> metric;   // ascending area
    std::vector<double> fuseRatingsA;    // ascending

    const std::vector<ConductorSize>& series(WireSeries which) const { return which == WireSeries::awg ? awg : metric; }

    /// Reads the two data files' texts. Metric sizes take their ampacity
    /// from the AWG rows, interpolated by copper area. On a fault, nothing,
    /// with `error` saying which file and member.
    static std::optional<WireTables> read(std::string_view ampacityJson, std::string_view fuseJson,
                                          std::string& error);
};

/// Index of `ratingC` in kInsulationRatingsC, or nothing for a rating the
/// table has no column for.
std::optional<std::size_t> insulationColumn(int ratingC);

}  // namespace trailwick::wiring
