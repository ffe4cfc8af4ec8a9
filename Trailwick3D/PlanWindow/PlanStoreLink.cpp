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
    if (gallons == syncedGallons_ && ah == syncedAh_) return;
    syncedGallons_ = gallons;
    syncedAh_ = ah;
    plan::BuildPlan next = session_.plan();
    if (plan::planFollowsStore(store_, next)) session_.replace(std::move(next), kStoreJoinKey);
    planGallons_ = plan::planFreshWaterGallons(session_.plan());
    planAh_ = plan::planBankAh(session_.plan());
}

void PlanStoreLink::planChanged() {
    const auto gallons = plan::planFreshWaterGallons(session_.plan());
    const auto ah = plan::planBankAh(session_.plan());
    if (gallons == planGallons_ && ah == planAh_) return;
    planGallons_ = gallons;
    planAh_ = ah;
    if (same(gallons, store_.waterTankGallons()) && same(ah, store_.batteryAh())) return;
    clamped_ = plan::storeFollowsPlan(session_.plan(), store_);
    syncedGallons_ = store_.waterTankGallons();
    syncedAh_ = store_.batteryAh();
}

}  // namespace trailwick
