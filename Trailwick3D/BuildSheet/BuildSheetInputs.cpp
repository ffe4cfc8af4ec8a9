/*
 * Holds the figures a person can set for the sheet, each with the place it came from. One table
 * describes every figure, and `values_` runs beside it, both indexed by the figure's position.
 * Values arrive in layers, presets from the constructor, then settings, then flags, each replacing
 * the one before. Nothing is range-checked on the way in, so ratings() and whatIfs() are meant to
 * be read after problems() has come back empty.
 */
#include "Trailwick3D/BuildSheet/BuildSheetInputs.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <map>

namespace trailwick {

namespace {

constexpr double kNoLimitKg = 20000;  // beyond any road vehicle this sheet is for

// The ratings are a 170-inch high-roof van of about 4.1 t: plausible, but
// only examples — every van's door-jamb label differs. The what-ifs are
// stated defaults: sun-hours of a mid-latitude (about 45° north) roof, the
// depth of discharge usually allowed to each chemistry, and a frugal
// two-person water use.
const std::array<SheetInputInfo, 13> kInputs{{
    {SheetInput::curbFrontKg, "vanRatings", "--curb-front-kg", "Curb weight, front axle", 1480, 0, false, kNoLimitKg},
    {SheetInput::curbRearKg, "vanRatings", "--curb-rear-kg", "Curb weight, rear axle", 1170, 0, false, kNoLimitKg},
    {SheetInput::frontAxleRatingKg, "vanRatings", "--front-axle-rating-kg", "Front axle rating (GAWR)", 2000, 0, false,
     kNoLimitKg},
    {SheetInput::rearAxleRatingKg, "vanRatings", "--rear-axle-rating-kg", "Rear axle rating (GAWR)", 2430, 0, false,
     kNoLimitKg},
    {SheetInput::grossVehicleRatingKg, "vanRatings", "--gross-vehicle-rating-kg", "Gross vehicle rating (GVWR)", 4100,
     0, false, kNoLimitKg},
    {SheetInput::crewAndGearFrontKg, "vanRatings", "--crew-and-gear-front-kg", "Crew and gear, front axle", 140, 0,
     true, kNoLimitKg},
    {SheetInput::crewAndGearRearKg, "vanRatings", "--crew-and-gear-rear-kg", "Crew and gear, rear axle", 90, 0, true,
     kNoLimitKg},
    {SheetInput::winterSunHours, "buildSheet", "--winter-sun-hours", "Winter sun-hours", 2.0, 0, true, 24},
    {SheetInput::springAutumnSunHours, "buildSheet", "--spring-autumn-sun-hours", "Spring and autumn sun-hours", 4.0, 0,
     true, 24},
    {SheetInput::summerSunHours, "buildSheet", "--summer-sun-hours", "Summer sun-hours", 6.0, 0, true, 24},
    {SheetInput::lfpUsable01, "buildSheet", "--lfp-usable", "Usable share, lithium iron phosphate", 0.9, 0, false, 1},
    {SheetInput::agmUsable01, "buildSheet", "--agm-usable", "Usable share, AGM", 0.5, 0, false, 1},
    {SheetInput::waterUseGallonsPerDay, "buildSheet", "--water-use-gallons-per-day", "Fresh water used a day", 3.0, 0,
     false, 100},
}};

bool isRating(SheetInput input) { return BuildSheetInputs::info(input).group == "vanRatings"; }

// Names the place a person has to edit, such as settings.json "vanRatings.curbRearKg" or the flag
// itself, for the messages of problems().
std::string sourceName(const SheetInputInfo& info, InputSource source) {
    switch (source) {
        case InputSource::preset:
            return "the sheet's own value";
        case InputSource::settings:
            return fmt::format("settings.json \"{}.{}\"", info.group, orvane::rawValue(info.input));
        case InputSource::flag:
            return std::string(info.flag);
    }
    return {};
}

}  // namespace

BuildSheetInputs::BuildSheetInputs() {
    for (const auto& info : kInputs) values_[orvane::position(info.input)] = {info.preset, InputSource::preset};
}

const std::array<SheetInputInfo, 13>& BuildSheetInputs::all() { return kInputs; }

// Looks up by position without a search, so the table's rows must stand in the enum's order; a
// misplaced row would lend its label and limits to another figure.
const SheetInputInfo& BuildSheetInputs::info(SheetInput input) { return kInputs[orvane::position(input)]; }

std::optional<SheetInput> BuildSheetInputs::forFlag(std::string_view flag) {
    for (const auto& info : kInputs) {
        // The whole flag has to match, dashes included; "--curb-front" finds nothing.
        if (info.flag == flag) return info.input;
    }
    return std::nullopt;
}

std::vector<std::string> BuildSheetInputs::applySettings(const orvane::platform::Settings& settings) {
    // Starts from what was already found wrong with these objects, so the caller gets a single
    // list.
    std::vector<std::string> problems = settings.buildSheetProblems;
    auto take = [&](std::string_view group, const std::map<std::string, double>& numbers) {
        for (const auto& [name, number] : numbers) {
            const auto input = orvane::fromRaw<SheetInput>(name);
            // A known name in the wrong object is refused too: winterSunHours under "vanRatings"
            // is reported, not applied.
            if (!input || info(*input).group != group) {
                std::string known;
                for (const auto& s : kInputs) {
                    // Lists the names this object does take, so the message shows the right
                    // spelling.
                    if (s.group != group) continue;
                    if (!known.empty()) known += ", ";
                    known += orvane::rawValue(s.input);
                }
                problems.push_back(
                    fmt::format("settings.json: \"{}.{}\" is not a figure of the build sheet; \"{}\" takes {}", group,
                                name, group, known));
                // Only this entry is skipped; the rest are still applied, so one call reports each
                // unknown name.
                continue;
            }
            set(*input, number, InputSource::settings);
        }
    };
    take("vanRatings", settings.vanRatings);
    take("buildSheet", settings.buildSheetWhatIfs);
    return problems;
}

void BuildSheetInputs::set(SheetInput input, double value, InputSource source) {
    // Value and source change together, so the source always belongs to the number held. The last
    // call wins.
    values_[orvane::position(input)] = {value, source};
}

bool BuildSheetInputs::usesExampleRatings() const {
    for (const auto& info : kInputs) {
        // One rating left at its preset is enough: entering six of the seven still gives true. An
        // entered value equal to the preset counts as entered, since the source is compared, not
        // the number.
        if (isRating(info.input) && isPreset(info.input)) return true;
    }
    return false;
}

std::vector<std::string> BuildSheetInputs::problems() const {
    std::vector<std::string> lines;
    for (const auto& info : kInputs) {
        const double v = value(info.input);
        // With a minimum of 0, crew weight may be 0 but an axle rating may not. The maximum itself
        // is allowed: a usable share of 1 passes, while 90, a percentage by mistake, does not.
        const bool aboveMinimum = info.minimumAllowed ? v >= info.minimum : v > info.minimum;
        // Each figure is judged alone; a curb weight above its axle's rating passes here.
        if (std::isfinite(v) && aboveMinimum && v <= info.maximum) continue;
        lines.push_back(fmt::format("{} ({}) is {} from {}; it must be {} {} and at most {}", info.label,
                                    orvane::rawValue(info.input), v, sourceName(info, source(info.input)),
                                    info.minimumAllowed ? "at least" : "above", info.minimum, info.maximum));
    }
    return lines;
}

VanRatings BuildSheetInputs::ratings() const {
    // Filled by position, and all members are doubles, so the order must follow VanRatings; a
    // swapped pair would still compile.
    return {value(SheetInput::curbFrontKg),          value(SheetInput::curbRearKg),
            value(SheetInput::frontAxleRatingKg),    value(SheetInput::rearAxleRatingKg),
            value(SheetInput::grossVehicleRatingKg), value(SheetInput::crewAndGearFrontKg),
            value(SheetInput::crewAndGearRearKg)};
}

EnergyWhatIfs BuildSheetInputs::whatIfs() const {
    // The same holds here for the member order of EnergyWhatIfs.
    return {value(SheetInput::winterSunHours), value(SheetInput::springAutumnSunHours),
            value(SheetInput::summerSunHours), value(SheetInput::lfpUsable01),
            value(SheetInput::agmUsable01),    value(SheetInput::waterUseGallonsPerDay)};
}

std::optional<double> parseSheetNumber(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    // The fixed format takes no exponent, so "1e3" stops at the "e" and is refused for what is
    // left over, as are "12kg" and "2,5". A leading space or plus sign fails as well, whatever the
    // locale.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // from_chars() reads "inf" and "nan" as numbers, hence the finite test. Negative numbers pass
    // and are left to problems().
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace trailwick
