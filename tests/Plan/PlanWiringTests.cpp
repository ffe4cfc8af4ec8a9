// The plan's circuits from where its parts sit, worked by hand on the lever
// van (2 m wide cargo floor at z = 0, the roof at 2.1-2.6 m). Every part is
// 0.2 m tall and stands on the floor, so its terminal, the middle of its
// underside, is at (x, y, 0). Each end adds 0.15 m; the loop is twice the
// one-way length. Sizes and drops as in CircuitSizingTests (copper at
// 30 °C: rho = 1.7917532e-8 ohm m).

#include <gtest/gtest.h>

#include "PlanTestSupport.h"
#include "Trailwick3D/Plan/PlanFigurePass.h"
#include "Trailwick3D/Plan/PlanReport.h"
#include "Trailwick3D/Plan/PlanWiring.h"
#include "tests/Plan/WiringTestTables.h"

using namespace plan_test;
using trailwick::wiring::testing::shippedTables;

namespace {

PlacedPart electrical(const std::string& name, PowerRole role, Vec3 at) {
    PlacedPart p = mass(5, at, name);
    p.spec.sizeM = {0.2, 0.2, 0.2};
    p.spec.power = role;
    p.spec.category = PartCategory::electrical;
    return p;
}

// The fuse box at x = 1 m on the centre line, the bank 0.5 m to its right.
BuildPlan wiredVan() {
    BuildPlan plan;
    plan.profile = leverVan();
    PlacedPart bank = electrical("bank", PowerRole::battery, {1.0, 0.5, 0.1});
    bank.spec.capacityAh = 400;
    bank.spec.nominalV = 12.8;
    bank.spec.chemistry = BatteryChemistry::lithiumIronPhosphate;
    PlacedPart inverter = electrical("inverter", PowerRole::inverter, {2.5, 0, 0.1});
    inverter.spec.ratedW = 2000;
    inverter.spec.efficiency01 = 0.9;
    PlacedPart fridge = electrical("fridge", PowerRole::load, {4.0, 0, 0.1});
    fridge.spec.category = PartCategory::fridge;
    fridge.spec.drawW = 60;
    PlacedPart lights = electrical("lights", PowerRole::load, {6.0, 0, 0.1});
    lights.spec.drawW = 24;
    PlacedPart panel = electrical("panel", PowerRole::panel, {4.0, 0.3, 2.3});
    panel.spec.zone = Zone::roof;
    panel.spec.sizeM = {2.0, 1.0, 0.04};
    panel.spec.iscA = 11.5;
    panel.spec.vmpV = 37;
    PlacedPart controller = electrical("controller", PowerRole::solarController, {1.0, -0.5, 0.1});
    controller.spec.chargeA = 30;
    plan.parts = {bank, electrical("fuse box", PowerRole::distribution, {1.0, 0, 0.1}), inverter, fridge, lights,
                  panel, controller};
    return plan;
}

const CircuitFigures* circuitOf(const WiringFigures& w, const BuildPlan& plan, const std::string& name,
                                CircuitKind kind) {
    for (const auto& c : w.circuits) {
        if (plan.parts[c.part].spec.name == name && c.kind == kind) return &c;
    }
    return nullptr;
}

std::string fittedName(const CircuitFigures& c) {
    return c.fitted ? shippedTables().awg[*c.fitted].name : "none";
}

}  // namespace

