#pragma once
// The plan session the window starts with: the shipped catalog and the
// person's own parts, the wire tables and the default plan on the default
// profile, its tanks and banks set from the store's values. What could not
// be read is said in `problems` (one sentence each) and left out; only a
// missing default profile leaves the window without plan mode. The ratings
// and seasons a person gave (`inputs`, from the settings) apply to it as they
// do to `--report` and `--plan`.

#include <memory>
#include <string>
#include <vector>

#include "Trailwick3D/BuildSheet/BuildSheetInputs.h"
#include "Trailwick3D/Plan/PlanResources.h"
#include "Trailwick3D/PlanWindow/PlanSession.h"
#include "Trailwick3D/TrailwickStore.h"

namespace trailwick::plan {

std::unique_ptr<PlanSession> startPlanSession(const PlanResources& resources, const TrailwickStore& store,
                                              std::vector<std::string>& problems,
                                              const BuildSheetInputs* inputs = nullptr);

}  // namespace trailwick::plan
