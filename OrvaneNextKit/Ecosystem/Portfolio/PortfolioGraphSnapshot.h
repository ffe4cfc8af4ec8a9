#pragma once
// What the portfolio graph shows for one profile from one application: the
// rewards with their unlock states, how many are unlocked, and up to eight
// discovery cards for other applications.

#include <vector>

#include "OrvaneNextKit/Ecosystem/Portfolio/CrossAppDiscoveryCard.h"
#include "OrvaneNextKit/Ecosystem/Portfolio/CrossAppReward.h"
#include "OrvaneNextKit/Ecosystem/Portfolio/OrvaneStudioProfile.h"

namespace orvane {

struct PortfolioGraphSnapshot {
    OrvaneStudioProfile profile;
    std::vector<CrossAppReward> rewards;  // the 12 rewards, in table order
    int unlockedCount = 0;
    std::vector<CrossAppDiscoveryCard> discoveryCards;  // at most 8
    bool usesIDFA = false;

    bool operator==(const PortfolioGraphSnapshot&) const = default;
};

}  // namespace orvane
