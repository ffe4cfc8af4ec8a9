// Every finite double and float the canonical writer formats reads back, by
// the strict reader, as the very same value, and never in exponent form.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "Platform/Json/CanonicalJson.h"
#include "Platform/Json/StrictJson.h"

namespace {
template <class F>
void check(F value) {
    using orvane::platform::JsonValue;
    const auto text = orvane::platform::writeCanonicalJson(sizeof(F) == 4 ? JsonValue::f32(static_cast<float>(value))
                                                                          : JsonValue::f64(static_cast<double>(value)));
    if (!std::isfinite(value)) {
        if (text) std::abort();
        return;
    }
    if (!text || text->find_first_of("eE") != std::string::npos) std::abort();
    const auto parsed = orvane::platform::json::parse(*text);
    if (!parsed || !parsed->is_number() || parsed->template get<F>() != value) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= sizeof(double)) {
        double d;
        std::memcpy(&d, data, sizeof d);
        check(d);
    }
    if (size >= sizeof(float)) {
        float f;
        std::memcpy(&f, data, sizeof f);
        check(f);
    }
    return 0;
}
