/*
 * Turns a store's readings into the facts a build sheet prints: load per axle, margins to the
 * ratings, battery charge by day and days of water. The readings are first copied into a
 * StoreFigures; what follows is plain arithmetic on that snapshot and the sheet's inputs, with no
 * further calls to the store. BuildSheetFacts::make runs the steps in the order they depend on
 * each other: the checks before the warnings drawn from them, and a DailyEnergyModel for each sky
 * before its charge curve. The what-ifs go through the same energy model with other sun-hours and
 * usable shares.
 */
#include "Trailwick3D/BuildSheet/BuildSheetModel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace trailwick {

// -----------------------------------------------------------------------------
// The store's figures
// -----------------------------------------------------------------------------

StoreFigures StoreFigures::read(const TrailwickStore& store) {
    StoreFigures f;
    f.statusBanner = store.statusBanner();
    f.murphyBedDown = store.murphyBedDown();
    f.solarCloudCover = store.solarCloudCover();
    f.waterTankGallons = store.waterTankGallons();
    f.batteryAh = store.batteryAh();
    f.sunElevationDeg = store.sunElevationDeg();
    f.waterMassKg = store.waterMassKg();
    f.batteryMassKg = store.batteryMassKg();
    f.galleyAndBedKg = TrailwickStore::galleyAndBedKg();
    f.totalBuildMassKg = store.totalBuildMassKg();
    f.frontAxlePercent = store.frontAxlePercent();
    f.rearAxlePercent = store.rearAxlePercent();
    f.isAxleBalanced = store.isAxleBalanced();
    f.liveSolarWatts = store.liveSolarWatts();
    f.offGridDays = store.offGridDays();

    // A second store with the same build answers for both skies; its clock
    // stands at 0, where the cloudy drift sits at its average.
    TrailwickStore probe;
    // The build goes in before any reading, and the sky is set again before each pair of readings,
    // so the two pairs differ by cloud cover alone. The caller's store keeps its own sky.
    probe.setWaterTankGallons(store.waterTankGallons());
    probe.setBatteryAh(store.batteryAh());
    probe.setSunElevationDeg(store.sunElevationDeg());
    probe.setSolarCloudCover(false);
    f.clearSkyWatts = probe.liveSolarWatts();
    f.clearSkyOffGridDays = probe.offGridDays();
    probe.setSolarCloudCover(true);
    f.cloudySkyWatts = probe.liveSolarWatts();
    f.cloudySkyOffGridDays = probe.offGridDays();
    return f;
}

// -----------------------------------------------------------------------------
// Axles and ratings
// -----------------------------------------------------------------------------

AxleLoad buildLoadPerAxle(const StoreFigures& figures) {
    // The percentages are ints, but multiplying by the mass first keeps the division in floating
    // point: 400 kg at 45 % gives 180 kg.
    return {figures.totalBuildMassKg * figures.frontAxlePercent / 100.0,
            figures.totalBuildMassKg * figures.rearAxlePercent / 100.0};
}

std::array<RatingCheck, 3> checkRatings(const StoreFigures& figures, const VanRatings& ratings) {
    const AxleLoad build = buildLoadPerAxle(figures);
    // One rule for all three loads. It divides by the rating, so a rating has to be above 0.
    auto check = [](RatedLoad load, double curb, double buildKg, double crew, double rating) {
        RatingCheck c;
        c.load = load;
        c.curbKg = curb;
        c.buildKg = buildKg;
        c.crewAndGearKg = crew;
        c.totalKg = curb + buildKg + crew;
        c.ratingKg = rating;
        c.marginKg = rating - c.totalKg;
        c.marginPercent = c.marginKg / rating * 100.0;
        // Both edges count as close: a load exactly at its rating, and a margin of exactly 5 %.
        // With a rating of 2000 kg and a load of 1930 kg the margin is 70 kg, or 3.5 %, which is
        // under the 100 kg limit and so close.
        c.status = c.marginKg < 0                ? MarginStatus::over
                   : c.marginKg <= 0.05 * rating ? MarginStatus::close
                                                 : MarginStatus::clear;
        return c;
    };
    // Front, rear, gross: the margins table prints its rows in this order, and warnings of equal
    // margin keep it.
    return {
        check(RatedLoad::frontAxle, ratings.curbFrontKg, build.frontKg, ratings.crewAndGearFrontKg,
              ratings.frontAxleRatingKg),
        check(RatedLoad::rearAxle, ratings.curbRearKg, build.rearKg, ratings.crewAndGearRearKg,
              ratings.rearAxleRatingKg),
        // The whole build, not the sum of the rounded axle shares.
        check(RatedLoad::grossVehicle, ratings.curbFrontKg + ratings.curbRearKg, figures.totalBuildMassKg,
              ratings.crewAndGearFrontKg + ratings.crewAndGearRearKg, ratings.grossVehicleRatingKg),
    };
}

