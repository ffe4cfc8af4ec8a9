#pragma once
// What the build sheet says, worked out without a window: the store's
// figures as the app shows them, the load on each axle against the van's
// ratings, the battery's charge over two weeks under the store's own daily
// energy model, the seasonal and chemistry what-ifs that model leaves out,
// and how long the fresh water lasts.

#include <array>
#include <string>
#include <vector>

#include "Trailwick3D/BuildSheet/BuildSheetInputs.h"
#include "Trailwick3D/TrailwickStore.h"
#include "Trailwick3D/VanFigures.h"

namespace trailwick {

// -----------------------------------------------------------------------------
// The store's figures
// -----------------------------------------------------------------------------

/// The store's figures as the window shows them, and its off-grid days under
/// each sky. The cloudy sky's harvest drifts around 34 % of the base with
/// time; its average is what the store reads at the start of a cloudy spell
/// (the drift's sine is then 0), so that is the cloudy case here.
struct StoreFigures {
    std::string statusBanner;
    bool murphyBedDown = false;
    bool solarCloudCover = false;
    double waterTankGallons = 0;
    double batteryAh = 0;
    double sunElevationDeg = 0;
    double waterMassKg = 0;
    double batteryMassKg = 0;
    double galleyAndBedKg = 0;
    double totalBuildMassKg = 0;
    int frontAxlePercent = 0;
    int rearAxlePercent = 0;
    bool isAxleBalanced = false;
    int liveSolarWatts = 0;  // this moment's, as the window shows it
    double offGridDays = 0;
    int clearSkyWatts = 0;
    int cloudySkyWatts = 0;  // the cloudy sky's average
    double clearSkyOffGridDays = 0;
    double cloudySkyOffGridDays = 0;

    /// Reads `store`; the two skies are read from a second store holding the
    /// same build, so every figure is the store's own arithmetic.
    static StoreFigures read(const TrailwickStore& store);
    bool operator==(const StoreFigures&) const = default;
};

// -----------------------------------------------------------------------------
// Axles and ratings
// -----------------------------------------------------------------------------

/// The build's mass on each axle by the app's split (percent of the build).
struct AxleLoad {
    double frontKg = 0;
    double rearKg = 0;
};
AxleLoad buildLoadPerAxle(const StoreFigures& figures);

enum class RatedLoad { frontAxle, rearAxle, grossVehicle };
/// over: above the rating; close: within 5 % of it (the margin is at most
/// 5 % of the rating); clear: more room than that.
enum class MarginStatus { clear, close, over };

struct RatingCheck {
    RatedLoad load = RatedLoad::frontAxle;
    double curbKg = 0;
    double buildKg = 0;
    double crewAndGearKg = 0;
    double totalKg = 0;  // curb + build + crew and gear
    double ratingKg = 0;
    double marginKg = 0;       // rating − total; negative when over
    double marginPercent = 0;  // of the rating
    MarginStatus status = MarginStatus::clear;
};

/// Front axle, rear axle and the whole van against their ratings.
std::array<RatingCheck, 3> checkRatings(const StoreFigures& figures, const VanRatings& ratings);

/// A margin in whole kilograms ("149 kg"), or to a tenth below half a
/// kilogram ("0.3 kg") so that it never reads 0 when it is not.
std::string marginKgText(double kg);
/// "Front axle", "Rear axle", "Gross vehicle".
std::string ratedLoadName(RatedLoad load);
/// One line per rating exceeded or within 5 %, worst first; empty when all
/// have more room.
std::vector<std::string> warningLines(const std::array<RatingCheck, 3>& checks);
/// What the sheet says when no rating is exceeded or close.
inline constexpr std::string_view kAllRatingsClearLine = "All ratings kept with more than 5 % to spare";

// -----------------------------------------------------------------------------
// Energy
// -----------------------------------------------------------------------------

/// The store's daily energy model (its figures in VanFigures.h), opened up
/// so that it can be drawn day by day and asked what-ifs: the battery stores
/// its Ah at the pack's voltage, the roof harvests its wattage over the
/// store's sun-hours, the van draws its daily energy and at least the floor
/// of each day comes from the battery; the count stops at the horizon. With
/// the store's sun-hours and the whole bank usable it gives the store's
/// off-grid days exactly.
struct DailyEnergyModel {
    static constexpr double kPackVolts = van::kPackVolts;
    static constexpr double kStoreSunHours = van::kStoreSunHours;
    static constexpr double kDailyDrawKWh = van::kDailyDrawKWh;
    static constexpr double kMinimumDailyNetKWh = van::kMinimumDailyNetKWh;
    static constexpr double kHorizonDays = van::kHorizonDays;

    double batteryAh = 0;
    int solarWatts = 0;
    double sunHours = kStoreSunHours;
    double usable01 = 1.0;

    double storedKWh() const;
    double harvestKWhPerDay() const;
    double netKWhPerDay() const;
    /// The store's off-grid days: stored ÷ net, at most 14.
    double days() const;
    /// Whether the battery outlasts the 14 days (days() is then 14).
    bool outlastsHorizon() const;
    /// Charge left after `day` days, never below 0.
    double chargeKWhAfter(double day) const;
};

struct ChargePoint {
    double day = 0;
    double kWh = 0;
    bool operator==(const ChargePoint&) const = default;
};
/// The charge at the end of each day 0…14, with the day it runs out added
/// where that falls between two whole days (so a drawn line meets zero there).
std::vector<ChargePoint> chargeOverHorizon(const DailyEnergyModel& model);

enum class Season { winter, springAutumn, summer };
enum class Chemistry { lithiumIronPhosphate, agm };
std::string seasonName(Season season);           // "Winter", "Spring/autumn", "Summer"
std::string chemistryName(Chemistry chemistry);  // "LiFePO4", "AGM"

/// One what-if: a season's sun-hours and a chemistry's usable share, under a
/// clear sky and under the cloudy sky's average.
struct EnergyWhatIf {
    Season season = Season::winter;
    Chemistry chemistry = Chemistry::lithiumIronPhosphate;
    DailyEnergyModel clear;
    DailyEnergyModel cloudy;
};
/// Winter, spring/autumn and summer, each for lithium iron phosphate and AGM.
std::vector<EnergyWhatIf> energyWhatIfs(const StoreFigures& figures, const EnergyWhatIfs& whatIfs);

/// Days the fresh water lasts at `gallonsPerDay` (which must be above 0).
double freshWaterDays(double tankGallons, double gallonsPerDay);

// -----------------------------------------------------------------------------
// Everything the sheet says
// -----------------------------------------------------------------------------

struct BuildSheetFacts {
    StoreFigures figures;
    AxleLoad buildPerAxle;
    std::array<RatingCheck, 3> checks;
    std::vector<std::string> warnings;  // empty: every rating has more than 5 % room
    DailyEnergyModel clearSky;
    DailyEnergyModel cloudySky;  // the cloudy sky's average harvest
    std::vector<ChargePoint> clearSkyCharge;
    std::vector<ChargePoint> cloudySkyCharge;
    std::vector<EnergyWhatIf> whatIfs;
    double freshWaterDays = 0;

    static BuildSheetFacts make(const StoreFigures& figures, const BuildSheetInputs& inputs);
};

}  // namespace trailwick
