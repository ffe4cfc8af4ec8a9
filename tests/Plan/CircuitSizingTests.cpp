// Wire sizes and fuses for circuits worked out by hand from the published
// tables (33 CFR 183.425 Table 5, 105 °C insulation, outside engine spaces)
// and the drop formula V = I x rho x L / A, with copper's rho taken at 30 °C:
// 1.724e-8 x (1 + 0.00393 x 10) = 1.7917532e-8 ohm m.

#include <gtest/gtest.h>

#include "Trailwick3D/Plan/CircuitSizing.h"
#include "tests/Plan/WiringTestTables.h"

using namespace trailwick::wiring;
using trailwick::wiring::testing::shippedTables;

namespace {

std::string sizeName(const std::optional<std::size_t>& index, WireSeries series = WireSeries::awg) {
    return index ? shippedTables().series(series)[*index].name : "none";
}

}  // namespace

TEST(CircuitSizing, HandWorkedCircuits) {
    ASSERT_FALSE(shippedTables().awg.empty());
    struct Row {
        const char* name;
        CircuitDemand demand;
        double fuseA;
        const char* byAmpacity;
        const char* byDrop;
        const char* chosen;
        double dropPercent;
        double copperKg;
        const char* metric;
    };
    const Row rows[] = {
        // 2000 W / 0.9 / 12.0 V (the bank's lowest working voltage) = 185.19 A.
        // Fuse 1.25 x 185.19 = 231.5 -> 250 A; 1 AWG carries 245 A, 1/0 285 A.
        // 3 % of 12.8 V is 0.384 V: A >= rho x 3.6 m x 185.19 A / 0.384 V =
        // 31.11 mm2 -> 2 AWG (33.63). At 1/0 (53.475 mm2) the drop is
        // 0.2234 V, 1.745 %; copper 53.475e-6 x 8960 x 3.6 = 1.7249 kg.
        {"a 2000 W inverter 1.5 m from the bank", {2000 / 0.9 / 12.0, 3.6, 12.8, true, {}}, 250, "1/0 AWG",
         "2 AWG", "1/0 AWG", 1.7451235, 1.7248896, "70 mm²"},
        // 60 W / 12.8 V = 4.6875 A; fuse 5.86 -> 7.5 A, which 18 AWG carries.
        // Loop 2 x (3 + 0.3) = 6.6 m; 3 %: A >= 1.444 mm2 -> 14 AWG (2.081);
        // drop 0.2664 V, 2.081 %.
        {"a 60 W fridge 3 m away (critical)", {60 / 12.8, 6.6, 12.8, true, {}}, 7.5, "18 AWG", "14 AWG",
         "14 AWG", 2.0810444, 0.1230620, "2.5 mm²"},
        // 24 W / 12.8 V = 1.875 A; fuse 2.34 -> 3 A. Loop 10.6 m; 10 % is
        // 1.28 V: A >= 0.278 mm2 -> 18 AWG; drop 0.4327 V, 3.380 %.
        {"LED lights 5 m away (10 %)", {24 / 12.8, 10.6, 12.8, false, {}}, 3, "18 AWG", "18 AWG", "18 AWG",
         3.3804578, 0.0781652, "1 mm²"},
        // A 400 W panel with Isc 11.5 A: 1.25 x 11.5 = 14.375 A continuous;
        // fuse 17.97 -> 20 A (18 AWG carries 20 A). Drop against its Vmp of
        // 37 V, a charging source so 3 % = 1.11 V over a loop of 8.6 m:
        // A >= 1.996 mm2 -> 14 AWG; drop 1.0644 V, 2.877 %.
        {"a 400 W panel string on the roof", {11.5 * 1.25, 8.6, 37, true, {}}, 20, "18 AWG", "14 AWG", "14 AWG",
         2.8768068, 0.1603535, "2.5 mm²"},
    };
    for (const Row& row : rows) {
        const CircuitSizing s = sizeCircuit(shippedTables(), WireSeries::awg, row.demand);
        EXPECT_DOUBLE_EQ(s.fuseA, row.fuseA) << row.name;
        EXPECT_EQ(sizeName(s.byAmpacity), row.byAmpacity) << row.name;
        EXPECT_EQ(sizeName(s.byDrop), row.byDrop) << row.name;
        EXPECT_EQ(sizeName(s.chosen), row.chosen) << row.name;
        EXPECT_NEAR(s.dropPercent, row.dropPercent, 1e-6) << row.name;
        EXPECT_NEAR(s.copperKg, row.copperKg, 1e-6) << row.name;
        EXPECT_EQ(sizeName(s.equivalent, WireSeries::metric), row.metric) << row.name;
    }
}

TEST(CircuitSizing, WhereTheRunLiesLowersWhatAWireCarries) {
    const ConductorSize& awg10 = shippedTables().awg[4];
    ASSERT_EQ(awg10.name, "10 AWG");
    struct Row {
        const char* name;
        RunConditions conditions;
        double amps;
    };
    const Row rows[] = {
        {"105 °C, alone, outside engine spaces", {}, 60},
        {"in an engine space: x 0.85", {105, true, 1}, 51},
        {"three bundled: x 0.70", {105, false, 3}, 42},
        {"five bundled: x 0.60", {105, false, 5}, 36},
        {"both: x 0.85 x 0.70", {105, true, 3}, 35.7},
        {"90 °C insulation", {90, false, 1}, 55},
        {"a rating the table has no column for", {100, false, 1}, 0},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(allowableAmps(shippedTables(), awg10, row.conditions), row.amps, 1e-9) << row.name;
    }
}

// The fuse protects the wire: whatever the current and the run, the chosen
// wire carries at least the fuse, and a longer run never takes a thinner wire.
TEST(CircuitSizing, TheFuseNeverExceedsTheWireAndLongerRunsNeverThinner) {
    for (const WireSeries series : {WireSeries::awg, WireSeries::metric}) {
        const auto& sizes = shippedTables().series(series);
        for (double amps = 0.5; amps <= 300; amps *= 1.17) {
            std::size_t previous = 0;
            for (double loop = 0.5; loop <= 30; loop += 1.5) {
                for (const bool critical : {false, true}) {
                    const CircuitDemand demand{amps, loop, 12.8, critical, {}};
                    const CircuitSizing s = sizeCircuit(shippedTables(), series, demand);
                    ASSERT_GT(s.fuseA, 0) << amps;
                    EXPECT_GE(s.fuseA, 1.25 * amps * (1 - 1e-12)) << amps;
                    if (!s.chosen) continue;
                    EXPECT_GE(allowableAmps(shippedTables(), sizes[*s.chosen], demand.conditions), s.fuseA)
                        << amps << " A over " << loop << " m";
                    EXPECT_LE(s.dropPercent, (critical ? 3.0 : 10.0) + 1e-9) << amps << " A over " << loop << " m";
                    if (critical) {
                        EXPECT_GE(*s.chosen, previous) << amps << " A: " << loop << " m took a thinner wire";
                        previous = *s.chosen;
                    }
                }
            }
        }
    }
}

TEST(CircuitSizing, ACurrentNoWireCarriesHasNoSize) {
    const CircuitSizing s = sizeCircuit(shippedTables(), WireSeries::awg, {450, 2, 12.8, true, {}});
    EXPECT_EQ(s.fuseA, 0) << "1.25 x 450 A is above the largest standard fuse";
    EXPECT_FALSE(s.byAmpacity);
    EXPECT_FALSE(s.chosen);
    EXPECT_EQ(s.copperKg, 0);
}
