#pragma once
// Picks the day's three contracts from five templates with the day hash, so
// every device shows the same three to every user of an application on the
// same UTC day, with no server.

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "OrvaneNextKit/Ecosystem/AppTable/OrvaneAppID.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/DailyStudioContract.h"

namespace orvane::OrvaneDailyContractEngine {

struct ContractTemplate {
    std::string_view title;
    std::int64_t rewardPoints;
};

inline constexpr std::array<ContractTemplate, 5> contractTemplates{{
    {"Capture a 9:16 vertical 3D showcase reel", 150},
    {"Share a <4 KB 3D blueprint or Cloudflare room link", 120},
    {"Trigger a hands-free offline voice command", 100},
    {"Verify zero layout conflicts & clearances", 140},
    {"Sync a live scene across Mac, iPad, or iCloud", 160},
}};

/// The three template indices starting at `first` (0...4), wrapping 4 → 0.
std::array<std::size_t, 3> templateIndices(std::size_t first);

/// The day's contracts for a raw application id: templates f, f+1, f+2
/// (mod 5) where f = day hash of (seed, raw id) mod 5; all open.
std::vector<DailyStudioContract> contractsForSeed(std::string_view seedID, std::string_view rawAppID);

/// The day's contracts for `appID` (raw id under the configured prefix).
std::vector<DailyStudioContract> contractsForToday(
    OrvaneAppID appID, std::chrono::system_clock::time_point date = std::chrono::system_clock::now());

/// The contracts of a calendar day, of any year (see seedIDOfDay).
std::vector<DailyStudioContract> contractsForDay(OrvaneAppID appID, std::chrono::sys_days day);

}  // namespace orvane::OrvaneDailyContractEngine
