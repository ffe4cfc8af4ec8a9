/*
 * Turns the texts of the ampacity and fuse files into one WireTables, or into an error that names
 * the file. WireTables::read checks everything as it goes and gives up at the first fault, so a
 * caller gets a complete set of tables or none. AWG rows bring their own currents, while metric
 * rows bring only areas and have their currents worked out from the AWG rows, which must therefore
 * be read first. Currents and engine space factors are matched to kInsulationRatingsC by position,
 * so its order is shared by the files, the arrays and insulationColumn.
 */
#include "Trailwick3D/Plan/WireTables.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "Platform/Json/StrictJson.h"

namespace trailwick::wiring {

namespace json = orvane::platform::json;

namespace {

// The finite test turns away infinity and NaN, which would otherwise spread through the logarithms
// and later figures.
bool positive(double value) { return std::isfinite(value) && value > 0; }

// Reads one series in file order. Without withAmps the currents stay 0, and the caller has to fill
// them in before the sizes are used.
std::optional<std::vector<ConductorSize>> readSizes(const nlohmann::json& document, const char* member,
                                                    bool withAmps, std::string& error) {
    const nlohmann::json* rows = json::requireArray(document, member);
    // An empty list is a fault too, because interpolateAmps takes the first and last rows without
    // checking that there are any.
    if (rows == nullptr || rows->empty()) {
        error = fmt::format("\"{}\" must be a list of conductor sizes", member);
        return std::nullopt;
    }
    std::vector<ConductorSize> sizes;
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const nlohmann::json& row = (*rows)[i];
        ConductorSize size;
        // A row that isn't an object yields empty values, so it falls into the same error as a
        // missing name or area.
        const auto name = row.is_object() ? json::requireString(row, "size") : std::nullopt;
        const auto area = row.is_object() ? json::requireDouble(row, "areaMm2") : std::nullopt;
        if (!name || !area || !positive(*area)) {
            error = fmt::format("\"{}\"[{}] needs a \"size\" name and an \"areaMm2\" above 0", member, i);
            return std::nullopt;
        }
        size.name = *name;
        size.areaMm2 = *area;
        if (withAmps) {
            const nlohmann::json* amps = json::requireArray(row, "amps");
            // The count must match exactly, since figure c belongs to rating c: the fourth figure
            // is the one for 90 °C.
            if (amps == nullptr || amps->size() != kInsulationRatingsC.size()) {
                error = fmt::format("\"{}\"[{}].amps must hold one figure per insulation rating ({})", member, i,
                                    kInsulationRatingsC.size());
                return std::nullopt;
            }
            for (std::size_t c = 0; c < kInsulationRatingsC.size(); ++c) {
                const auto a = json::asDouble((*amps)[c]);
                if (!a || !positive(*a)) {
                    error = fmt::format("\"{}\"[{}].amps[{}] must be a number above 0", member, i, c);
                    return std::nullopt;
                }
                size.amps[c] = *a;
            }
        }
        // Areas must rise strictly. The search in interpolateAmps relies on the order, and two
        // rows of equal area would make the logarithm it divides by 0.
        if (!sizes.empty() && size.areaMm2 <= sizes.back().areaMm2) {
            error = fmt::format("\"{}\" must list sizes from the smallest up ({} after {})", member, size.name,
                                sizes.back().name);
            return std::nullopt;
        }
        sizes.push_back(std::move(size));
    }
    return sizes;
}

// Allowable current grows with the copper's area by a power law between two
// neighbouring rows; a size between them is read off that line.
bool interpolateAmps(const std::vector<ConductorSize>& table, ConductorSize& size) {
    // Sizes beyond the table are refused rather than extrapolated. The upper bound also guarantees
    // that the search below stops at a row inside the table.
    if (size.areaMm2 < table.front().areaMm2 || size.areaMm2 > table.back().areaMm2) return false;
    std::size_t upper = 0;
    while (table[upper].areaMm2 < size.areaMm2) ++upper;
    // The first row at least as large as the size is the upper neighbour. For a size equal to the
    // smallest row both neighbours are that row, which the test in the loop catches before any
    // division.
    const ConductorSize& hi = table[upper];
    const ConductorSize& lo = table[upper == 0 ? 0 : upper - 1];
    for (std::size_t c = 0; c < kInsulationRatingsC.size(); ++c) {
        // An exact match takes the row's current as it stands, without rounding from logarithms.
        if (hi.areaMm2 == lo.areaMm2 || hi.areaMm2 == size.areaMm2) {
            size.amps[c] = hi.amps[c];
            continue;
        }
        // The share of the way from lo to hi, measured in logarithms. With areas 10 and 40, a size
        // of 20 gives ln 2 / ln 4 = 0.5; currents of 100 and 200 then give about 141, not the 150
        // of a straight line.
        const double t = std::log(size.areaMm2 / lo.areaMm2) / std::log(hi.areaMm2 / lo.areaMm2);
        size.amps[c] = std::exp(std::log(lo.amps[c]) + t * (std::log(hi.amps[c]) - std::log(lo.amps[c])));
    }
    return true;
}

}  // namespace

// Finds exact ratings only: 90 gives column 3, while 100 gives nothing rather than a neighbouring
// column.
std::optional<std::size_t> insulationColumn(int ratingC) {
    const auto it = std::find(kInsulationRatingsC.begin(), kInsulationRatingsC.end(), ratingC);
    if (it == kInsulationRatingsC.end()) return std::nullopt;
    return static_cast<std::size_t>(it - kInsulationRatingsC.begin());
}

