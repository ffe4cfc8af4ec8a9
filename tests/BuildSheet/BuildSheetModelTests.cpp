// What the build sheet says, against the store it is made from: its figures,
// the margins to the van's ratings and their warning lines, the two-week
// charge the chart draws, the what-ifs and the water line.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Trailwick3D/BuildSheet/BuildSheetModel.h"

using trailwick::BuildSheetFacts;
using trailwick::BuildSheetInputs;
using trailwick::ChargePoint;
using trailwick::Chemistry;
using trailwick::DailyEnergyModel;
using trailwick::MarginStatus;
using trailwick::RatedLoad;
using trailwick::Season;
using trailwick::SheetInput;
using trailwick::StoreFigures;
using trailwick::TrailwickStore;
using trailwick::VanRatings;

namespace {

// The three store settings that these tests vary; the rest of the store keeps its starting values.
struct Build {
    const char* name;
    double waterGallons;
    double batteryAh;
    double sunDeg;
};

// Covers both ends as well as the middle: an empty and a full tank, small and large banks, and a
// sun below the floor, where a second copy of the store's formulas would be most likely to drift
// from it.
const Build kBuilds[] = {
    {"the app's start", 36, 600, 58},       {"water at 8 gallons", 8, 600, 58},
    {"empty tank, small bank", 0, 200, 58}, {"full tank, largest bank", 45, 1000, 58},
    {"low winter sun", 36, 600, 15},        {"sun below the 12 degree floor", 20, 400, 5},
};

// The refresh comes last, so the status it works out covers all three new settings and not a
// mixture of old and new.
void setUp(TrailwickStore& store, const Build& build) {
    store.setWaterTankGallons(build.waterGallons);
    store.setBatteryAh(build.batteryAh);
    store.setSunElevationDeg(build.sunDeg);
    store.refreshStatus();
}

}  // namespace

// -----------------------------------------------------------------------------
// The store's figures
// -----------------------------------------------------------------------------

TEST(BuildSheetFigures, AreTheStoresOwnForEveryBuildAndBothSkies) {
    // Compares with exact equality, not a tolerance: the sheet must show the store's own numbers,
    // not a recalculation that comes close. A new store for each build keeps cloud cover from
    // carrying over.
    for (const Build& build : kBuilds) {
        TrailwickStore store;
        setUp(store, build);
        // Read while the sky is still clear. The cloudy figures in the result are therefore worked
        // out before the store itself is switched to cloud below, and must still match it.
        const StoreFigures f = StoreFigures::read(store);
        EXPECT_EQ(f.statusBanner, store.statusBanner()) << build.name;
        EXPECT_EQ(f.waterMassKg, store.waterMassKg()) << build.name;
        EXPECT_EQ(f.batteryMassKg, store.batteryMassKg()) << build.name;
        EXPECT_EQ(f.galleyAndBedKg, 295.0) << build.name;
        EXPECT_EQ(f.totalBuildMassKg, store.totalBuildMassKg()) << build.name;
        EXPECT_EQ(f.frontAxlePercent, store.frontAxlePercent()) << build.name;
        EXPECT_EQ(f.rearAxlePercent, store.rearAxlePercent()) << build.name;
        EXPECT_EQ(f.liveSolarWatts, store.liveSolarWatts()) << build.name;

        // The store itself under each sky, at the start of a cloudy spell.
        EXPECT_EQ(f.clearSkyWatts, store.liveSolarWatts()) << build.name;
        EXPECT_EQ(f.clearSkyOffGridDays, store.offGridDays()) << build.name;
        store.setSolarCloudCover(true);
        EXPECT_EQ(f.cloudySkyWatts, store.liveSolarWatts()) << build.name;
        EXPECT_EQ(f.cloudySkyOffGridDays, store.offGridDays()) << build.name;
    }
}

// Clear sky: 600 Ah at 12.8 V is 7.68 kWh, and 488 W over 4.8 h more than covers the 2.2 kWh
// drawn, so the net use is held at 0.6 and 7.68 / 0.6 gives 12.8 days. That equals the voltage
// only by chance. Cloudy: 2.2 - 0.8304 leaves 1.3696 kWh a day, or about 5.61 days.
TEST(BuildSheetFigures, TheStoresOwnCasesForTheStartingBuild) {
    TrailwickStore store;
    const StoreFigures f = StoreFigures::read(store);
    EXPECT_EQ(f.statusBanner, "Axle 46/54 \u00B7 502 kg Build \u00B7 488W MPPT");
    EXPECT_NEAR(f.totalBuildMassKg, 502.06, 1e-9);
    EXPECT_EQ(f.clearSkyWatts, 488);
    EXPECT_NEAR(f.clearSkyOffGridDays, 12.8, 1e-9);
    EXPECT_EQ(f.cloudySkyWatts, 173);
    EXPECT_NEAR(f.cloudySkyOffGridDays, 5.61, 0.005);
}

