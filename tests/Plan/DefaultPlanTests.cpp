/*
 * Checks that the default plan and the store describe the same van, then that water and battery
 * capacity carry over between the two. The first tests compare the default plan's mass, energy and
 * starting values with the store or its constants. The later ones swap in known tanks and banks
 * and copy values each way: planFollowsStore writes into the plan, storeFollowsPlan writes into
 * the store and returns messages. A test that changes one side has to call the matching function
 * before it compares.
 */
#include <gtest/gtest.h>

#include <string>

#include "PlanTestSupport.h"
#include "Trailwick3D/Plan/PlanFigurePass.h"
#include "Trailwick3D/Plan/StorePlanSync.h"
#include "Trailwick3D/TrailwickStore.h"
#include "Trailwick3D/VanFigures.h"

using namespace plan_test;
using trailwick::TrailwickStore;

// Each pair starts from a new store and plan, so no setting carries over from the pair before.
TEST(DefaultPlan, WeighsWhatTheStoreSaysAtEveryWaterAndBatterySetting) {
    const double gallons[] = {0, 8, 20.5, 36, 42, 45};
    const double amps[] = {200, 300, 600, 1000};
    for (const double g : gallons) {
        for (const double ah : amps) {
            TrailwickStore store;
            store.setWaterTankGallons(g);
            store.setBatteryAh(ah);
            BuildPlan plan = defaultPlan();
            planFollowsStore(store, plan);
            PlanFigurePass pass;
            const PlanFigures& f = pass.compute(plan);
            EXPECT_NEAR(f.addedKg, store.totalBuildMassKg(), 1e-9) << g << " gal, " << ah << " Ah";
            EXPECT_EQ(f.fixingsKg, 0);
            EXPECT_NEAR(*planFreshWaterGallons(plan), g, 1e-12);
            EXPECT_EQ(*planBankAh(plan), ah);
        }
    }
}

TEST(DefaultPlan, ItsDryPartsShareTheStoresGalleyAndBedMass) {
    // Sums the parts' dry mass only, so the water in the tank doesn't count towards it.
    double dry = 0;
    for (const auto& p : defaultPlan().parts) dry += p.spec.dryMassKg;
    EXPECT_NEAR(dry, trailwick::van::kGalleyAndBedKg, 1e-9);
}

TEST(DefaultPlan, ItsAppliancesUseTheStoresDailyEnergy) {
    PlanFigurePass pass;
    const PlanFigures& f = pass.compute(defaultPlan());
    EXPECT_NEAR(f.energy.useWh, trailwick::van::kDailyDrawKWh * 1000, 1e-9);
    EXPECT_EQ(f.energy.alternatorWh, 0);
    EXPECT_EQ(f.energy.shoreWh, 0);
    // The bank the store counts: 600 Ah at 12.8 V.
    EXPECT_NEAR(f.energy.storageWh, trailwick::van::kStartBatteryAh * trailwick::van::kPackVolts, 1e-9);
}

TEST(DefaultPlan, StartsWithTheStoresStartingValues) {
    const TrailwickStore store;
    const BuildPlan plan = defaultPlan();
    EXPECT_NEAR(*planFreshWaterGallons(plan), store.waterTankGallons(), 1e-12);
    EXPECT_EQ(*planBankAh(plan), store.batteryAh());
}

// -----------------------------------------------------------------------------
// The store and the plan's tanks and banks
// -----------------------------------------------------------------------------

namespace {

// Removes the default plan's own fresh water tanks and batteries, then appends the new ones, tanks
// first and banks last; tests find the banks by that order. Each tank is half full, 10 of 20 gal,
// and the banks have 100, 200, ... Ah, so their shares differ.
BuildPlan withTanksAndBanks(int tanks, int banks) {
    BuildPlan plan = defaultPlan();
    std::vector<PlacedPart> kept;
    for (const auto& p : plan.parts) {
        const bool tank = p.spec.fluid == FluidKind::freshWater;
        const bool bank = p.spec.power == PowerRole::battery;
        if (!tank && !bank) kept.push_back(p);
    }
    const PartsCatalog& catalog = shippedCatalog();
    for (int i = 0; i < tanks; ++i) {
        PlacedPart t{"fresh-tank-20gal", *catalog.find("fresh-tank-20gal"), {2.0 + i, 0.5, 0.2}, 0};
        t.spec.fillLevel01 = 0.5;
        kept.push_back(t);
    }
    for (int i = 0; i < banks; ++i) {
        PlacedPart b{"lfp-100ah", *catalog.find("lfp-100ah"), {4.0 + 0.4 * i, -0.3, 0.11}, 0};
        b.spec.capacityAh = 100.0 * (i + 1);
        kept.push_back(b);
    }
    plan.parts = kept;
    return plan;
}

}  // namespace

