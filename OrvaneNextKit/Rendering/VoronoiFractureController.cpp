/*
 * Fills a scene node with boxes laid out by formula, without random numbers, and integrates their
 * motion step by step. Each burst appends records that pair a node with its velocity, spin, floor
 * height and age; step moves those nodes, and clear drops nodes and records together.
 */
#include "OrvaneNextKit/Rendering/VoronoiFractureController.h"

#include <cmath>
#include <memory>

#include "OrvaneNextKit/Rendering/OrvaneSceneKitRealism.h"

namespace orvane {

namespace {
constexpr float kPi = 3.1415925f;
constexpr float kGravityMPS2 = 9.81f;
constexpr float kFreezeAgeSec = 3.0f;
constexpr std::int64_t kShardMaterialDimension = 64;
}  // namespace

VoronoiFractureController::VoronoiFractureController() : rootNode(platform::SceneNode::make("ovVoronoiFractureRoot")) {}

void VoronoiFractureController::burstFracture(Float3 origin, WeatheringMaterialPreset preset, std::int64_t chunkCount,
                                              float floorY) {
    // Also keeps the angle division below from dividing by zero and a negative count from becoming
    // a huge unsigned reserve.
    if (chunkCount <= 0) return;
    const auto material = OrvaneSceneKitRealism::makeWeatheredMaterial(preset, kShardMaterialDimension);
    const float n = static_cast<float>(chunkCount);
    shards_.reserve(shards_.size() + static_cast<std::size_t>(chunkCount));
    for (std::int64_t i = 0; i < chunkCount; ++i) {
        const float fi = static_cast<float>(i);
        // Sizes, start heights and upward speeds repeat every three pieces: piece 0 measures 0.16
        // × 0.16 × 0.22, piece 1 measures 0.22 × 0.21 × 0.14.
        const auto m0 = static_cast<float>(i % 3);
        const auto m1 = static_cast<float>((i + 1) % 3);
        const auto m2 = static_cast<float>((i + 2) % 3);
        auto box = std::make_shared<platform::BoxGeometry>(0.16f + 0.06f * m0, 0.11f + 0.05f * m1, 0.14f + 0.04f * m2,
                                                           0.02f);
        box->setMaterials({material});

        const float theta = 2.0f * kPi * fi / n;
        auto node = platform::SceneNode::make();
        node->geometry = box;
        node->position = origin + Float3{0.35f * std::cos(theta), 0.18f * m0, 0.35f * std::sin(theta)};
        node->eulerAngles = {0.5f * fi, 0.8f * fi, 0.3f};
        rootNode->addChildNode(node);
        shards_.push_back({node,
                           {1.9f * std::cos(theta), 1.8f + 0.5f * m0, 1.9f * std::sin(theta)},
                           {3.2f, -2.7f, 2.1f},
                           floorY,
                           0.0f});
    }
}

void VoronoiFractureController::step(float dt) {
    // A zero step would still run the floor test and could flip the velocity
    // of a piece launched from the floor, grounding it for good.
    if (!(dt > 0.0f)) return;
    for (Shard& shard : shards_) {
        shard.age += dt;
        if (shard.age > kFreezeAgeSec) continue;
        const Float3 p = shard.node->position;
        // Both tests are needed: a piece that a bounce has just set on the floor has upward speed
        // and must be free to leave it.
        if (p.y <= shard.floorY && shard.vel.y <= 0.0f) continue;  // resting
        shard.vel.y -= kGravityMPS2 * dt;
        Float3 next = p + shard.vel * dt;
        if (next.y <= shard.floorY) {
            // A landing at -4 m/s turns into +1 m/s, and 55% of the sideways speed is kept.
            // Setting the height to floorY stops the piece from sinking in.
            shard.vel.y = -0.25f * shard.vel.y;
            shard.vel.x *= 0.55f;
            shard.vel.z *= 0.55f;
            next.y = shard.floorY;
        }
        shard.node->position = next;
        shard.node->eulerAngles += shard.angVel * dt;
    }
}

void VoronoiFractureController::clear() {
    // Iterates over a copy, since removing a child changes the parent's own list.
    const auto children = rootNode->childNodes();
    for (const auto& child : children) child->removeFromParentNode();
    shards_.clear();
}

}  // namespace orvane
