#pragma once
// Keeps the store's water and battery values and the plan's fresh tanks and
// banks saying the same thing, in both directions: a store change (the
// slider, a key, a blueprint) sets the plan's tanks and banks as one step,
// and a plan edit of a tank's fill or a bank's capacity sets the store, with
// what the store had to clamp kept to be said on screen. A change made by
// one side is not sent back by the other.

#include <optional>
#include <string>
#include <vector>

#include "Trailwick3D/PlanWindow/PlanSession.h"
#include "Trailwick3D/TrailwickStore.h"

namespace trailwick {

class PlanStoreLink {
 public:
    PlanStoreLink(plan::PlanSession& session, TrailwickStore& store) : session_(session), store_(store) {}

    /// The store's water or battery value changed; the plan follows unless
    /// the change came from the plan. Changes in a row (a slider's drag)
    /// make one step.
    void storeChanged();
    /// The plan changed; the store follows when its tanks or banks say
    /// something else than the store.
    void planChanged();

    /// What the store clamped at the last plan edit that reached it.
    const std::vector<std::string>& clamped() const { return clamped_; }
    void forgetClamped() { clamped_.clear(); }

 private:
    plan::PlanSession& session_;
    TrailwickStore& store_;
    std::vector<std::string> clamped_;
    // The store's values as the last sync left them, either way.
    double syncedGallons_ = -1;
    double syncedAh_ = -1;
    // The plan's values as the last look at it found them.
    std::optional<double> planGallons_, planAh_;
};

}  // namespace trailwick
