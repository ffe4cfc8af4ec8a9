#pragma once
// One timed event of a recorded run.

#include <string>

namespace orvane {

struct ReplayKeyframe {
    float tSec = 0;         // seconds from the start of the run
    std::string actionTag;  // what happened, chosen by the application
    float valueA = 0;
    float valueB = 0;

    bool operator==(const ReplayKeyframe&) const = default;
};

}  // namespace orvane