TEST(PlanWiring, CircuitsFromThePlacementWorkedByHand) {
    const BuildPlan plan = wiredVan();
    PlanWiring wiring;
    const WiringFigures& w = wiring.compute(plan, WiringSettings{}, shippedTables());
    EXPECT_EQ(w.bank, 0);
    EXPECT_EQ(w.fuseBox, 1);
    struct Row {
        const char* part;
        CircuitKind kind;
        const char* to;
        double routedM, currentA;
        bool critical;
        double fuseA;
        const char* size;
        double dropPercent, copperKg;
    };
    const Row rows[] = {
        // 1.5 m along the van to the fuse box: loop 2 x 1.8 = 3.6 m;
        // 2000 W / 0.9 / 12.0 V = 185.19 A, fuse 250 A, 1/0 AWG, 1.745 %.
        {"inverter", CircuitKind::inverter, "fuse box", 1.5, 2000 / 0.9 / 12.0, true, 250, "1/0 AWG", 1.7451235,
         1.7248896},
        // 3 m: loop 6.6 m; 60 W / 12.8 V = 4.69 A, a fridge so 3 %: 14 AWG.
        {"fridge", CircuitKind::load, "fuse box", 3.0, 60 / 12.8, true, 7.5, "14 AWG", 2.0810444, 0.1230620},
        // 5 m: loop 10.6 m; 1.875 A at 10 %: 18 AWG.
        {"lights", CircuitKind::load, "fuse box", 5.0, 24 / 12.8, false, 3, "18 AWG", 3.3804578, 0.0781652},
        // Across the roof to the right-hand wall (0.7 m), down from the
        // panel's underside at 2.28 m, 3 m forward and 1.5 m across to the
        // controller: 7.48 m, loop 15.56 m. 1.25 x 11.5 A = 14.375 A; 3 % of
        // its 37 V needs 3.61 mm2: 10 AWG, 2.059 %.
        {"panel", CircuitKind::solarString, "controller", 7.48, 14.375, true, 20, "10 AWG", 2.0588543, 0.7334760},
        // 1 m across to the bank: loop 2.6 m; 30 A, fuse 37.5 -> 40 A, which
        // 12 AWG carries (45 A); 3 % needs 3.64 mm2: 10 AWG, 2.075 %.
        {"controller", CircuitKind::solarController, "bank", 1.0, 30, true, 40, "10 AWG", 2.0753652, 0.1225603},
        // Fuse box to bank, 0.5 m: loop 1.6 m; what can run at once, 4.69 +
        // 1.875 + 185.19 = 191.75 A; fuse 239.7 -> 250 A: 1/0 AWG, 0.803 %.
        {"fuse box", CircuitKind::mainFeeder, "bank", 0.5, 191.7476852, true, 250, "1/0 AWG", 0.8030961, 0.7666176},
    };
    EXPECT_EQ(w.circuits.size(), std::size(rows));
    double copper = 0;
    for (const Row& row : rows) {
        const CircuitFigures* c = circuitOf(w, plan, row.part, row.kind);
        ASSERT_NE(c, nullptr) << row.part;
        EXPECT_EQ(plan.parts[c->to].spec.name, row.to) << row.part;
        EXPECT_NEAR(c->routedM, row.routedM, 1e-9) << row.part;
        EXPECT_NEAR(c->currentA, row.currentA, 1e-6) << row.part;
        EXPECT_EQ(c->critical, row.critical) << row.part;
        EXPECT_DOUBLE_EQ(c->fuseA, row.fuseA) << row.part;
        EXPECT_EQ(fittedName(*c), row.size) << row.part;
        EXPECT_NEAR(c->fittedDropPercent, row.dropPercent, 1e-6) << row.part;
        EXPECT_NEAR(c->copperKg, row.copperKg, 1e-6) << row.part;
        copper += row.copperKg;
    }
    EXPECT_DOUBLE_EQ(w.mainFuseA, 250);
    EXPECT_NEAR(w.copperKg, copper, 1e-6);
    EXPECT_TRUE(w.warnings.empty());
}

TEST(PlanWiring, MovingTheFridgeRearwardLengthensItsRunAndCanRaiseItsSize) {
    BuildPlan plan = wiredVan();
    PlanWiring wiring;
    const auto fridgeRun = [&] { return *circuitOf(wiring.compute(plan, {}, shippedTables()), plan, "fridge", CircuitKind::load); };
    const CircuitFigures before = fridgeRun();
    plan.parts[3].positionM.x = 5.9;
    const CircuitFigures after = fridgeRun();
    // 4.9 m: loop 10.4 m; 3 % needs 2.27 mm2, more than 14 AWG's 2.08: 12 AWG.
    EXPECT_NEAR(after.routedM, 4.9, 1e-9);
    EXPECT_GT(after.loopM, before.loopM);
    EXPECT_EQ(fittedName(before), "14 AWG");
    EXPECT_EQ(fittedName(after), "12 AWG");
    EXPECT_GT(after.copperCentreM.x, before.copperCentreM.x) << "its copper moves rearward with it";
}

