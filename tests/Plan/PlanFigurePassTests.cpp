#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlanTestSupport.h"
#include "Trailwick3D/Plan/PlanFigurePass.h"

using namespace plan_test;

namespace {

constexpr double kTol = 1e-9;

int countWarnings(const PlanFigures& f, WarningKind kind) {
    int n = 0;
    for (const auto& w : f.warnings) n += w.kind == kind;
    return n;
}

}  // namespace

// -----------------------------------------------------------------------------
// Levers, worked on paper (4 m wheelbase, 2 m tracks, no curb weight)
// -----------------------------------------------------------------------------

TEST(PlanLoads, HandWorkedLevers) {
    struct Row {
        const char* name;
        Vec3 at;
        double front, rear, frontLeft, frontRight, rearLeft, rearRight;
    } rows[] = {
        // 100 kg over the front axle: all of it there, half on each wheel.
        {"at the front axle", {0, 0, 0}, 100, 0, 50, 50, 0, 0},
        // Over the rear axle: all of it on the rear.
        {"at the rear axle", {4, 0, 0}, 0, 100, 0, 0, 50, 50},
        // 1 m behind the rear axle: rear = 100 × 5 / 4 = 125, front = 100 − 125 = −25.
        {"1 m behind the rear axle", {5, 0, 0}, -25, 125, -12.5, -12.5, 62.5, 62.5},
        // Mid-wheelbase, 0.5 m right: 50 on each axle; right = 50 × (0.5 + 0.5 / 2) = 37.5.
        {"mid-wheelbase, 0.5 m right", {2, 0.5, 0}, 50, 50, 12.5, 37.5, 12.5, 37.5},
    };
    for (const Row& row : rows) {
        PlanFigurePass pass;
        const PlanFigures& f = pass.compute(leverPlan({mass(100, row.at)}));
        EXPECT_NEAR(f.front.axle.loadKg, row.front, kTol) << row.name;
        EXPECT_NEAR(f.rear.axle.loadKg, row.rear, kTol) << row.name;
        EXPECT_NEAR(f.front.left.loadKg, row.frontLeft, kTol) << row.name;
        EXPECT_NEAR(f.front.right.loadKg, row.frontRight, kTol) << row.name;
        EXPECT_NEAR(f.rear.left.loadKg, row.rearLeft, kTol) << row.name;
        EXPECT_NEAR(f.rear.right.loadKg, row.rearRight, kTol) << row.name;
        EXPECT_NEAR(f.front.axle.loadKg + f.rear.axle.loadKg, f.gross.loadKg, kTol) << row.name;
    }
}

TEST(PlanLoads, AxlesAlwaysAddUpToTheTotalAndAMoveRearwardShiftsMdOverWheelbase) {
    BuildPlan plan = defaultPlan();
    PlanFigurePass pass;
    const PlanFigures before = pass.compute(plan);
    EXPECT_NEAR(before.front.axle.loadKg + before.rear.axle.loadKg, before.gross.loadKg, 1e-9);
    // The tank (index 3) 0.3 m rearward: the rear gains m·d / wheelbase.
    const double m = plan.parts[3].spec.massKg();
    plan.parts[3].positionM.x += 0.3;
    const PlanFigures after = pass.compute(plan);
    EXPECT_NEAR(after.rear.axle.loadKg - before.rear.axle.loadKg, m * 0.3 / plan.profile.wheelbaseM, 1e-9);
    EXPECT_NEAR(after.front.axle.loadKg - before.front.axle.loadKg, -m * 0.3 / plan.profile.wheelbaseM, 1e-9);
    EXPECT_NEAR(after.front.axle.loadKg + after.rear.axle.loadKg, after.gross.loadKg, 1e-9);
}

TEST(PlanLoads, BrakingShiftIsWeightTimesHeightTimesDecelerationOverWheelbase) {
    // 1000 kg at 1.5 m above the floor, floor 0.5 m up: h = 2 m.
    // ΔW = 1000 × 2 × 0.8 / 4 = 400 kg onto the front axle.
    BuildPlan plan = leverPlan({mass(1000, {2, 0, 1.5})});
    PlanFigurePass pass;
    const PlanFigures& f = pass.compute(plan);
    EXPECT_NEAR(f.centreOfGravityM.z, 2.0, kTol);
    EXPECT_NEAR(f.brakingShiftKg, 400.0, kTol);
    EXPECT_NEAR(f.frontUnderBrakingKg, 500.0 + 400.0, kTol);
}

