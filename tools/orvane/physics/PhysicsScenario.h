#pragma once
// Reading the small JSON scenarios of `orvane physics`. Every member has a
// default, so a scenario only names what it changes. What the model cannot
// use is refused with the member's name: a wrong type, a number outside the
// range the model works in (never quietly clamped), an unknown member (most
// often a misspelt one that would otherwise be ignored).

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "Platform/Math/SimdTypes.h"

namespace orvane::tool::physics {

struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The members of one JSON object of a scenario. Each accessor marks its
/// member as known; finish() refuses the first member nothing asked for.
class Members {
 public:
    /// `where` names the object in messages ("handles[0]"; empty at the top).
    Members(const nlohmann::json& object, std::string where);

    float number(const char* key, float fallback, double lo, double hi);
    int whole(const char* key, int fallback, int lo, int hi);
    std::optional<int> optionalWhole(const char* key, int lo, int hi);
    bool flag(const char* key, bool fallback);
    std::string text(const char* key, const std::string& fallback);
    /// Each component within [-limit, limit].
    Float2 vector2(const char* key, Float2 fallback, double limit);
    Float3 vector3(const char* key, Float3 fallback, double limit);
    /// A vector member that may be null or missing.
    std::optional<Float3> optionalVector3(const char* key, double limit);
    /// An array member, or nothing when it is missing.
    const nlohmann::json* array(const char* key);
    /// Numbers of a fixed count, each within [lo, hi].
    std::vector<double> numbers(const char* key, std::size_t count, double lo, double hi, const char* shape);

    void finish() const;

    /// The member's name as messages show it: "\"grip\"" or "handles[0].grip".
    std::string name(const char* key) const;

 private:
    const nlohmann::json* member(const char* key);

    const nlohmann::json& object_;
    std::string where_;
    std::set<std::string> known_;
};

/// `value` must be an object; `where` names it in the message.
const nlohmann::json& requireObject(const nlohmann::json& value, const std::string& where);

}  // namespace orvane::tool::physics
