/*
 * Takes single members out of a parsed JSON object and answers with nothing when the value does
 * not fit. Every require function looks its key up through one shared helper. Those for strings,
 * booleans, objects and arrays then test the type themselves, while the number ones pass the value
 * to the matching conversion, which callers can also use directly. No state is kept, so fields can
 * be read in any order.
 */
#include "Platform/Json/StrictJson.h"

#include <cmath>

namespace orvane::platform::json {

namespace {
// The result points into `object` and is valid only while that object lives unchanged. A member
// holding JSON null is found, and is then refused by the callers' type checks.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}
}  // namespace

std::optional<nlohmann::json> parse(std::string_view text) { return readDocument(text); }

std::optional<std::string> requireString(const nlohmann::json& object, const char* key) {
    const auto* v = member(object, key);
    if (v == nullptr || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<bool> requireBool(const nlohmann::json& object, const char* key) {
    const auto* v = member(object, key);
    if (v == nullptr || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

std::optional<double> asDouble(const nlohmann::json& value) {
    // The library counts unsigned numbers as integers too, so they are excluded here; read as
    // signed, a value of 2^63 or more would turn negative. Integers beyond 2^53 may be rounded.
    if (value.is_number_integer() && !value.is_number_unsigned()) return static_cast<double>(value.get<std::int64_t>());
    if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
    if (value.is_number_float()) return value.get<double>();
    return std::nullopt;
}

std::optional<float> asFloat(const nlohmann::json& value) {
    auto d = asDouble(value);
    if (!d) return std::nullopt;
    return static_cast<float>(*d);
}

std::optional<std::int64_t> asInt64(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        // The parser stores non-negative integers as unsigned, so a plain 5 comes this way, and
        // 9223372036854775808 is one too large.
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    // A float counts when it is whole: 1e3 gives 1000, while 2.5 is refused.
    if (value.is_number_float()) {
        double d = value.get<double>();
        // 2^63 is the first double out of range.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::optional<std::uint64_t> asUInt64(const nlohmann::json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer()) {
        auto i = value.get<std::int64_t>();
        if (i < 0) return std::nullopt;
        return static_cast<std::uint64_t>(i);
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        // The upper bound is 2^64, the first double that does not fit; casting it would be
        // undefined.
        if (!std::isfinite(d) || d != std::trunc(d) || d < 0 || d >= 18446744073709551616.0) return std::nullopt;
        return static_cast<std::uint64_t>(d);
    }
    return std::nullopt;
}

std::optional<double> requireDouble(const nlohmann::json& object, const char* key) {
    const auto* v = member(object, key);
    return v == nullptr ? std::nullopt : asDouble(*v);
}

std::optional<float> requireFloat(const nlohmann::json& object, const char* key) {
    const auto* v = member(object, key);
    return v == nullptr ? std::nullopt : asFloat(*v);
}

std::optional<std::int64_t> requireInt64(const nlohmann::json& object, const char* key) {
    const auto* v = member(object, key);
    return v == nullptr ? std::nullopt : asInt64(*v);
}

std::optional<std::uint64_t> requireUInt64(const nlohmann::json& object, const char* key) {
    const auto* v = member(object, key);
    return v == nullptr ? std::nullopt : asUInt64(*v);
}

// Returns a pointer into `object`, not a copy, so nested records can be read in place.
const nlohmann::json* requireObject(const nlohmann::json& object, const char* key) {
    const auto* v = member(object, key);
    return v != nullptr && v->is_object() ? v : nullptr;
}

const nlohmann::json* requireArray(const nlohmann::json& object, const char* key) {
    const auto* v = member(object, key);
    return v != nullptr && v->is_array() ? v : nullptr;
}

}  // namespace orvane::platform::json