TEST(BuildSheetFigures, ReadingLeavesTheStoreAsItWas) {
    TrailwickStore store;
    store.setSolarCloudCover(true);
    // Two steps move the clock off its start, so a read that reset or stepped the store would show
    // up in simTime.
    store.step(1.0f / 60);
    store.step(1.0f / 60);
    const float simTime = store.simTime();
    // Taken before the read, so the comparison below also catches a read that disturbs the live
    // reading.
    const int watts = store.liveSolarWatts();
    const StoreFigures f = StoreFigures::read(store);
    EXPECT_EQ(store.simTime(), simTime);
    EXPECT_TRUE(store.solarCloudCover());
    EXPECT_EQ(f.liveSolarWatts, watts);  // this moment's, as the window shows it
    EXPECT_TRUE(f.solarCloudCover);
    // The cloudy case is the drift's average, not this moment's reading.
    TrailwickStore fresh;
    fresh.setSolarCloudCover(true);
    EXPECT_EQ(f.cloudySkyWatts, fresh.liveSolarWatts());
}

// -----------------------------------------------------------------------------
// Margins and warnings
// -----------------------------------------------------------------------------

TEST(BuildSheetMargins, AddedLoadPerAxleFollowsTheAppsSplit) {
    // The split is 46 % front and 54 % rear of the added mass alone; curb weight and crew are not
    // part of this figure.
    TrailwickStore store;
    const auto load = trailwick::buildLoadPerAxle(StoreFigures::read(store));
    EXPECT_NEAR(load.frontKg, 502.06 * 0.46, 1e-9);
    EXPECT_NEAR(load.rearKg, 502.06 * 0.54, 1e-9);
}

