#pragma once
// A perspective camera attached to a node; it looks along the node's −z axis.

namespace orvane::platform {

struct Camera {
    /// Vertical field of view, degrees.
    float fieldOfViewDeg = 60;
    float zNear = 1;
    float zFar = 100;
    /// High-dynamic-range rendering with tone mapping; off draws in
    /// low dynamic range straight to the display.
    bool wantsHDR = false;
    /// Strength of screen-space ambient occlusion; 0 turns it off.
    float screenSpaceAmbientOcclusionIntensity = 0;

    bool operator==(const Camera&) const = default;
};

}  // namespace orvane::platform
