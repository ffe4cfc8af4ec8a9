#pragma once
// Fakes a shattering object: bursts a ring of small chamfered boxes in a
// weathered material out of a point, then moves them each frame under
// gravity with a damped bounce on a floor and a constant spin, freezing each
// piece three seconds after its birth. The pieces hang under `rootNode`,
// which the caller adds to its scene. Scene-thread only.

#include <cstdint>
#include <vector>

#include "OrvaneNextKit/Rendering/WeatheringMaterialPreset.h"
#include "Platform/Math/SimdTypes.h"
#include "Platform/Scene/SceneNode.h"

namespace orvane {

class VoronoiFractureController {
public:
    VoronoiFractureController();
    // The pieces are scene nodes: a copy would move the same nodes twice.
    VoronoiFractureController(const VoronoiFractureController&) = delete;
    VoronoiFractureController& operator=(const VoronoiFractureController&) = delete;

    /// Parent of every piece, named "ovVoronoiFractureRoot"; never replaced.
    const platform::NodeHandle rootNode;

    /// Adds `chunkCount` pieces on a ring of radius 0.35 around `origin`,
    /// sharing one weathered material baked at 64 × 64. Earlier pieces stay.
    void burstFracture(Float3 origin, WeatheringMaterialPreset preset, std::int64_t chunkCount, float floorY);
    /// Advances every piece by `dt` seconds. A step that is not positive
    /// (or NaN) changes nothing.
    void step(float dt);
    /// Removes every child of `rootNode` and forgets all pieces.
    void clear();
    /// Number of pieces, frozen ones included.
    std::int64_t activeShardCount() const { return static_cast<std::int64_t>(shards_.size()); }

private:
    struct Shard {
        platform::NodeHandle node;
        Float3 vel;
        Float3 angVel;
        float floorY;
        float age;
    };
    std::vector<Shard> shards_;
};

}  // namespace orvane
