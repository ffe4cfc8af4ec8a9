#pragma once
// Reading the small JSON scenarios of `orvane physics`. Every member has a
// default, so a scenario only names what it changes; a member of the wrong
// type is an error with its name.

#include <nlohmann/json.hpp>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "Platform/Math/SimdTypes.h"

namespace orvane::tool::physics {

struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

float number(const nlohmann::json& scenario, const char* key, float fallback);
bool flag(const nlohmann::json& scenario, const char* key, bool fallback);
std::string text(const nlohmann::json& scenario, const char* key, const std::string& fallback);
Float2 vector2(const nlohmann::json& scenario, const char* key, Float2 fallback);
Float3 vector3(const nlohmann::json& scenario, const char* key, Float3 fallback);
/// A vector member that may be null or missing.
std::optional<Float3> optionalVector3(const nlohmann::json& scenario, const char* key);

}  // namespace orvane::tool::physics