TEST(PlanLoads, FixingsAllowanceIsItsOwnLineAndLeavesTheCrewOut) {
    BuildPlan plan = leverPlan({mass(200, {2, 0, 0}), mass(80, {1, 0, 0}, "occupant")});
    plan.parts[1].spec.category = PartCategory::crew;
    plan.settings.fixingsAllowance01 = 0.05;
    PlanFigurePass pass;
    const PlanFigures& f = pass.compute(plan);
    EXPECT_NEAR(f.partsKg, 280, kTol);
    EXPECT_NEAR(f.fixingsKg, 10, kTol);  // 5 % of the 200 kg build, none on the occupant
    EXPECT_NEAR(f.addedKg, 290, kTol);
}

// -----------------------------------------------------------------------------
// A worked plan on a real van's figures
// -----------------------------------------------------------------------------

// A Sprinter 2500 high roof, 170 in wheelbase (4.318 m): door-jamb ratings
// GVWR 9,050 lb = 4,105 kg, GAWR front 4,410 lb = 2,000 kg, rear 5,360 lb =
// 2,431 kg; tyres LT245/75R16 load index 120 = 1,400 kg; tracks 1.72 m front,
// 1.71 m rear (brochure); curb on a weigh ticket 1,480 kg front, 1,170 kg rear.
//
// Parts (kg, x, y):   bed 90 at 5.2, 0;  tank 12 + 100 L water at 4.9, +0.5;
// galley 100 at 3.0, −0.6;  two occupants 80 + 65 at 0.5, −0.4 and 0.5, +0.4.
//   added = 90 + 112 + 100 + 145 = 447 kg
//   Σm·x = 468 + 548.8 + 300 + 72.5 = 1389.3;  rear added = 1389.3 / 4.318 = 321.7462
//   front added = 447 − 321.7462 = 125.2538
//   front = 1480 + 125.2538 = 1605.2538 (margin 394.7462, 19.74 %)
//   rear  = 1170 + 321.7462 = 1491.7462 (margin 939.2538, 38.64 %)
//   gross = 2650 + 447 = 3097 (payload left 1008 kg)
//   rear right: half the rear curb, 585, plus each part's rear share × (0.5 + y / 1.71):
//     bed 90 × 5.2 / 4.318 = 108.3835 × 0.5 = 54.1918
//     tank 112 × 4.9 / 4.318 = 127.0959 × 0.7924 = 100.7105
//     galley 100 × 3.0 / 4.318 = 69.4766 × 0.1491 = 10.3605
//     occupants 9.2635 × 0.2661 + 7.5266 × 0.7339 = 2.4649 + 5.5239
//     rear right = 585 + 54.1918 + 100.7105 + 10.3605 + 2.4649 + 5.5239 = 758.2516
TEST(PlanWorked, SprinterOnItsDoorJambFigures) {
    VanProfile van = leverVan();
    van.wheelbaseM = 4.318;
    van.frontTrackM = 1.72;
    van.rearTrackM = 1.71;
    van.curbFrontKg = 1480;
    van.curbRearKg = 1170;
    van.frontAxleRatingKg = 2000;
    van.rearAxleRatingKg = 2431;
    van.grossRatingKg = 4105;
    van.tyreRatingKg = 1400;
    BuildPlan plan;
    plan.profile = van;
    plan.settings.fixingsAllowance01 = 0;
    PlacedPart tank = mass(12, {4.9, 0.5, 0.2}, "tank");
    tank.spec.fluid = FluidKind::freshWater;
    tank.spec.fluidCapacityL = 100;
    tank.spec.fluidDensityKgPerL = 1;
    tank.spec.fillLevel01 = 1;
    plan.parts = {mass(90, {5.2, 0, 0.5}, "bed"), tank, mass(100, {3.0, -0.6, 0.45}, "galley"),
                  mass(80, {0.5, -0.4, 0.5}, "driver"), mass(65, {0.5, 0.4, 0.5}, "passenger")};
    PlanFigurePass pass;
    const PlanFigures& f = pass.compute(plan);
    EXPECT_NEAR(f.addedKg, 447, 1e-9);
    EXPECT_NEAR(f.rear.addedKg, 321.7462, 1e-4);
    EXPECT_NEAR(f.front.axle.loadKg, 1605.2538, 1e-4);
    EXPECT_NEAR(f.front.axle.marginPercent, 19.7373, 1e-4);
    EXPECT_NEAR(f.rear.axle.loadKg, 1491.7462, 1e-4);
    EXPECT_NEAR(f.rear.axle.marginKg, 939.2538, 1e-4);
    EXPECT_NEAR(f.gross.loadKg, 3097, 1e-9);
    EXPECT_NEAR(f.payloadLeftKg, 1008, 1e-9);
    EXPECT_NEAR(f.rear.right.loadKg, 758.2516, 1e-3);
    EXPECT_TRUE(f.allChecksPass());
}