std::string ratedLoadName(RatedLoad load) {
    switch (load) {
        case RatedLoad::frontAxle:
            return "Front axle";
        case RatedLoad::rearAxle:
            return "Rear axle";
        case RatedLoad::grossVehicle:
            return "Gross vehicle";
    }
    return {};
}

std::string marginKgText(double kg) {
    // Less than half a kilogram still shows which side of the rating it is on.
    if (kg != 0 && std::abs(kg) < 0.5) return fmt::format("{:.1f} kg", kg);
    // An exact 0 also lands here and reads "0 kg".
    return fmt::format("{:.0f} kg", kg);
}

std::vector<std::string> warningLines(const std::array<RatingCheck, 3>& checks) {
    // Pointers into the caller's array, which outlives this call; the lines built from them are
    // copies.
    std::vector<const RatingCheck*> flagged;
    for (const auto& c : checks) {
        if (c.status != MarginStatus::clear) flagged.push_back(&c);
    }
    // Ascending percent puts the most negative margin first, so -3 % comes before 1.5 %.
    std::stable_sort(flagged.begin(), flagged.end(),
                     [](const RatingCheck* a, const RatingCheck* b) { return a->marginPercent < b->marginPercent; });
    std::vector<std::string> lines;
    for (const RatingCheck* c : flagged) {
        if (c->status == MarginStatus::over) {
            // The margin is negative here, so it is negated for the text: -40 kg reads "by 40 kg".
            // The page's warnings() looks for " over " to choose its colour, so this wording has
            // to keep it and the other message has to do without it.
            lines.push_back(fmt::format("WARNING: {} over its rating by {} ({:.1f} %)", ratedLoadName(c->load),
                                        marginKgText(-c->marginKg), -c->marginPercent));
        } else {
            lines.push_back(fmt::format("WARNING: {} within 5 % of its rating: {} ({:.1f} %) to spare",
                                        ratedLoadName(c->load), marginKgText(c->marginKg), c->marginPercent));
        }
    }
    return lines;
}

// -----------------------------------------------------------------------------
// Energy
// -----------------------------------------------------------------------------

// The order of operations is the store's, so that the store's case comes out
// bit for bit the same.
double DailyEnergyModel::storedKWh() const { return batteryAh * kPackVolts / 1000.0 * usable01; }

// 400 W over 4.8 sun-hours gives 1.92 kWh.
double DailyEnergyModel::harvestKWhPerDay() const { return solarWatts * sunHours / 1000.0; }

double DailyEnergyModel::netKWhPerDay() const {
    // The floor takes over once the harvest passes 1.6 kWh: 1.92 kWh leaves 0.28 to cover, which
    // is raised to 0.6. It also keeps the result above 0, so dividing by it is sound.
    return std::max(kDailyDrawKWh - harvestKWhPerDay(), kMinimumDailyNetKWh);
}

// 200 Ah stores 2.56 kWh with the whole bank usable; at 0.6 kWh a day that is about 4.3 days.
double DailyEnergyModel::days() const { return std::min(storedKWh() / netKWhPerDay(), kHorizonDays); }

bool DailyEnergyModel::outlastsHorizon() const { return storedKWh() / netKWhPerDay() >= kHorizonDays; }

double DailyEnergyModel::chargeKWhAfter(double day) const { return std::max(storedKWh() - netKWhPerDay() * day, 0.0); }

