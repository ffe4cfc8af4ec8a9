#pragma once
// The store's figures as the window and the build sheet print them.

#include <string>

namespace trailwick {

/// "12.8d Off-Grid": the days with one decimal.
std::string offGridBadgeText(double days);
/// "Water 36g": the gallons truncated toward zero.
std::string waterText(double gallons);

}  // namespace trailwick
