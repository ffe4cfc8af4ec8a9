#pragma once
// A card that advertises another application of the portfolio, with the
// perk the user would unlock there. Cross-promotion uses no advertising
// identifier: `usesIDFA` is always false.

#include <array>
#include <string>

#include "OrvaneNextKit/Ecosystem/AppTable/OrvaneAppID.h"

namespace orvane {

struct CrossAppDiscoveryCard {
    std::string id;  // "card_" + raw id of `app`
    OrvaneAppID app;
    std::string perkSubtitle;  // tagline + " · Unlocks: " + perk
    std::string appStoreURL;
    bool usesIDFA = false;

    bool operator==(const CrossAppDiscoveryCard&) const = default;
};

/// The applications the cards advertise, in the order they are shown.
inline constexpr std::array<OrvaneAppID, 14> discoveryList{
    OrvaneAppID::roomCraft3D, OrvaneAppID::lumenYard,   OrvaneAppID::giftGrove,   OrvaneAppID::orbitForge,
    OrvaneAppID::calibreWorks, OrvaneAppID::quotePress, OrvaneAppID::galeBench,   OrvaneAppID::millHouse,
    OrvaneAppID::reefTank,    OrvaneAppID::fairwayLab,  OrvaneAppID::bastionLine, OrvaneAppID::dominoDen,
    OrvaneAppID::duelGrid,    OrvaneAppID::patinaLab,
};

/// Most cards one snapshot carries.
inline constexpr std::size_t maxDiscoveryCards = 8;

}  // namespace orvane
