#pragma once
// One placed object of a blueprint. The kind is free-form text chosen by the
// producing application; positions are scene units, yaw in degrees.

#include <string>

namespace orvane {

struct BlueprintPlacedNode {
    std::string kind;
    float x;
    float y;
    float z;
    float yawDeg;
    float scale;

    bool operator==(const BlueprintPlacedNode&) const = default;
};

}  // namespace orvane