TEST(PlanWiring, ABuildersChoicesBelowWhatIsNeededAreWarnedAbout) {
    const BuildPlan plan = wiredVan();
    struct Row {
        const char* name;
        CircuitChoice choice;
        std::vector<WiringWarningKind> warnings;
    };
    const Row rows[] = {
        // 4 AWG carries 160 A, under both the need and the 250 A fuse.
        {"a thinner wire than the inverter needs", {2, std::nullopt, std::nullopt, std::nullopt, "4 AWG", 0},
         {WiringWarningKind::sizeBelowNeeded, WiringWarningKind::fuseAboveWire}},
        {"a fuse above what the fridge's wire carries", {3, std::nullopt, std::nullopt, std::nullopt, "", 40},
         {WiringWarningKind::fuseAboveWire}},
        {"a longer run than the lights' wire allows", {4, std::nullopt, std::nullopt, 20.0, "18 AWG", 0},
         {WiringWarningKind::sizeBelowNeeded}},
        {"a size the series does not have", {4, std::nullopt, std::nullopt, std::nullopt, "7 AWG", 0},
         {WiringWarningKind::unknownSize}},
        {"a thicker wire than needed", {3, std::nullopt, std::nullopt, std::nullopt, "10 AWG", 0}, {}},
    };
    PlanWiring wiring;
    for (const Row& row : rows) {
        WiringSettings settings;
        settings.choices = {row.choice};
        const WiringFigures& w = wiring.compute(plan, settings, shippedTables());
        std::vector<WiringWarningKind> kinds;
        for (const auto& warning : w.warnings) {
            kinds.push_back(warning.kind);
            EXPECT_EQ(w.circuits[warning.circuit].part, row.choice.part) << row.name << ": names its circuit";
        }
        EXPECT_EQ(kinds, row.warnings) << row.name;
    }
}

TEST(PlanWiring, APlanWithNoBankHasNoCircuits) {
    BuildPlan plan = wiredVan();
    plan.parts.erase(plan.parts.begin());
    PlanWiring wiring;
    EXPECT_TRUE(wiring.compute(plan, {}, shippedTables()).circuits.empty());
}

// The copper is a mass like any part's: on its own line in the added mass,
// and where its runs lie in the axle loads.
TEST(PlanWiring, TheCopperReachesTheAxleLoads) {
    BuildPlan plan = wiredVan();
    plan.settings.fixingsAllowance01 = 0;
    PlanFigurePass withWiring, without;
    withWiring.setWireTables(&shippedTables());
    const auto copperOnRear = [&] {
        const PlanFigures& a = withWiring.compute(plan);
        const PlanFigures& b = without.compute(plan);
        EXPECT_NEAR(a.wiringKg, a.wiring.copperKg, 1e-12);
        EXPECT_NEAR(a.addedKg, b.addedKg + a.wiringKg, 1e-9);
        EXPECT_NEAR(a.front.addedKg + a.rear.addedKg, a.addedKg, 1e-9);
        return std::pair{a.rear.addedKg - b.rear.addedKg, a.wiringKg};
    };
    const auto [before, kgBefore] = copperOnRear();
    // The inverter's 1/0 run, 1.7 kg of copper, now runs 4.5 m to the back.
    plan.parts[2].positionM.x = 5.5;
    const auto [after, kgAfter] = copperOnRear();
    EXPECT_GT(kgAfter, kgBefore);
    EXPECT_GT(after, before + 1.0) << "the longer run moved rearward puts more on the rear axle";
}

TEST(PlanWiring, TheDefaultPlanReportsItsCircuitsAndAChoiceBelowTheNeedNamesThePart) {
    BuildPlan plan = defaultPlan();
    PlanFigurePass pass;
    pass.setWireTables(&shippedTables());
    const PlanFigures& clean = pass.compute(plan);
    EXPECT_GE(clean.wiring.circuits.size(), 5u);
    EXPECT_TRUE(clean.wiring.warnings.empty());
    EXPECT_TRUE(clean.allChecksPass());
    EXPECT_NEAR(clean.partsKg, 502.06, 1e-9) << "the parts still weigh what the store says";
    EXPECT_GT(clean.wiringKg, 0);

    int fridge = -1;
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        if (plan.parts[i].spec.category == PartCategory::fridge) fridge = static_cast<int>(i);
    }
    ASSERT_GE(fridge, 0);
    plan.wiring.choices = {{fridge, std::nullopt, std::nullopt, 30.0, "18 AWG", 0}};
    const PlanFigures& warned = pass.compute(plan);
    ASSERT_EQ(warned.wiring.warnings.size(), 1u);
    EXPECT_EQ(warned.wiring.warnings[0].kind, WiringWarningKind::sizeBelowNeeded);
    EXPECT_FALSE(warned.allChecksPass());
    const std::string text = wiringWarningText(plan, warned.wiring, warned.wiring.warnings[0]);
    EXPECT_NE(text.find(plan.parts[static_cast<std::size_t>(fridge)].spec.name), std::string::npos) << text;
    EXPECT_NE(text.find("18 AWG is below the"), std::string::npos) << text;
}
