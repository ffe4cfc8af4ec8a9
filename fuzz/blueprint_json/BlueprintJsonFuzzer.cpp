// Hostile JSON into the strict blueprint reader. Whatever reads must write
// canonically and read back to the same blueprint, and the canonical form
// must be a fixed point.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "OrvaneNextKit/Blueprints/Orvane3DBlueprint.h"
#include "Platform/Json/CanonicalJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvane::Orvane3DBlueprint;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto blueprint = Orvane3DBlueprint::fromJSON(text);
    if (!blueprint) return 0;
    const auto json = blueprint->toJSON();
    if (!json) std::abort();
    if (json != orvane::platform::writeCanonicalJson(blueprint->toJsonValue())) std::abort();
    const auto again = Orvane3DBlueprint::fromJSON(*json);
    if (again != blueprint) std::abort();
    if (again->toJSON() != json) std::abort();
    return 0;
}
