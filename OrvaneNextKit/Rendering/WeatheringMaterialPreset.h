#pragma once
// The six procedural surface finishes of the kit. The order is fixed: bakes
// and micro-detail tables are indexed by it.

#include <array>
#include <string_view>

#include "Platform/Core/RawEnum.h"

namespace orvane {

enum class WeatheringMaterialPreset {
    brushedTitanium,
    pouredConcrete,
    warmBrickHearth,
    flutedWalnut,
    carbonFiberWeave,
    artisanPorcelain,
};

template <>
struct RawEnumNames<WeatheringMaterialPreset> {
    static constexpr std::array<std::string_view, 6> names{
        "brushedTitanium", "pouredConcrete", "warmBrickHearth", "flutedWalnut", "carbonFiberWeave", "artisanPorcelain",
    };
};

}  // namespace orvane