// -----------------------------------------------------------------------------
// Ratings, wheels and trip scenarios
// -----------------------------------------------------------------------------

TEST(PlanRatings, AWheelOverHalfItsAxleOrItsTyreIsWarnedWhileItsAxleIsWithinRating) {
    // Rear axle rated 1000 kg: 900 kg hard to the right puts most on one wheel.
    BuildPlan plan = leverPlan({mass(900, {4, 0.9, 0})});
    plan.profile.rearAxleRatingKg = 1000;
    plan.profile.tyreRatingKg = 800;
    plan.settings.safetyBuffer01 = 0;
    PlanFigurePass pass;
    const PlanFigures& f = pass.compute(plan);
    // right = 900 × (0.5 + 0.9 / 2) = 855 kg: over 500 (half of 1000) and over the 800 kg tyre.
    EXPECT_NEAR(f.rear.right.loadKg, 855, kTol);
    EXPECT_EQ(f.rear.axle.status, LimitStatus::clear);
    EXPECT_EQ(countWarnings(f, WarningKind::overRating), 0);
    EXPECT_EQ(countWarnings(f, WarningKind::wheelOverHalfAxle), 1);
    EXPECT_EQ(countWarnings(f, WarningKind::wheelOverTyre), 1);
    EXPECT_EQ(f.warnings.front().kind, WarningKind::wheelOverTyre);  // a tyre over its rating comes first
    EXPECT_EQ(f.warnings.front().item, RatedItem::rearRight);
}

TEST(PlanRatings, WarningsComeWorstFirstAndTheBufferIsWarnedBeforeTheRating) {
    BuildPlan plan = leverPlan({mass(950, {4, 0, 0}), mass(1200, {0, 0, 0})});
    plan.profile.rearAxleRatingKg = 1000;   // 950: inside the 10 % buffer
    plan.profile.frontAxleRatingKg = 1000;  // 1200: over by 20 %
    PlanFigurePass pass;
    const PlanFigures& f = pass.compute(plan);
    ASSERT_GE(f.warnings.size(), 2u);
    EXPECT_EQ(f.warnings[0].kind, WarningKind::overRating);
    EXPECT_EQ(f.warnings[0].item, RatedItem::frontAxle);
    EXPECT_EQ(countWarnings(f, WarningKind::withinBuffer), 1);
}

TEST(PlanScenarios, TheWorstCasePerAxleIsPickedAcrossTheTrip) {
    // A fresh tank ahead of the axles' middle, a grey tank behind the rear axle:
    // departure (fresh full) loads the front most, the end (grey full) the rear.
    PlacedPart fresh = mass(10, {1, 0, 0}, "fresh");
    fresh.spec.fluid = FluidKind::freshWater;
    fresh.spec.fluidCapacityL = 100;
    fresh.spec.fluidDensityKgPerL = 1;
    PlacedPart grey = mass(5, {5, 0, 0}, "grey");
    grey.spec.fluid = FluidKind::greyWater;
    grey.spec.fluidCapacityL = 80;
    grey.spec.fluidDensityKgPerL = 1;
    BuildPlan plan = leverPlan({fresh, grey});
    plan.profile.rearAxleRatingKg = 100;  // the end's rear load is over, the plan as it stands is not
    PlanFigurePass pass;
    const PlanFigures& f = pass.compute(plan);
    EXPECT_EQ(f.scenarios[f.worstFrontScenario].stage, TripStage::departure);
    EXPECT_EQ(f.scenarios[f.worstRearScenario].stage, TripStage::end);
    // End: grey 85 kg × 5 / 4 = 106.25 + fresh 10 × 1 / 4 = 2.5 → 108.75 kg on the rear.
    EXPECT_NEAR(f.scenarios[2].rearKg, 108.75, kTol);
    ASSERT_EQ(countWarnings(f, WarningKind::scenarioOverRating), 1);
    for (const auto& w : f.warnings) {
        if (w.kind == WarningKind::scenarioOverRating) {
            EXPECT_EQ(w.stage, TripStage::end);
        }
    }
}

// -----------------------------------------------------------------------------
// Placement checks
// -----------------------------------------------------------------------------

namespace {

PlacedPart box(const char* id, Vec3 at, Vec3 size, Zone zone = Zone::cargo) {
    PlacedPart p = mass(10, at, id);
    p.spec.sizeM = size;
    p.spec.zone = zone;
    return p;
}

}  // namespace