TEST(StorePlanSync, TwoTanksAndTwoBanksAddUpAndFollowTheStoreTogether) {
    BuildPlan plan = withTanksAndBanks(2, 2);
    // Two 20 gal tanks at half: 20 gal; banks of 100 and 200 Ah: 300 Ah.
    EXPECT_NEAR(*planFreshWaterGallons(plan), 20, 1e-9);
    EXPECT_EQ(*planBankAh(plan), 300);
    TrailwickStore store;
    EXPECT_TRUE(storeFollowsPlan(plan, store).empty());
    EXPECT_NEAR(store.waterTankGallons(), 20, 1e-9);
    EXPECT_EQ(store.batteryAh(), 300);

    store.setWaterTankGallons(30);
    store.setBatteryAh(600);
    ASSERT_TRUE(planFollowsStore(store, plan));
    // Both tanks at the same level (30 of 40 gal); the banks keep their 1 : 2 shares.
    for (const auto& p : plan.parts) {
        if (p.spec.fluid == FluidKind::freshWater) {
            EXPECT_NEAR(p.spec.fillLevel01, 0.75, 1e-12);
        }
    }
    // The banks are the last two parts. 600 Ah is twice the 300 they had, so 100 becomes 200 and
    // 200 becomes 400.
    EXPECT_EQ(plan.parts[plan.parts.size() - 2].spec.capacityAh, 200);
    EXPECT_EQ(plan.parts.back().spec.capacityAh, 400);
}

// Three tanks hold 60 gal, so 7 gal goes in as a level of 7/60, which a binary fraction can't hold
// exactly. Coming back a hair under 7 it would be truncated to 6, so these checks allow no
// tolerance.
TEST(StorePlanSync, AStoreValueThatWentIntoThePlanComesBackWhole) {
    BuildPlan plan = withTanksAndBanks(3, 2);
    TrailwickStore store;
    for (double gallons : {36.0, 7.0, 41.0, 13.0}) {
        for (double ah : {600.0, 700.0, 300.0}) {
            store.setWaterTankGallons(gallons);
            store.setBatteryAh(ah);
            planFollowsStore(store, plan);
            TrailwickStore back;
            storeFollowsPlan(plan, back);
            EXPECT_EQ(back.waterTankGallons(), gallons) << gallons << " gal";  // exactly: the window truncates it
            EXPECT_EQ(back.batteryAh(), ah) << ah << " Ah";
        }
    }
}

// With nothing to read, storeFollowsPlan leaves the 12 gal and 400 Ah alone and has nothing to
// report; with nothing to write to, planFollowsStore returns false.
TEST(StorePlanSync, WithoutATankOrABankTheStoreKeepsItsValues) {
    BuildPlan plan = withTanksAndBanks(0, 0);
    TrailwickStore store;
    store.setWaterTankGallons(12);
    store.setBatteryAh(400);
    EXPECT_TRUE(storeFollowsPlan(plan, store).empty());
    EXPECT_EQ(store.waterTankGallons(), 12);
    EXPECT_EQ(store.batteryAh(), 400);
    EXPECT_FALSE(planFollowsStore(store, plan));
}

TEST(StorePlanSync, APlanBeyondTheStoresRangesIsClampedAndSaysSo) {
    BuildPlan plan = withTanksAndBanks(3, 1);  // 60 gal of tank at half: 30 gal
    for (auto& p : plan.parts) {
        if (p.spec.fluid == FluidKind::freshWater) p.spec.fillLevel01 = 1;  // 60 gal
        if (p.spec.power == PowerRole::battery) p.spec.capacityAh = 100;
    }
    TrailwickStore store;
    // 60 gal comes down to 45 and 100 Ah goes up to 200, with one message for each, the water's
    // first. The messages name the value the store ended with.
    const auto said = storeFollowsPlan(plan, store);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(store.waterTankGallons(), 45);
    EXPECT_EQ(store.batteryAh(), 200);
    EXPECT_NE(said[0].find("45 gal"), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("200 Ah"), std::string::npos) << said[1];
}
