#pragma once
// The one recomputation of a plan's figures after each edit: loads by
// moments about the axles, corners, centre of gravity, braking shift, trip
// scenarios, energy, water and the placement checks. It keeps its working
// buffers, so once it has seen a plan of a size it allocates nothing more.

#include <cstddef>
#include <utility>
#include <vector>

#include "OrvaneNextKit/Physics/LayoutOverlapCritic.h"
#include "Trailwick3D/Plan/BuildPlan.h"
#include "Trailwick3D/Plan/PlanFigures.h"

namespace trailwick::plan {

class PlanFigurePass {
 public:
    /// Recomputes every figure of `plan`; the result stays valid until the next call.
    const PlanFigures& compute(const BuildPlan& plan);
    const PlanFigures& figures() const { return figures_; }
    /// The tables the circuits are sized from; without them the plan has
    /// no circuits and no copper.
    void setWireTables(const wiring::WireTables* tables) { wireTables_ = tables; }

 private:
    void loads(const BuildPlan& plan);
    void scenarios(const BuildPlan& plan);
    void energy(const BuildPlan& plan);
    void ratingWarnings(const BuildPlan& plan);
    void placementChecks(const BuildPlan& plan);

    PlanFigures figures_;
    const wiring::WireTables* wireTables_ = nullptr;
    PlanWiring wiring_;
    std::vector<Box3> boxes_;
    std::vector<PlanWarning> zoneWarnings_, doorWarnings_, overlapWarnings_;
    std::vector<orvane::LayoutRect> topDown_;
    std::vector<std::pair<std::size_t, std::size_t>> pairs_;
};

/// A load against its rating, with `buffer01` as the safety buffer.
RatedLoad rate(double loadKg, double ratingKg, double buffer01);

}  // namespace trailwick::plan
