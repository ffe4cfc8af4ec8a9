#pragma once
// One device found by a bridge's browse: the advertised service instance name.

#include <string>

namespace orvane {

struct BonjourPeerSummary {
    std::string id;    // the service instance name
    std::string name;  // the same name, for display
    bool operator==(const BonjourPeerSummary&) const = default;
};

}  // namespace orvane
