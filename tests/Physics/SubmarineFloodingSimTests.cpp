/*
 * Checks a four-compartment flooding model: breaches let water in, unsealed neighbours exchange
 * it, pumps raise the boat, and depth wears down the hull. The tests write the public lists
 * directly to set up a state, call step or one of the actions, and compare the result with the
 * rates multiplied out. Time steps above 0.05 s are cut to that length, which the expected figures
 * rely on. Bad indices and lists of the wrong length must be tolerated.
 */
#include <gtest/gtest.h>

#include "OrvaneNextKit/Physics/SubmarineFloodingSim.h"

using namespace orvane;

TEST(SubmarineFloodingSim, NewBoat) {
    SubmarineFloodingSim sim(100);
    EXPECT_EQ(sim.compartmentFlood01, (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(sim.bulkheadsSealed, (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(sim.oxygenSecondsRemaining, 420.0f);
    EXPECT_EQ(sim.hullIntegrity01, 1.0f);
    EXPECT_EQ(sim.crushDepthMeters, 380.0f);
    // One atmosphere at the surface plus one for every 10 m: 1 + 100 / 10 = 11.
    EXPECT_EQ(sim.pressureAtmospheres(), 11.0f);
    EXPECT_EQ(sim.averageFlood01(), 0.0f);
}

TEST(SubmarineFloodingSim, BreachSealAndBallast) {
    SubmarineFloodingSim sim(70);
    sim.sealBulkhead(2);
    sim.triggerHullBreach(2);
    // A breach opens a sealed bulkhead and lifts the level to at least 0.22. It never lowers one,
    // so the 0.5 set below stays.
    EXPECT_EQ(sim.compartmentFlood01[2], 0.22f);
    EXPECT_FALSE(sim.bulkheadsSealed[2]);
    sim.compartmentFlood01[1] = 0.5f;
    sim.triggerHullBreach(1);
    EXPECT_EQ(sim.compartmentFlood01[1], 0.5f);
    // This copy of the whole boat shows that indices outside 0 to 3 change no field at all.
    const auto before = sim;
    for (int k : {7, -1, 4}) {
        sim.triggerHullBreach(k);
        sim.sealBulkhead(k);
    }
    EXPECT_EQ(sim, before);
    sim.blowEmergencyBallast();
    // Blowing ballast takes off 48 m but stops at 40 m: 70 - 48 = 22 becomes 40, while 200 - 48 =
    // 152 stands.
    EXPECT_EQ(sim.depthMeters, 40.0f);
    SubmarineFloodingSim deep(200);
    deep.blowEmergencyBallast();
    EXPECT_EQ(deep.depthMeters, 152.0f);
}

TEST(SubmarineFloodingSim, InflowThenSpreadingWithTheClampedStep) {
    SubmarineFloodingSim sim(120);
    sim.step(0, false, 0.1f);
    // The 0.1 s step counts as 0.05 s, so 0.048 * 0.05 * 2 = 0.0048 flows in. The exchange then
    // moves 0.0048 * 0.05 * 0.25 = 0.00006 on to the next compartment.
    const float level0 = 0.048f * 0.05f * 2;
    const float moved = level0 * 0.05f * 0.25f;
    EXPECT_NEAR(sim.compartmentFlood01[0], level0 - moved, 1e-7f);
    // Compartment 1 passes a share on at once: the next pair sees the updated level.
    EXPECT_GT(sim.compartmentFlood01[2], 0.0f);
    // Exchange only moves water: what compartment 0 lost must be found in the other three.
    EXPECT_NEAR(sim.compartmentFlood01[1] + sim.compartmentFlood01[2] + sim.compartmentFlood01[3], moved, 1e-9f);
}

TEST(SubmarineFloodingSim, SealedBulkheadStopsExchangeOnBothSidesAndInflow) {
    SubmarineFloodingSim sim(120);
    sim.compartmentFlood01 = {0.8f, 0, 0.8f, 0};
    sim.sealBulkhead(1);
    // The breach is in the sealed compartment itself, so its level of exactly 0 shows that sealing
    // blocks the inflow too, not just the exchange with 0 and 2.
    sim.step(1, false, 0.05f);
    EXPECT_EQ(sim.compartmentFlood01[0], 0.8f);
    EXPECT_EQ(sim.compartmentFlood01[1], 0.0f);
    EXPECT_LT(sim.compartmentFlood01[2], 0.8f) << "2 and 3 still exchange";
}

TEST(SubmarineFloodingSim, PumpsDepthFloorOxygenAndCrush) {
    SubmarineFloodingSim dry(26);
    dry.step(std::nullopt, true, 0.05f);
    EXPECT_NEAR(dry.depthMeters, 26 - 1.1f * 0.05f, 1e-5f);
    // 101 steps at 1.1 m/s would climb about 5.5 m, but the boat starts only 1 m below the 25 m
    // that pumping cannot pass.
    for (int i = 0; i < 100; ++i) dry.step(std::nullopt, true, 0.05f);
    EXPECT_EQ(dry.depthMeters, 25.0f);
    EXPECT_NEAR(dry.oxygenSecondsRemaining, 420 - 101 * 0.05f, 0.01f);

    SubmarineFloodingSim deep(480);
    deep.step(std::nullopt, false, 0.05f);
    // 480 m is 100 m past the crush depth and costs 0.0008 * 100 * 0.05 = 0.004 per step. The hull
    // would be used up after 250 such steps; the many further ones show that integrity stops at 0.
    EXPECT_NEAR(deep.hullIntegrity01, 1 - 0.0008f * 100 * 0.05f, 1e-6f);
    for (int i = 0; i < 20000; ++i) deep.step(std::nullopt, false, 0.05f);
    EXPECT_EQ(deep.hullIntegrity01, 0.0f);
}

TEST(SubmarineFloodingSim, MismatchedOrEmptyListsAreSafe) {
    SubmarineFloodingSim empty(100);
    empty.compartmentFlood01.clear();
    empty.bulkheadsSealed.clear();
    empty.triggerHullBreach(0);
    empty.step(0, true, 0.05f);
    // The average of no compartments has to be 0, not the NaN of 0 / 0.
    EXPECT_EQ(empty.averageFlood01(), 0.0f);
    EXPECT_NEAR(empty.depthMeters, 100 - 1.1f * 0.05f, 1e-4f);

    SubmarineFloodingSim shortSeals(100);
    shortSeals.bulkheadsSealed = {true};
    shortSeals.triggerHullBreach(3);  // no bulkhead entry: unsealed, floods
    shortSeals.step(3, false, 0.05f);
    EXPECT_GT(shortSeals.compartmentFlood01[3], 0.22f);
    // A missing bulkhead entry is read as unsealed without the list being grown to match.
    EXPECT_EQ(shortSeals.bulkheadsSealed.size(), 1u);
}
