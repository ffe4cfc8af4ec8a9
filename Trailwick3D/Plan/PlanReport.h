#pragma once
// A plan's figures as a table for people and as one JSON document for
// scripts, both from one figure pass; and each warning in words.

#include <optional>
#include <string>

#include "Platform/Json/CanonicalJson.h"
#include "Trailwick3D/Plan/BuildPlan.h"
#include "Trailwick3D/Plan/PlanFigures.h"

namespace trailwick::plan {

/// "Rear axle over its rating by 84 kg (3.5 %)", naming parts by their names.
std::string warningText(const BuildPlan& plan, const PlanWarning& warning);
/// "#3 Fridge to #2 Fuse box: a 40 A fuse is above what 14 AWG carries".
std::string wiringWarningText(const BuildPlan& plan, const WiringFigures& wiring, const WiringWarning& warning);

std::string reportTable(const BuildPlan& plan, const PlanFigures& figures);
orvane::platform::JsonValue reportJson(const BuildPlan& plan, const PlanFigures& figures);

}  // namespace trailwick::plan