std::optional<WireTables> WireTables::read(std::string_view ampacityJson, std::string_view fuseJson,
                                           std::string& error) {
    WireTables tables;
    // Sets the error and returns the empty result in one step, so each check can leave with a
    // single return.
    const auto fail = [&](const char* file, const std::string& why) {
        error = fmt::format("{}: {}", file, why);
        return std::nullopt;
    };
    const auto ampacity = json::parse(ampacityJson);
    if (!ampacity || !ampacity->is_object()) return fail("ampacity.json", "not a JSON object");
    // An empty optional is unequal to any value, so a missing format or version is refused along
    // with a wrong one.
    if (json::requireString(*ampacity, "format") != "trailwick3d-ampacity" ||
        json::requireInt64(*ampacity, "version") != 1) {
        return fail("ampacity.json", "not a version 1 \"trailwick3d-ampacity\" file");
    }
    const auto source = json::requireString(*ampacity, "source");
    if (!source || source->empty()) return fail("ampacity.json", "\"source\" must name where the figures come from");
    tables.ampacitySource = *source;

    const nlohmann::json* ratings = json::requireArray(*ampacity, "insulationRatingsC");
    if (ratings == nullptr || ratings->size() != kInsulationRatingsC.size()) {
        return fail("ampacity.json", "\"insulationRatingsC\" must list the table's seven ratings");
    }
    for (std::size_t c = 0; c < kInsulationRatingsC.size(); ++c) {
        // Pins the file's columns to the order of the built-in list; the same ratings in another
        // order would attach currents to the wrong insulation.
        if (json::asInt64((*ratings)[c]) != kInsulationRatingsC[c]) {
            return fail("ampacity.json", fmt::format("\"insulationRatingsC\"[{}] must be {}", c, kInsulationRatingsC[c]));
        }
    }
    const nlohmann::json* factors = json::requireArray(*ampacity, "engineSpaceFactors");
    if (factors == nullptr || factors->size() != kInsulationRatingsC.size()) {
        return fail("ampacity.json", "\"engineSpaceFactors\" must hold one factor per insulation rating");
    }
    for (std::size_t c = 0; c < kInsulationRatingsC.size(); ++c) {
        const auto f = json::asDouble((*factors)[c]);
        // A factor may only lower a current or leave it alone, so 1 is the largest accepted.
        if (!f || !positive(*f) || *f > 1) {
            return fail("ampacity.json", fmt::format("\"engineSpaceFactors\"[{}] must be above 0 and at most 1", c));
        }
        tables.engineSpaceFactors[c] = *f;
    }
    const nlohmann::json* bundling = json::requireArray(*ampacity, "bundling");
    if (bundling == nullptr) return fail("ampacity.json", "\"bundling\" must be a list");
    for (std::size_t i = 0; i < bundling->size(); ++i) {
        const nlohmann::json& row = (*bundling)[i];
        const auto conductors = row.is_object() ? json::requireInt64(row, "conductors") : std::nullopt;
        const auto factor = row.is_object() ? json::requireDouble(row, "factor") : std::nullopt;
        // Counts must rise strictly, so 2, 4, 4 fails at index 2. An empty list passes and leaves
        // no bundling factors.
        if (!conductors || *conductors < 2 || !factor || !positive(*factor) || *factor > 1 ||
            (!tables.bundling.empty() && *conductors <= tables.bundling.back().conductors)) {
            return fail("ampacity.json",
                        fmt::format("\"bundling\"[{}] needs \"conductors\" (2 or more, ascending) and a \"factor\" "
                                    "above 0 and at most 1",
                                    i));
        }
        tables.bundling.push_back({static_cast<int>(*conductors), *factor});
    }
    std::string why;
    auto awg = readSizes(*ampacity, "awg", /*withAmps=*/true, why);
    if (!awg) return fail("ampacity.json", why);
    auto metric = readSizes(*ampacity, "metric", /*withAmps=*/false, why);
    if (!metric) return fail("ampacity.json", why);
    // Needs the finished AWG rows. One metric size outside their range fails the whole read, so no
    // size is left with currents of 0.
    for (ConductorSize& size : *metric) {
        if (!interpolateAmps(*awg, size)) {
            return fail("ampacity.json", fmt::format("metric size {} lies outside the AWG rows it is read from",
                                                     size.name));
        }
    }
    // Moved only now, because the interpolation above still reads the AWG rows.
    tables.awg = std::move(*awg);
    tables.metric = std::move(*metric);

    const auto fuses = json::parse(fuseJson);
    if (!fuses || !fuses->is_object()) return fail("fuses.json", "not a JSON object");
    if (json::requireString(*fuses, "format") != "trailwick3d-fuse-ratings" ||
        json::requireInt64(*fuses, "version") != 1) {
        return fail("fuses.json", "not a version 1 \"trailwick3d-fuse-ratings\" file");
    }
    const auto fuseSource = json::requireString(*fuses, "source");
    if (!fuseSource || fuseSource->empty()) return fail("fuses.json", "\"source\" must name where the ratings come from");
    tables.fuseSource = *fuseSource;
    const nlohmann::json* list = json::requireArray(*fuses, "ratingsA");
    if (list == nullptr || list->empty()) return fail("fuses.json", "\"ratingsA\" must list the fuse ratings");
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto a = json::asDouble((*list)[i]);
        // Strictly rising order also rules out duplicates: 10, 15, 15 fails at index 2.
        if (!a || !positive(*a) || (!tables.fuseRatingsA.empty() && *a <= tables.fuseRatingsA.back())) {
            return fail("fuses.json", fmt::format("\"ratingsA\"[{}] must be above 0 and above the one before", i));
        }
        tables.fuseRatingsA.push_back(*a);
    }
    return tables;
}

}  // namespace trailwick::wiring
