#pragma once
// Strict reading of records: every member required, wrong JSON types
// rejected, extra members ignored. Each accessor returns nothing when the
// member is missing or has the wrong type, so a record reader can bail out
// with one check per field.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Json/JsonReader.h"

namespace orvane::platform::json {

/// Parses `text` as one JSON document (readDocument with its default
/// limits); nothing on any failure to read it.
std::optional<nlohmann::json> parse(std::string_view text);

std::optional<std::string> requireString(const nlohmann::json& object, const char* key);
std::optional<bool> requireBool(const nlohmann::json& object, const char* key);
/// Any JSON number, as a 64-bit float.
std::optional<double> requireDouble(const nlohmann::json& object, const char* key);
/// Any JSON number, narrowed to the nearest 32-bit float.
std::optional<float> requireFloat(const nlohmann::json& object, const char* key);
/// An integral number within the signed 64-bit range (fractions rejected).
std::optional<std::int64_t> requireInt64(const nlohmann::json& object, const char* key);
/// An integral number within the unsigned 64-bit range (fractions and negatives rejected).
std::optional<std::uint64_t> requireUInt64(const nlohmann::json& object, const char* key);
const nlohmann::json* requireObject(const nlohmann::json& object, const char* key);
const nlohmann::json* requireArray(const nlohmann::json& object, const char* key);

/// Conversions of a single value (for array elements and map values).
std::optional<double> asDouble(const nlohmann::json& value);
std::optional<float> asFloat(const nlohmann::json& value);
std::optional<std::int64_t> asInt64(const nlohmann::json& value);
std::optional<std::uint64_t> asUInt64(const nlohmann::json& value);

}  // namespace orvane::platform::json