TEST(BuildSheetMargins, StatusAndWarningsForATableOfRatings) {
    // The starting build puts 230.95 kg on the front axle, 271.11 kg on the
    // rear, 502.06 kg in all; crew and gear 100 kg on each axle.
    TrailwickStore store;
    const StoreFigures figures = StoreFigures::read(store);
    const double frontLoad = 1400 + trailwick::buildLoadPerAxle(figures).frontKg + 100;
    struct Row {
        const char* name;
        VanRatings ratings;
        MarginStatus front, rear, gross;
        std::vector<std::string> warnings;
    };
    const Row rows[] = {
        {"under every rating",
         {1400, 1100, 2000, 2200, 4000, 100, 100},
         MarginStatus::clear,
         MarginStatus::clear,
         MarginStatus::clear,
         {}},
        // front load 1730.95: 69.05 kg to spare is 3.8 % of 1800
        {"front within 5 %",
         {1400, 1100, 1800, 2200, 4000, 100, 100},
         MarginStatus::close,
         MarginStatus::clear,
         MarginStatus::clear,
         {"WARNING: Front axle within 5 % of its rating: 69 kg (3.8 %) to spare"}},
        // rear load 1471.11 against 1450: over by 21.11 kg, 1.5 %
        {"over on the rear axle only",
         {1400, 1100, 2000, 1450, 4000, 100, 100},
         MarginStatus::clear,
         MarginStatus::over,
         MarginStatus::clear,
         {"WARNING: Rear axle over its rating by 21 kg (1.5 %)"}},
        // both axles have room, the whole van 3202.06 kg against 3100 does not
        {"over the gross rating",
         {1400, 1100, 2000, 2200, 3100, 100, 100},
         MarginStatus::clear,
         MarginStatus::clear,
         MarginStatus::over,
         {"WARNING: Gross vehicle over its rating by 102 kg (3.3 %)"}},
        // worst first: the rear is over, the gross rating close
        {"rear over and gross close",
         {1400, 1100, 2000, 1450, 3300, 100, 100},
         MarginStatus::clear,
         MarginStatus::over,
         MarginStatus::close,
         {"WARNING: Rear axle over its rating by 21 kg (1.5 %)",
          "WARNING: Gross vehicle within 5 % of its rating: 98 kg (3.0 %) to spare"}},
        // exactly at the rating is not over, but close
        {"front exactly at its rating",
         {1400, 1100, frontLoad, 2200, 4000, 100, 100},
         MarginStatus::close,
         MarginStatus::clear,
         MarginStatus::clear,
         {"WARNING: Front axle within 5 % of its rating: 0 kg (0.0 %) to spare"}},
    };
    for (const Row& row : rows) {
        const auto checks = trailwick::checkRatings(figures, row.ratings);
        ASSERT_EQ(checks[0].load, RatedLoad::frontAxle);
        ASSERT_EQ(checks[2].load, RatedLoad::grossVehicle);
        EXPECT_EQ(checks[0].status, row.front) << row.name;
        EXPECT_EQ(checks[1].status, row.rear) << row.name;
        EXPECT_EQ(checks[2].status, row.gross) << row.name;
        EXPECT_EQ(trailwick::warningLines(checks), row.warnings) << row.name;
        // Worked by hand: the build's 502.06 kg split 46/54 is 230.9476 kg
        // on the front and 271.1124 kg on the rear; every row has curbs of
        // 1400 and 1100 kg and 100 kg of crew and gear on each axle.
        EXPECT_NEAR(checks[0].totalKg, 1730.9476, 1e-9) << row.name;
        EXPECT_NEAR(checks[1].totalKg, 1471.1124, 1e-9) << row.name;
        EXPECT_NEAR(checks[2].totalKg, 3202.06, 1e-9) << row.name;
        EXPECT_NEAR(checks[0].marginKg, row.ratings.frontAxleRatingKg - 1730.9476, 1e-9) << row.name;
        EXPECT_NEAR(checks[1].marginKg, row.ratings.rearAxleRatingKg - 1471.1124, 1e-9) << row.name;
        EXPECT_NEAR(checks[2].marginKg, row.ratings.grossVehicleRatingKg - 3202.06, 1e-9) << row.name;
    }
    // 69.0524 kg to spare of 1800 kg is 3.836244 %; over by 21.1124 kg of 1450 is -1.456028 %.
    EXPECT_NEAR(trailwick::checkRatings(figures, rows[1].ratings)[0].marginPercent, 3.8362444, 1e-6);
    EXPECT_NEAR(trailwick::checkRatings(figures, rows[2].ratings)[1].marginPercent, -1.4560276, 1e-6);
}

// Crew and gear differ between the axles, 140 and 90 kg, so swapping front and rear would change
// the totals. The gross load is the sum of both axles: 1480 + 1170 curb, 502.06 build and 230 crew
// and gear.
TEST(BuildSheetMargins, LoadsAddCurbBuildAndCrew) {
    TrailwickStore store;
    const auto checks = trailwick::checkRatings(StoreFigures::read(store), {1480, 1170, 2000, 2430, 4100, 140, 90});
    EXPECT_NEAR(checks[0].totalKg, 1480 + 502.06 * 0.46 + 140, 1e-9);
    EXPECT_NEAR(checks[1].totalKg, 1170 + 502.06 * 0.54 + 90, 1e-9);
    EXPECT_NEAR(checks[2].totalKg, 2650 + 502.06 + 230, 1e-9);
    EXPECT_NEAR(checks[0].marginKg, 2000 - 1850.9476, 1e-9);
}

// -----------------------------------------------------------------------------
// Energy
// -----------------------------------------------------------------------------

TEST(BuildSheetEnergy, TheDailyModelIsTheStoresForEveryBuildAndSky) {
    for (const Build& build : kBuilds) {
        for (const bool cloudy : {false, true}) {
            // A new store for each sky, so the cloudy watts are those at the start of a spell.
            TrailwickStore store;
            setUp(store, build);
            store.setSolarCloudCover(cloudy);
            const DailyEnergyModel model{store.batteryAh(), store.liveSolarWatts()};
            EXPECT_EQ(model.days(), store.offGridDays()) << build.name << (cloudy ? ", cloudy" : ", clear");
        }
    }
}

