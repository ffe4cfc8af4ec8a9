#pragma once
// What sort of scene a blueprint describes. Written to JSON as its raw value;
// the declared order is part of the format.

#include <array>
#include <string_view>

#include "Platform/Core/RawEnum.h"

namespace orvane {

enum class BlueprintSceneKind {
    roomLayout,
    holidayLightShow,
    giftTreeRoom,
    windTunnelRig,
    watchCalibre,
    starSystem,
    printQuotePlate,
    dominoesTable,
    cncWorkshop,
    aquascapeTank,
    golfHole,
    defenseArena,
};

template <>
struct RawEnumNames<BlueprintSceneKind> {
    static constexpr std::array<std::string_view, 12> names{
        "roomLayout",      "holidayLightShow", "giftTreeRoom",  "windTunnelRig",
        "watchCalibre",    "starSystem",       "printQuotePlate", "dominoesTable",
        "cncWorkshop",     "aquascapeTank",    "golfHole",      "defenseArena",
    };
};

}  // namespace orvane
