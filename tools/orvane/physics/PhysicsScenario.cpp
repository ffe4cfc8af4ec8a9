#include "tools/orvane/physics/PhysicsScenario.h"

namespace orvane::tool::physics {

namespace {
const nlohmann::json* member(const nlohmann::json& scenario, const char* key) {
    auto it = scenario.find(key);
    return it == scenario.end() ? nullptr : &*it;
}

template <int N>
std::array<float, N> floats(const nlohmann::json& value, const char* key) {
    if (!value.is_array() || value.size() != N) {
        throw ScenarioError(std::string("\"") + key + "\" must be an array of " + std::to_string(N) + " numbers");
    }
    std::array<float, N> out{};
    for (int i = 0; i < N; ++i) {
        if (!value[static_cast<std::size_t>(i)].is_number()) {
            throw ScenarioError(std::string("\"") + key + "\" must hold numbers");
        }
        out[static_cast<std::size_t>(i)] = value[static_cast<std::size_t>(i)].get<float>();
    }
    return out;
}
}  // namespace

float number(const nlohmann::json& scenario, const char* key, float fallback) {
    const auto* v = member(scenario, key);
    if (v == nullptr) return fallback;
    if (!v->is_number()) throw ScenarioError(std::string("\"") + key + "\" must be a number");
    return v->get<float>();
}

bool flag(const nlohmann::json& scenario, const char* key, bool fallback) {
    const auto* v = member(scenario, key);
    if (v == nullptr) return fallback;
    if (!v->is_boolean()) throw ScenarioError(std::string("\"") + key + "\" must be true or false");
    return v->get<bool>();
}

std::string text(const nlohmann::json& scenario, const char* key, const std::string& fallback) {
    const auto* v = member(scenario, key);
    if (v == nullptr) return fallback;
    if (!v->is_string()) throw ScenarioError(std::string("\"") + key + "\" must be a string");
    return v->get<std::string>();
}

Float2 vector2(const nlohmann::json& scenario, const char* key, Float2 fallback) {
    const auto* v = member(scenario, key);
    if (v == nullptr) return fallback;
    auto f = floats<2>(*v, key);
    return {f[0], f[1]};
}

Float3 vector3(const nlohmann::json& scenario, const char* key, Float3 fallback) {
    const auto* v = member(scenario, key);
    if (v == nullptr) return fallback;
    auto f = floats<3>(*v, key);
    return {f[0], f[1], f[2]};
}

std::optional<Float3> optionalVector3(const nlohmann::json& scenario, const char* key) {
    const auto* v = member(scenario, key);
    if (v == nullptr || v->is_null()) return std::nullopt;
    auto f = floats<3>(*v, key);
    return Float3{f[0], f[1], f[2]};
}

}  // namespace orvane::tool::physics
