/*
 * Moves a cable by position alone: a node's velocity is the difference between its current and
 * previous place. Each step first integrates the nodes below the top, then repeatedly pins the
 * ends and corrects segment lengths. Those corrections shift the nodes, so they also shape the
 * velocity of the next step.
 */
#include "OrvaneNextKit/Physics/VerletCableSolver.h"

#include <algorithm>

namespace orvane {

namespace {
constexpr int kRelaxationIterations = 6;
constexpr float kVelocityRetention = 0.982f;
}  // namespace

VerletCableSolver::VerletCableSolver(int nodeCount, Float3 start, Float3 end) {
    // Five nodes over 2 m give four segments of 0.5 m.
    const int n = nodeCount >= 4 ? nodeCount : 3;
    nodes.reserve(static_cast<std::size_t>(n));
    const Float3 span = end - start;
    for (int j = 0; j < n; ++j) {
        nodes.push_back(start + span * (static_cast<float>(j) / static_cast<float>(n - 1)));
    }
    prevNodes_ = nodes;
    segmentLengthM = std::max(glm::length(span) / static_cast<float>(n - 1), 0.05f);
}

void VerletCableSolver::setTotalLength(float meters) {
    const float segments = nodes.size() >= 3 ? static_cast<float>(nodes.size() - 1) : 1.0f;
    segmentLengthM = std::max(meters / segments, 0.06f);
}

void VerletCableSolver::step(Float3 anchorTop, std::optional<Float3> payloadBottom, Float2 currentXZ, float gravity,
                             float dt) {
    const std::size_t count = nodes.size();
    if (count == 0) return;
    // Nodes the owner appended have no history yet: they start at rest.
    if (prevNodes_.size() < count) {
        prevNodes_.insert(prevNodes_.end(), nodes.begin() + static_cast<long>(prevNodes_.size()), nodes.end());
    }

    const float dt2 = dt * dt;
    const Float3 acceleration(currentXZ.x * dt2, -gravity * dt2, currentXZ.y * dt2);
    for (std::size_t i = 1; i < count; ++i) {
        // The retention applies per step, not per second, so the step rate changes how strongly
        // the cable is damped.
        const Float3 v = (nodes[i] - prevNodes_[i]) * kVelocityRetention;
        prevNodes_[i] = nodes[i];
        nodes[i] = nodes[i] + v + acceleration;
    }

    for (int iteration = 0; iteration < kRelaxationIterations; ++iteration) {
        nodes[0] = anchorTop;
        if (payloadBottom) nodes[count - 1] = *payloadBottom;
        for (std::size_t i = 0; i + 1 < count; ++i) {
            const Float3 delta = nodes[i + 1] - nodes[i];
            const float dist = std::max(glm::length(delta), 0.0001f);
            // Positive when stretched: at length 0.6 and rest 0.5 it is 1/6, so delta * diff is
            // the 0.1 excess.
            const float diff = (dist - segmentLengthM) / dist;
            // The anchored top must not move, so node 1 takes the whole correction; a pinned
            // bottom likewise leaves it to its neighbour.
            if (i == 0) {
                nodes[1] -= delta * diff;
            } else if (payloadBottom && i == count - 2) {
                nodes[i] += delta * diff;
            } else {
                nodes[i] += delta * diff / 2.0f;
                nodes[i + 1] -= delta * diff / 2.0f;
            }
        }
    }
}

}  // namespace orvane
