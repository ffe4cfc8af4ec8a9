#pragma once
// One featured drop of a live-ops season (a finish pack, a lighting cue...).

#include <string>

namespace orvane {

struct LiveOpsFeaturedDrop {
    std::string id;  // identity; "drop_" + name in the built-in season
    std::string title;
    std::string subtitle;
    std::string badge;  // short upper-case tag shown in a capsule
    std::string presetKey;
    std::string priceLabel;

    bool operator==(const LiveOpsFeaturedDrop&) const = default;
};

}  // namespace orvane