std::vector<ChargePoint> chargeOverHorizon(const DailyEnergyModel& model) {
    std::vector<ChargePoint> points;
    // Not capped at the horizon: a battery that lasts longer has its empty day past the loop and
    // gets no extra point.
    const double empty = model.storedKWh() / model.netKWhPerDay();
    for (int day = 0; day <= static_cast<int>(DailyEnergyModel::kHorizonDays); ++day) {
        // An empty day of 4.3 is added between days 4 and 5. One that falls on a whole day needs
        // no extra point, as chargeKWhAfter already gives 0 there.
        if (empty > day - 1 && empty < day && day > 0) points.push_back({empty, 0.0});
        points.push_back({static_cast<double>(day), model.chargeKWhAfter(day)});
    }
    return points;
}

std::string seasonName(Season season) {
    switch (season) {
        case Season::winter:
            return "Winter";
        case Season::springAutumn:
            return "Spring/autumn";
        case Season::summer:
            return "Summer";
    }
    return {};
}

std::string chemistryName(Chemistry chemistry) {
    switch (chemistry) {
        case Chemistry::lithiumIronPhosphate:
            return "LiFePO4";
        case Chemistry::agm:
            return "AGM";
    }
    return {};
}

std::vector<EnergyWhatIf> energyWhatIfs(const StoreFigures& figures, const EnergyWhatIfs& whatIfs) {
    const std::pair<Season, double> seasons[] = {{Season::winter, whatIfs.winterSunHours},
                                                 {Season::springAutumn, whatIfs.springAutumnSunHours},
                                                 {Season::summer, whatIfs.summerSunHours}};
    const std::pair<Chemistry, double> chemistries[] = {{Chemistry::lithiumIronPhosphate, whatIfs.lfpUsable01},
                                                        {Chemistry::agm, whatIfs.agmUsable01}};
    std::vector<EnergyWhatIf> cases;
    // Season outside, chemistry inside: the page's table reads the cases in pairs, LiFePO4 then
    // AGM, and its chart expects the seasons in this order.
    for (const auto& [season, hours] : seasons) {
        for (const auto& [chemistry, usable] : chemistries) {
            EnergyWhatIf c;
            c.season = season;
            c.chemistry = chemistry;
            c.clear = {figures.batteryAh, figures.clearSkyWatts, hours, usable};
            c.cloudy = {figures.batteryAh, figures.cloudySkyWatts, hours, usable};
            cases.push_back(c);
        }
    }
    return cases;
}

// A negative tank counts as empty and gives 0 days; 30 gallons at 5 a day give 6.
double freshWaterDays(double tankGallons, double gallonsPerDay) { return std::max(tankGallons, 0.0) / gallonsPerDay; }

// -----------------------------------------------------------------------------
// Everything the sheet says
// -----------------------------------------------------------------------------

BuildSheetFacts BuildSheetFacts::make(const StoreFigures& figures, const BuildSheetInputs& inputs) {
    BuildSheetFacts facts;
    facts.figures = figures;
    facts.buildPerAxle = buildLoadPerAxle(figures);
    facts.checks = checkRatings(figures, inputs.ratings());
    facts.warnings = warningLines(facts.checks);
    // Sun-hours and usable share stay at their defaults, 4.8 and the whole bank, which is what
    // makes these two models match the store's own count.
    facts.clearSky = {figures.batteryAh, figures.clearSkyWatts};
    facts.cloudySky = {figures.batteryAh, figures.cloudySkyWatts};
    facts.clearSkyCharge = chargeOverHorizon(facts.clearSky);
    facts.cloudySkyCharge = chargeOverHorizon(facts.cloudySky);
    const EnergyWhatIfs whatIfs = inputs.whatIfs();
    facts.whatIfs = energyWhatIfs(figures, whatIfs);
    // The qualifier is needed: inside this member function the plain name finds the double field,
    // which can't be called.
    facts.freshWaterDays = trailwick::freshWaterDays(figures.waterTankGallons, whatIfs.waterUseGallonsPerDay);
    return facts;
}

}  // namespace trailwick