TEST(BuildSheetEnergy, FourteenDaysOfChargeFollowTheDailyModel) {
    struct Row {
        const char* name;
        double batteryAh;
        int watts;
    };
    // Between them the rows reach both branches below and both point counts. The largest bank
    // holds 12.8 kWh, enough for 21.3 days at 0.6. The smallest holds 2.56 kWh and loses 2.032 a
    // day, so it is empty after about 1.26 days. 468.75 Ah is exactly 6 kWh, which 0.6 a day
    // empties on day 10.
    const Row rows[] = {
        {"clear sky, the app's start (net at its 0.6 kWh floor)", 600, 488},
        {"cloudy average, the app's start", 600, 173},
        {"largest bank under a clear sky lasts the fortnight", 1000, 488},
        {"smallest bank, least sun", 200, 35},
        {"runs out on day 10 exactly", 468.75, 488},
    };
    for (const Row& row : rows) {
        const DailyEnergyModel model{row.batteryAh, row.watts};
        const auto points = trailwick::chargeOverHorizon(model);
        // The expected charge and net use are worked out again here, apart from the model, so an
        // error in the model cannot hide itself.
        const double stored = row.batteryAh * 12.8 / 1000;
        // The 0.6 floor keeps the net use positive. At 488 W the plain difference is 2.2 - 2.3424,
        // below zero, and the charge would never run out.
        const double net = std::max(2.2 - row.watts * 4.8 / 1000, 0.6);
        // front() and back() are undefined on an empty vector, so the test stops here if there are
        // no points.
        ASSERT_FALSE(points.empty()) << row.name;
        EXPECT_EQ(points.front(), (ChargePoint{0, stored})) << row.name;
        EXPECT_EQ(points.back().day, 14) << row.name;
        // Every whole day is there, in order, at the model's charge.
        std::vector<double> wholeDays;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i > 0) {
                // Strictly rising days also rule out duplicates: a bank that empties on a whole
                // day must not get a second point for it.
                EXPECT_LT(points[i - 1].day, points[i].day) << row.name;
            }
            EXPECT_NEAR(points[i].kWh, std::max(stored - net * points[i].day, 0.0), 1e-12) << row.name;
            if (points[i].day == std::floor(points[i].day)) wholeDays.push_back(points[i].day);
        }
        // Days 0 to 14 with both ends included make 15.
        EXPECT_EQ(wholeDays.size(), 15u) << row.name;
        const double empty = stored / net;
        if (empty < 14) {
            // The day it runs out is a point of its own, where the line meets zero.
            const bool wholeDay = empty == std::floor(empty);
            // A run-out between whole days adds one point, such as 5.607 between days 5 and 6,
            // making 16. A run-out on day 10 falls on a point that is already there, so the count
            // stays 15.
            EXPECT_EQ(points.size(), wholeDay ? 15u : 16u) << row.name;
            bool found = false;
            // The charge at this point must be exactly zero, not a small remainder from rounding,
            // and its day must be the same number that days() returns.
            for (const auto& p : points) found = found || (p.day == empty && p.kWh == 0);
            EXPECT_TRUE(found) << row.name;
            EXPECT_EQ(model.days(), empty) << row.name;
            EXPECT_FALSE(model.outlastsHorizon()) << row.name;
        } else {
            EXPECT_EQ(points.size(), 15u) << row.name;
            // 0.6 can stand in for the net use here because the one row that reaches this branch
            // is at the floor: 12.8 - 8.4 leaves 4.4 kWh.
            EXPECT_NEAR(points.back().kWh, stored - 0.6 * 14, 1e-12) << row.name;
            EXPECT_TRUE(model.outlastsHorizon()) << row.name;
            // The count is capped at the horizon, so a bank good for 21.3 days still reports 14.
            // outlastsHorizon() is what tells this apart from running out on the last day.
            EXPECT_EQ(model.days(), 14) << row.name;
        }
    }
    // The app's start: empty on day 12.8 under a clear sky, 5.61 under clouds.
    EXPECT_NEAR(DailyEnergyModel({600, 488}).days(), 12.8, 1e-12);
    EXPECT_NEAR(DailyEnergyModel({600, 173}).days(), 5.607, 0.001);
}

