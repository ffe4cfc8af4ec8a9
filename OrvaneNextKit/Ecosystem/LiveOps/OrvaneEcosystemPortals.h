#pragma once
// The fixed table of walk-in portals shown by the ecosystem hub. This
// application's row is `trailwick`, at position 3.

#include <string_view>
#include <vector>

#include "OrvaneNextKit/Ecosystem/LiveOps/EcosystemPortalDestination.h"

namespace orvane::OrvaneEcosystemPortals {

inline constexpr std::size_t destinationCount = 9;

/// The 9 destinations in table order, previews on the configured hub host.
std::vector<EcosystemPortalDestination> allDestinations();
/// The same on the given hub host (an https origin).
std::vector<EcosystemPortalDestination> allDestinations(std::string_view hubHost);

}  // namespace orvane::OrvaneEcosystemPortals
