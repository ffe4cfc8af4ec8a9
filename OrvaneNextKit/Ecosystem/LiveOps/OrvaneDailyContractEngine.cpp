/*
 * Turns a seed and a raw application id into three consecutive rows of the template table. Both
 * date-based entry points only name the day and then go through contractsForSeed, so a single hash
 * decides the whole trio.
 */
#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneDailyContractEngine.h"

#include <string>

#include "OrvaneNextKit/Media/Replay/OrvaneDailyChallengeSeed.h"

namespace orvane::OrvaneDailyContractEngine {

std::array<std::size_t, 3> templateIndices(std::size_t first) {
    const std::size_t n = contractTemplates.size();
    // The three indices differ because the table has more than three rows: first = 4 gives 4, 0,
    // 1.
    return {first % n, (first + 1) % n, (first + 2) % n};
}

std::vector<DailyStudioContract> contractsForSeed(std::string_view seedID, std::string_view rawAppID) {
    const std::uint64_t h = OrvaneDailyChallengeSeed::deterministicHash(seedID, rawAppID);
    // The remainder is taken before the cast, so a narrower size_t can't change the choice: h = 13
    // gives first = 3 and rows 3, 4, 0.
    const auto indices = templateIndices(static_cast<std::size_t>(h % contractTemplates.size()));
    std::vector<DailyStudioContract> contracts;
    contracts.reserve(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const auto& chosen = contractTemplates[indices[i]];
        contracts.push_back({std::string(seedID) + "_" + std::to_string(i), std::string(chosen.title),
                             chosen.rewardPoints, std::string(seedID), false});
    }
    return contracts;
}

std::vector<DailyStudioContract> contractsForToday(OrvaneAppID appID, std::chrono::system_clock::time_point date) {
    return contractsForSeed(OrvaneDailyChallengeSeed::todaySeedID(date), rawValue(appID));
}

std::vector<DailyStudioContract> contractsForDay(OrvaneAppID appID, std::chrono::sys_days day) {
    return contractsForSeed(OrvaneDailyChallengeSeed::seedIDOfDay(day), rawValue(appID));
}

}  // namespace orvane::OrvaneDailyContractEngine