// Summer sun and the lithium share are set to the app's own assumptions, which makes one case
// directly comparable with the store. The AGM share stays at its preset of 0.5, which the halving
// check below depends on.
TEST(BuildSheetEnergy, WhatIfsChangeOnlySunHoursAndUsableShare) {
    TrailwickStore store;
    const StoreFigures figures = StoreFigures::read(store);
    BuildSheetInputs inputs;
    inputs.set(SheetInput::winterSunHours, 1.5, trailwick::InputSource::flag);
    inputs.set(SheetInput::summerSunHours, 4.8, trailwick::InputSource::flag);
    inputs.set(SheetInput::lfpUsable01, 1.0, trailwick::InputSource::flag);
    const auto cases = trailwick::energyWhatIfs(figures, inputs.whatIfs());
    // The cases are read by position, so the count and both ends of the list are pinned before any
    // figures are compared.
    ASSERT_EQ(cases.size(), 6u);
    EXPECT_EQ(cases[0].season, Season::winter);
    EXPECT_EQ(cases[0].chemistry, Chemistry::lithiumIronPhosphate);
    EXPECT_EQ(cases[5].season, Season::summer);
    EXPECT_EQ(cases[5].chemistry, Chemistry::agm);

    // Summer at the app's 4.8 sun-hours with the whole bank is the app itself.
    EXPECT_EQ(cases[4].clear.days(), figures.clearSkyOffGridDays);
    EXPECT_EQ(cases[4].cloudy.days(), figures.cloudySkyOffGridDays);
    // AGM keeps half the bank: half the days wherever the count is not capped.
    EXPECT_NEAR(cases[5].cloudy.days(), 0.5 * cases[4].cloudy.days(), 1e-12);
    // Winter: 488 W over 1.5 h is 0.732 kWh against 2.2 drawn.
    EXPECT_NEAR(cases[0].clear.netKWhPerDay(), 2.2 - 0.732, 1e-12);
    // 7.68 / 1.468 is about 5.23 days. The net use is well above the 0.6 floor, so the winter
    // sun-hours really do shape this result.
    EXPECT_NEAR(cases[0].clear.days(), 7.68 / (2.2 - 0.732), 1e-12);
    EXPECT_LT(cases[0].clear.days(), cases[4].clear.days());
}

// Plain division of the tank by the daily use. An empty tank gives 0 days, not an error; a daily
// use of 0 would divide by zero, and the inputs report that value as a problem.
TEST(BuildSheetWater, DaysAtTheDailyUse) {
    EXPECT_DOUBLE_EQ(trailwick::freshWaterDays(36, 3), 12);
    EXPECT_DOUBLE_EQ(trailwick::freshWaterDays(0, 3), 0);
    EXPECT_DOUBLE_EQ(trailwick::freshWaterDays(45, 2.5), 18);
}

TEST(BuildSheetFacts, GatherTheFiguresWithTheInputs) {
    TrailwickStore store;
    BuildSheetInputs inputs;
    inputs.set(SheetInput::rearAxleRatingKg, 1450, trailwick::InputSource::flag);
    inputs.set(SheetInput::waterUseGallonsPerDay, 4, trailwick::InputSource::settings);
    const auto facts = BuildSheetFacts::make(StoreFigures::read(store), inputs);
    EXPECT_EQ(facts.checks[1].ratingKg, 1450);
    ASSERT_FALSE(facts.warnings.empty());
    EXPECT_NE(facts.warnings[0].find("Rear axle over"), std::string::npos);
    // Worked by hand for the default build: 600 Ah at 12.8 V store 7.68 kWh.
    // Under a clear sky 488 W over 4.8 h out-harvest the 2.2 kWh drawn, so
    // the floor of 0.6 kWh a day applies and the charge runs out at day 12.8.
    // Under the cloudy sky's average, 173 W (600 W x sin 58 deg x 0.34)
    // harvest 0.8304 kWh: 1.3696 kWh a day net, empty at day 5.607.
    ASSERT_EQ(facts.clearSkyCharge.size(), 16u);
    EXPECT_NEAR(facts.clearSkyCharge[0].kWh, 7.68, 1e-12);
    EXPECT_NEAR(facts.clearSkyCharge[5].kWh, 4.68, 1e-12);
    EXPECT_NEAR(facts.clearSkyCharge[13].day, 12.8, 1e-12);
    EXPECT_EQ(facts.clearSkyCharge[13].kWh, 0);
    EXPECT_EQ(facts.clearSkyCharge.back(), (trailwick::ChargePoint{14, 0}));
    ASSERT_EQ(facts.cloudySkyCharge.size(), 16u);
    EXPECT_NEAR(facts.cloudySkyCharge[1].kWh, 6.3104, 1e-12);
    EXPECT_NEAR(facts.cloudySkyCharge[6].day, 7.68 / 1.3696, 1e-12);
    EXPECT_EQ(facts.cloudySkyCharge[6].kWh, 0);
    EXPECT_EQ(facts.clearSky.days(), store.offGridDays());
    EXPECT_DOUBLE_EQ(facts.freshWaterDays, 9);
}
