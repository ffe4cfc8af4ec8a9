/*
 * Turns the members of a JSON object into checked C++ values, throwing ScenarioError with the
 * member's name when one does not fit. The accessors go through member() or mark the key
 * themselves, so `known_` grows into the set of names the model reads. finish() compares the
 * object with that set, and so has to come after the last accessor call. Anything read later would
 * be refused as unknown.
 */
#include "tools/orvane/physics/PhysicsScenario.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>

namespace orvane::tool::physics {

namespace {
std::string range(double lo, double hi) { return fmt::format("from {} to {}", lo, hi); }
}  // namespace

// Hands back the same object, not a copy, so the check can sit inside a call.
const nlohmann::json& requireObject(const nlohmann::json& value, const std::string& where) {
    if (!value.is_object()) throw ScenarioError(where + " must be an object");
    return value;
}

// Keeps a reference to `object`, which must outlive this reader.
Members::Members(const nlohmann::json& object, std::string where) : object_(object), where_(std::move(where)) {}

std::string Members::name(const char* key) const {
    return where_.empty() ? std::string("\"") + key + "\"" : where_ + "." + key;
}

// Marks the key even when it is absent, so finish() can list it among the names the model reads.
const nlohmann::json* Members::member(const char* key) {
    known_.insert(key);
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
}

float Members::number(const char* key, float fallback, double lo, double hi) {
    const auto* v = member(key);
    if (v == nullptr) return fallback;
    if (!v->is_number()) throw ScenarioError(name(key) + " must be a number");
    const double value = v->get<double>();
    // The bounds are tested on the double, before it is narrowed to float. A null is refused
    // above, not taken as missing.
    if (!std::isfinite(value) || value < lo || value > hi) {
        throw ScenarioError(name(key) + " must be a number " + range(lo, hi));
    }
    return static_cast<float>(value);
}

// Goes through optionalWhole, so a null gives the fallback here, unlike in number().
int Members::whole(const char* key, int fallback, int lo, int hi) {
    return optionalWhole(key, lo, hi).value_or(fallback);
}

std::optional<int> Members::optionalWhole(const char* key, int lo, int hi) {
    const auto* v = member(key);
    if (v == nullptr || v->is_null()) return std::nullopt;
    const std::string wanted = name(key) + " must be a whole number " + range(lo, hi);
    // Refuses 3.0 as well, because the JSON library keeps it as a floating-point value.
    if (!v->is_number_integer()) throw ScenarioError(wanted);
    // Unsigned values are compared as unsigned first. 18446744073709551615 would turn into -1 if
    // cast straight away; here it already fails against `hi`.
    const bool inRange = v->is_number_unsigned() ? v->get<std::uint64_t>() <= static_cast<std::uint64_t>(hi) &&
                                                       static_cast<std::int64_t>(v->get<std::uint64_t>()) >= lo
                                                 : v->get<std::int64_t>() >= lo && v->get<std::int64_t>() <= hi;
    if (!inRange) {
        throw ScenarioError(wanted);
    }
    return static_cast<int>(v->get<std::int64_t>());
}

bool Members::flag(const char* key, bool fallback) {
    const auto* v = member(key);
    if (v == nullptr) return fallback;
    if (!v->is_boolean()) throw ScenarioError(name(key) + " must be true or false");
    return v->get<bool>();
}

std::string Members::text(const char* key, const std::string& fallback) {
    const auto* v = member(key);
    if (v == nullptr) return fallback;
    if (!v->is_string()) throw ScenarioError(name(key) + " must be a string");
    return v->get<std::string>();
}

// Has no fallback: a missing member is refused like one of the wrong length. `shape` completes the
// message, as in "\"viewport\" must be [x,y,width,height], each from ...".
std::vector<double> Members::numbers(const char* key, std::size_t count, double lo, double hi, const char* shape) {
    const auto* v = member(key);
    const std::string wanted = name(key) + " must be " + shape + ", each " + range(lo, hi);
    if (v == nullptr || !v->is_array() || v->size() != count) throw ScenarioError(wanted);
    std::vector<double> out;
    for (const auto& element : *v) {
        if (!element.is_number()) throw ScenarioError(wanted);
        const double value = element.get<double>();
        if (!std::isfinite(value) || value < lo || value > hi) throw ScenarioError(wanted);
        out.push_back(value);
    }
    return out;
}

// Looks the key up itself because numbers() would refuse a missing one. That path never reaches
// member(), so the key is marked by hand.
Float2 Members::vector2(const char* key, Float2 fallback, double limit) {
    if (object_.find(key) == object_.end()) {
        known_.insert(key);
        return fallback;
    }
    const auto f = numbers(key, 2, -limit, limit, "an array of 2 numbers");
    return {static_cast<float>(f[0]), static_cast<float>(f[1])};
}

Float3 Members::vector3(const char* key, Float3 fallback, double limit) {
    if (object_.find(key) == object_.end()) {
        known_.insert(key);
        return fallback;
    }
    const auto f = numbers(key, 3, -limit, limit, "an array of 3 numbers");
    return {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2])};
}

// Only here does null mean "none"; vector3 would refuse it. The empty fallback passed below is
// never used, as the key is present by then.
std::optional<Float3> Members::optionalVector3(const char* key, double limit) {
    auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) {
        known_.insert(key);
        return std::nullopt;
    }
    return vector3(key, {}, limit);
}

// Returns a null pointer for a missing member, while a JSON null is refused as not being an array.
const nlohmann::json* Members::array(const char* key) {
    const auto* v = member(key);
    if (v != nullptr && !v->is_array()) throw ScenarioError(name(key) + " must be an array");
    return v;
}

// Checks this object's own members only, so each nested object needs its own reader and its own
// finish(). A misspelt "grp" in the first handle is reported as handles[0].grp.
void Members::finish() const {
    for (const auto& [key, value] : object_.items()) {
        if (!known_.count(key)) {
            throw ScenarioError("unknown member " + (where_.empty() ? "\"" + key + "\"" : where_ + "." + key) +
                                " (this model reads: " + fmt::format("{}", fmt::join(known_, ", ")) + ")");
        }
    }
}

}  // namespace orvane::tool::physics
