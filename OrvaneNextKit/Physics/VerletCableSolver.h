#pragma once
// A hanging cable as a chain of point nodes: the top node follows an anchor,
// the bottom may be pinned to a payload, gravity and a horizontal current
// pull the free nodes (damped Verlet), and six Gauss–Seidel sweeps pull every
// segment back to its rest length.

#include <optional>
#include <vector>

#include "Platform/Math/SimdTypes.h"

namespace orvane {

class VerletCableSolver {
public:
    /// At least three nodes, evenly spaced from `start` to `end`, at rest.
    VerletCableSolver(int nodeCount, Float3 start, Float3 end);

    std::vector<Float3> nodes;  // index 0 at the top
    float segmentLengthM;

    /// Rest length of each segment so the whole cable spans `meters` (at least 6 cm a segment).
    void setTotalLength(float meters);

    /// One step. An empty cable does nothing; nodes added by the owner
    /// beyond the history start at rest.
    void step(Float3 anchorTop, std::optional<Float3> payloadBottom, Float2 currentXZ, float gravity, float dt);

private:
    std::vector<Float3> prevNodes_;
};

}  // namespace orvane
