#pragma once
// The voice domains: one per application of the portfolio. A domain fixes
// the phrases the user can tap, the keyword rules the intent parser applies
// and the replies. Raw values equal the case names; the declared order is
// fixed (this application's `trailwick` is index 15).

#include <array>
#include <string_view>
#include <vector>

#include "Platform/Core/RawEnum.h"

namespace orvane {

enum class VoiceAppDomain {
    roomCraft,
    lumenYard,
    giftGrove,
    galeBench,
    calibreWorks,
    orbitForge,
    quotePress,
    dominoDen,
    millHouse,
    reefTank,
    fairwayLab,
    bastionLine,
    cargoCrew,
    cableSpan,
    deepHull,
    trailwick,
    nightOwlSky,
    shardStudio,
    patinaLab,
};

template <>
struct RawEnumNames<VoiceAppDomain> {
    static constexpr std::array<std::string_view, 19> names{
        "roomCraft",  "lumenYard",  "giftGrove",   "galeBench", "calibreWorks", "orbitForge", "quotePress",
        "dominoDen",  "millHouse",  "reefTank",    "fairwayLab", "bastionLine", "cargoCrew",  "cableSpan",
        "deepHull",   "trailwick",  "nightOwlSky", "shardStudio", "patinaLab",
    };
};

/// The 3 or 4 short phrases shown as buttons for `domain`, in table order.
/// A tapped phrase is handed to the parser exactly as written here.
const std::vector<std::string_view>& quickCommands(VoiceAppDomain domain);

}  // namespace orvane
