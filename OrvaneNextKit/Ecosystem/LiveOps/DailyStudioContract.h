#pragma once
// One of the day's three studio contracts: a small task with points, the
// same on every device for the same application and day.

#include <cstdint>
#include <string>

namespace orvane {

struct DailyStudioContract {
    std::string id;      // seed id + "_" + position (0, 1, 2)
    std::string title;
    std::int64_t rewardPoints;
    std::string seedID;  // the day's name, "yyyy-MM-dd" (UTC)
    bool completed = false;  // ticked off by the hub on its own copy

    bool operator==(const DailyStudioContract&) const = default;
};

}  // namespace orvane
