#include "Trailwick3D/PlanWindow/PlanStoreLink.h"

#include <cmath>
#include <optional>

#include "Trailwick3D/Plan/StorePlanSync.h"

namespace trailwick {

namespace {

constexpr std::string_view kStoreJoinKey = "store";

// Gallons and Ah go through a litre and a fill level on the way: a value the
// round trip brings back within this is the same value.
constexpr double kSameValue = 1e-6;

bool same(std::optional<double> planValue, double storeValue) {
    return !planValue || std::abs(*planValue - storeValue) < kSameValue;
}

}  // namespace

void PlanStoreLink::storeChanged() {
    const double gallons = store_.waterTankGallons(), ah = store_.batteryAh();
    const bool waterMoved = gallons != syncedGallons_, bankMoved = ah != syncedAh_;
    if (!waterMoved && !bankMoved) return;
    syncedGallons_ = gallons;
    syncedAh_ = ah;
    const plan::BuildPlan& before = session_.plan();
    plan::BuildPlan next = before;
    plan::planFollowsStore(store_, next);
    // Only what the store changed: a bank the slider cannot hold (1500 Ah)
    // keeps its figure while the water moves, and the other way round.
    for (std::size_t i = 0; i < next.parts.size(); ++i) {
        if (!waterMoved) next.parts[i].spec.fillLevel01 = before.parts[i].spec.fillLevel01;
        if (!bankMoved) next.parts[i].spec.capacityAh = before.parts[i].spec.capacityAh;
    }
    if (!(next == before)) session_.replace(std::move(next), kStoreJoinKey);
    planGallons_ = plan::planFreshWaterGallons(session_.plan());
    planAh_ = plan::planBankAh(session_.plan());
}

void PlanStoreLink::planChanged() {
    const auto gallons = plan::planFreshWaterGallons(session_.plan());
    const auto ah = plan::planBankAh(session_.plan());
    if (gallons == planGallons_ && ah == planAh_) return;
    planGallons_ = gallons;
    planAh_ = ah;
    const double storeGallons = store_.waterTankGallons(), storeAh = store_.batteryAh();
    const bool sameWater = same(gallons, storeGallons), sameBank = same(ah, storeAh);
    if (sameWater && sameBank) return;
    clamped_ = plan::storeFollowsPlan(session_.plan(), store_);
    // Only what the plan changed: the other value keeps the store's own
    // figure, not the plan's round trip of it (35.999... gallons for 36).
    if (sameWater) store_.setWaterTankGallons(storeGallons);
    if (sameBank) store_.setBatteryAh(storeAh);
    syncedGallons_ = store_.waterTankGallons();
    syncedAh_ = store_.batteryAh();
}

}  // namespace trailwick