TEST(PlanChecks, OverlapTellsABatteryUnderTheBedFromTwoTanksInOnePlace) {
    const PlacedPart bed = box("bed", {3, 0, 0.55}, {1.9, 1.5, 0.2});
    const PlacedPart battery = box("battery", {3, -0.3, 0.12}, {0.5, 0.25, 0.24});
    const PlacedPart tankA = box("tankA", {1, 0.5, 0.2}, {0.8, 0.4, 0.4});
    const PlacedPart tankB = box("tankB", {1.1, 0.5, 0.2}, {0.8, 0.4, 0.4});
    PlanFigurePass pass;
    EXPECT_EQ(countWarnings(pass.compute(leverPlan({bed, battery})), WarningKind::overlap), 0);
    const PlanFigures& f = pass.compute(leverPlan({bed, battery, tankA, tankB}));
    ASSERT_EQ(countWarnings(f, WarningKind::overlap), 1);
    for (const auto& w : f.warnings) {
        if (w.kind != WarningKind::overlap) continue;
        EXPECT_EQ(w.partA, 2);
        EXPECT_EQ(w.partB, 3);
    }
}

TEST(PlanChecks, ZonesTakeWhatBelongsThere) {
    struct Row {
        const char* name;
        PlacedPart part;
        bool outside;
    } rows[] = {
        {"a roof rack on the roof", box("rack", {3, 0, 2.2}, {3.6, 1.6, 0.1}, Zone::roof), false},
        {"a tank (a cargo part) on the roof", box("tank", {3, 0, 2.3}, {0.8, 0.4, 0.4}, Zone::cargo), true},
        {"a tank in the cargo area", box("tank", {3, 0, 0.2}, {0.8, 0.4, 0.4}, Zone::cargo), false},
        {"a part for a zone the van lacks", box("ladder", {6.2, 0, 1}, {0.1, 0.4, 1.7}, Zone::rearOutside), true},
    };
    for (const Row& row : rows) {
        PlanFigurePass pass;
        EXPECT_EQ(countWarnings(pass.compute(leverPlan({row.part})), WarningKind::outsideZone), row.outside ? 1 : 0)
            << row.name;
    }
}

TEST(PlanChecks, APartInADoorOpeningIsNamed) {
    BuildPlan plan =
        leverPlan({box("clear", {3, -0.5, 0.3}, {0.5, 0.5, 0.6}), box("blocking", {1.5, 0.8, 0.3}, {0.5, 0.3, 0.6})});
    plan.profile.doors = {{"Sliding door", {{1, 0.7, 0}, {2.3, 1, 2}}}};
    PlanFigurePass pass;
    const PlanFigures& f = pass.compute(plan);
    ASSERT_EQ(countWarnings(f, WarningKind::blocksDoor), 1);
    EXPECT_EQ(f.warnings.front().partA, 1);
    EXPECT_EQ(f.warnings.front().door, 0);
}

TEST(PlanChecks, TheDefaultPlanPassesEveryCheck) {
    PlanFigurePass pass;
    const PlanFigures& f = pass.compute(defaultPlan());
    EXPECT_TRUE(f.allChecksPass()) << f.warnings.size() << " warnings, the first of kind "
                                   << orvane::rawValue(f.warnings.front().kind);
}

TEST(PlanChecks, OnTheDefaultVanARoofRackAndARearLadderAreWhereTheyBelong) {
    BuildPlan plan = defaultPlan();
    const PartsCatalog& catalog = shippedCatalog();
    PlanFigurePass pass;
    struct Row {
        const char* name;
        const char* partId;
        Vec3 at;
        bool passes;
    } rows[] = {
        {"a roof rack on the roof, over the panels' rails", "roof-rack", {4.2, 0, 2.5}, true},
        {"a ladder on the rear doors", "rear-ladder", {6.31, 0, 0.9}, true},
        {"a bike rack behind the doors", "bike-rack-2", {6.45, 0, 0.6}, true},
        {"a fresh tank on the roof", "fresh-tank-20gal", {2.2, 0.3, 2.3}, false},
        {"a gear box in the sliding door", "gear-box-60l", {2.2, 0.65, 0.2}, false},
    };
    for (const Row& row : rows) {
        BuildPlan withPart = plan;
        withPart.parts.push_back({row.partId, *catalog.find(row.partId), row.at, 0});
        const PlanFigures& f = pass.compute(withPart);
        EXPECT_EQ(f.allChecksPass(), row.passes) << row.name << ": " << f.warnings.size() << " warnings";
    }
}
