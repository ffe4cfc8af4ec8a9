/*
 * Carries water and battery values between the store and the plan, in either direction. Both
 * directions pick out fresh tanks and banks with the same two tests, so they agree on which parts
 * count. Going to the plan, one store value is spread over the matching parts; going to the store,
 * the parts are summed, rounded and clamped to the store's ranges.
 */
#include "Trailwick3D/Plan/StorePlanSync.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "Trailwick3D/VanFigures.h"

namespace trailwick::plan {

namespace {

// A tank without capacity doesn't count as one, which also keeps it out of the division by total
// capacity.
bool isFreshTank(const PartSpec& s) { return s.fluid == FluidKind::freshWater && s.fluidCapacityL > 0; }
bool isBank(const PartSpec& s) { return s.power == PowerRole::battery; }

// The plan holds water as litres at a fill level and banks as shares, so a
// store value that went into the plan comes back a hair off (35.999... gal for
// 36, which the window shows as 35): read to a millionth it is the value again.
double wholeMillionths(double v) { return std::round(v * 1e6) / 1e6; }

}  // namespace

std::optional<double> planFreshWaterGallons(const BuildPlan& plan) {
    // Stays empty until a tank is found, so a plan whose tanks are all empty gives 0 and a plan
    // without tanks gives nothing.
    std::optional<double> litres;
    for (const PlacedPart& p : plan.parts) {
        if (isFreshTank(p.spec)) litres = litres.value_or(0) + p.spec.fluidCapacityL * p.spec.fillLevel01;
    }
    if (!litres) return std::nullopt;
    // A litre of water weighs about a kilogram, so the kilograms per gallon serve as litres per
    // gallon.
    return *litres / van::kWaterKgPerGallon;
}

std::optional<double> planBankAh(const BuildPlan& plan) {
    std::optional<double> ah;
    for (const PlacedPart& p : plan.parts) {
        if (isBank(p.spec)) ah = ah.value_or(0) + p.spec.capacityAh;
    }
    return ah;
}

bool planFollowsStore(const TrailwickStore& store, BuildPlan& plan) {
    const BuildPlan before = plan;
    double capacityL = 0;
    int banks = 0;
    double bankAh = 0;
    for (const PlacedPart& p : plan.parts) {
        if (isFreshTank(p.spec)) capacityL += p.spec.fluidCapacityL;
        if (isBank(p.spec)) {
            ++banks;
            bankAh += p.spec.capacityAh;
        }
    }
    if (capacityL > 0) {
        // Tanks of 60 and 40 L sharing 50 L both get level 0.5, that is 30 and 20 L. Water beyond
        // the total capacity is cut off at level 1.
        const double level = std::clamp(store.waterTankGallons() * van::kWaterKgPerGallon / capacityL, 0.0, 1.0);
        for (PlacedPart& p : plan.parts) {
            if (isFreshTank(p.spec)) p.spec.fillLevel01 = level;
        }
    }
    if (banks > 0) {
        const double target = store.batteryAh();
        for (PlacedPart& p : plan.parts) {
            // Banks of 100 and 300 Ah with a target of 200 become 50 and 150. Banks that sum to 0
            // have no shares to keep, so they split the target evenly.
            if (!isBank(p.spec)) continue;
            // One bank takes the value itself; several keep their shares.
            p.spec.capacityAh = banks == 1 ? target : bankAh > 0 ? p.spec.capacityAh * target / bankAh : target / banks;
        }
    }
    return !(plan == before);
}

std::vector<std::string> storeFollowsPlan(const BuildPlan& plan, TrailwickStore& store) {
    std::vector<std::string> clamped;
    if (auto gallons = planFreshWaterGallons(plan)) {
        *gallons = wholeMillionths(*gallons);
        const double value = std::clamp(*gallons, van::kWaterTankMinGallons, van::kWaterTankMaxGallons);
        if (value != *gallons) {
            clamped.push_back(
                fmt::format("The plan's {:.1f} gal of fresh water shows as {:.0f} gal, the most the "
                            "water slider holds",
                            *gallons, value));
        }
        store.setWaterTankGallons(value);
    }
    if (auto ah = planBankAh(plan)) {
        *ah = wholeMillionths(*ah);
        const double value = std::clamp(*ah, van::kBatteryMinAh, van::kBatteryMaxAh);
        if (value != *ah) {
            clamped.push_back(fmt::format("The plan's {:.0f} Ah bank shows as {:.0f} Ah, the slider's {}", *ah, value,
                                          value > *ah ? "least" : "most"));
        }
        store.setBatteryAh(value);
    }
    // Comes after both setters, so the status is refreshed with the new water and battery values
    // together.
    store.refreshStatus();
    return clamped;
}

}  // namespace trailwick::plan
