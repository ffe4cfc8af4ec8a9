#pragma once
// Every figure of a plan, from its placement, in one struct that the window,
// the report and the sheets read; PlanFigurePass fills it. Masses in kg,
// lengths in metres, energy in Wh a day.

#include <array>
#include <cstddef>
#include <vector>

#include "Platform/Core/RawEnum.h"
#include "Trailwick3D/Plan/PlanGeometry.h"
#include "Trailwick3D/Plan/PlanWiring.h"

namespace trailwick::plan {

/// over: above the rating; buffer: within the plan's safety buffer of it.
enum class LimitStatus { clear, buffer, over };

struct RatedLoad {
    double loadKg = 0;
    double ratingKg = 0;
    double marginKg = 0;       // rating − load; negative when over
    double marginPercent = 0;  // of the rating
    LimitStatus status = LimitStatus::clear;
    bool operator==(const RatedLoad&) const = default;
};

struct WheelFigures {
    double loadKg = 0;
    RatedLoad againstHalfAxle;  // half the axle's rating
    RatedLoad againstTyre;      // the tyre's load rating
    bool operator==(const WheelFigures&) const = default;
};

struct AxleFigures {
    double addedKg = 0;  // the plan's parts (with the fixings) on this axle
    RatedLoad axle;      // curb + added against the axle's rating
    WheelFigures left, right;
    bool operator==(const AxleFigures&) const = default;
};

enum class TripStage { departure, midTrip, end };

/// The plan with the fresh tanks full and grey empty (departure), both half
/// (mid-trip), fresh empty and grey full (end).
struct TripScenario {
    TripStage stage = TripStage::departure;
    double totalKg = 0;  // the whole van
    double frontKg = 0;
    double rearKg = 0;
    bool operator==(const TripScenario&) const = default;
};

enum class Season { winter, springAutumn, summer };

/// "Winter", "Spring/autumn", "Summer".
inline const char* seasonName(Season season) {
    switch (season) {
        case Season::winter:
            return "Winter";
        case Season::springAutumn:
            return "Spring/autumn";
        case Season::summer:
            return "Summer";
    }
    return "";
}

struct SeasonEnergy {
    Season season = Season::winter;
    double sunHours = 0;
    double harvestWh = 0;     // from the panels' peak watts
    double netWh = 0;         // use − harvest − alternator − shore; ≤ 0: covered
    bool covered = false;     // the day's use is met without the bank
    double autonomyDays = 0;  // usable storage ÷ net (0 when covered)
    bool operator==(const SeasonEnergy&) const = default;
};

struct EnergyFigures {
    double directWh = 0;        // loads on the DC side
    double inverterFedWh = 0;   // what the inverter's loads take
    double inverterLossWh = 0;  // its conversion loss and idle draw
    double useWh = 0;           // direct + fed + loss
    double alternatorWh = 0;
    double shoreWh = 0;
    double storageWh = 0;  // nominal
    double usableWh = 0;   // by chemistry
    std::array<SeasonEnergy, 3> seasons{};
    bool operator==(const EnergyFigures&) const = default;
};

enum class WarningKind {
    overRating,          // an axle or the gross rating, static
    scenarioOverRating,  // an axle over its rating at one trip stage only
    wheelOverHalfAxle,
    wheelOverTyre,
    outsideZone,
    overlap,
    blocksDoor,
    withinBuffer,
    sideImbalance,
};

/// What a warning is about.
enum class RatedItem { none, frontAxle, rearAxle, gross, frontLeft, frontRight, rearLeft, rearRight };

/// One failed check, as data (the report words it). Worst first in the list.
struct PlanWarning {
    WarningKind kind = WarningKind::overRating;
    RatedItem item = RatedItem::none;
    TripStage stage = TripStage::departure;  // scenarioOverRating
    int partA = -1;                          // placed-part indices
    int partB = -1;
    int door = -1;       // the profile's door index
    double valueKg = 0;  // the load (or the share for imbalance)
    double limitKg = 0;  // its rating (or the threshold)
    double marginPercent = 0;
    bool operator==(const PlanWarning&) const = default;
};

struct PlanFigures {
    double partsKg = 0;    // the placed parts as listed
    double fixingsKg = 0;  // the allowance for fixings, wiring and sealant
    double wiringKg = 0;   // the circuits' copper, placed along their runs
    double addedKg = 0;    // parts + fixings + wiring
    double curbKg = 0;
    RatedLoad gross;           // curb + added against the gross rating
    double payloadLeftKg = 0;  // gross rating − curb − added
    AxleFigures front, rear;
    Vec3 centreOfGravityM;           // x, y in the van's frame; z above the ground
    double brakingShiftKg = 0;       // W·h·a / wheelbase, onto the front axle
    double frontUnderBrakingKg = 0;  // the static front load plus the shift
    std::array<TripScenario, 3> scenarios{};
    std::size_t worstFrontScenario = 0;
    std::size_t worstRearScenario = 0;
    EnergyFigures energy;
    double freshWaterL = 0;
    double freshWaterDays = 0;
    std::vector<PlanWarning> warnings;
    WiringFigures wiring;  // empty without the wiring tables

    bool allChecksPass() const { return warnings.empty() && wiring.warnings.empty(); }
    bool operator==(const PlanFigures&) const = default;
};

}  // namespace trailwick::plan

template <>
struct orvane::RawEnumNames<trailwick::plan::LimitStatus> {
    static constexpr std::array<std::string_view, 3> names{"clear", "buffer", "over"};
};
template <>
struct orvane::RawEnumNames<trailwick::plan::TripStage> {
    static constexpr std::array<std::string_view, 3> names{"departure", "midTrip", "end"};
};
template <>
struct orvane::RawEnumNames<trailwick::plan::Season> {
    static constexpr std::array<std::string_view, 3> names{"winter", "springAutumn", "summer"};
};
template <>
struct orvane::RawEnumNames<trailwick::plan::WarningKind> {
    static constexpr std::array<std::string_view, 9> names{"overRating",    "scenarioOverRating", "wheelOverHalfAxle",
                                                           "wheelOverTyre", "outsideZone",        "overlap",
                                                           "blocksDoor",    "withinBuffer",       "sideImbalance"};
};
template <>
struct orvane::RawEnumNames<trailwick::plan::RatedItem> {
    static constexpr std::array<std::string_view, 8> names{"none",      "frontAxle",  "rearAxle", "gross",
                                                           "frontLeft", "frontRight", "rearLeft", "rearRight"};
};
