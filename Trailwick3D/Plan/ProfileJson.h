#pragma once
// A van profile as JSON (share/trailwick3d/profiles/*.json and inside a plan).

#include <string>

#include "Platform/Json/CanonicalJson.h"
#include "Trailwick3D/Plan/PositionedJson.h"
#include "Trailwick3D/Plan/VanProfile.h"

namespace trailwick::plan {

VanProfile readVanProfile(JsonRecordReader& reader, const nlohmann::json& value, const std::string& path);
orvane::platform::JsonValue vanProfileJson(const VanProfile& profile);

}  // namespace trailwick::plan
