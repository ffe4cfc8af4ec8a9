/*
 * Simulates a crate that several hands carry at once. Each step gathers gravity, current and the
 * pull of every grabbing handle into one force and one torque, turns them into damped velocities,
 * moves the pose, then resolves the floor. A landing that is hard enough goes on to the damage
 * code, which lowers integrity, value and the shattered flag together. Per-cargo figures come from
 * one constant table, so mass, inertia and both thresholds stay consistent with each other.
 */
#include "OrvaneNextKit/Physics/CoopSharedCargo.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

struct CargoConstants {
    float massKg;
    int initialValueUSD;
    float fractureThreshold;
    Float3 halfExtentsM;
};

// Rows are looked up by position(cargo), so a row's place decides which cargo it describes;
// reordering the enum or the table alone would swap their properties.
constexpr std::array<CargoConstants, 4> kConstants{{
    {185, 450000, 5.2f, {0.55f, 0.55f, 0.55f}},
    {260, 280000, 4.2f, {0.75f, 0.5f, 0.55f}},
    {64, 175000, 9.5f, {0.42f, 0.36f, 0.42f}},
    {310, 18500, 4.8f, {1.1f, 0.08f, 0.65f}},
}};

const CargoConstants& constants(FragileCargoType cargo) { return kConstants[position(cargo)]; }

// Written as a comparison so that a NaN step takes the lower bound.
float cargoStep(float dt) { return dt >= 0.002f ? std::min(dt, 0.033f) : 0.002f; }

}  // namespace

float massKg(FragileCargoType cargo) { return constants(cargo).massKg; }
int initialValueUSD(FragileCargoType cargo) { return constants(cargo).initialValueUSD; }
float fractureThreshold(FragileCargoType cargo) { return constants(cargo).fractureThreshold; }
Float3 halfExtentsM(FragileCargoType cargo) { return constants(cargo).halfExtentsM; }
float rotationalInertia(FragileCargoType cargo) { return 0.45f * massKg(cargo); }
float impactThreshold(FragileCargoType cargo) { return 0.45f * fractureThreshold(cargo); }

CoopSharedCargoBody::CoopSharedCargoBody(FragileCargoType c, Float3 startPos, float gravity)
    : cargo(c), position(startPos), currentValueUSD(initialValueUSD(c)), gravityMPS2(gravity) {}

// The vectors given to Float3x3 are columns, not rows. A point on the crate is rolled first, then
// pitched, then yawed, and last moved to the crate's position.
Float4x4 CoopSharedCargoBody::worldTransform() const {
    const float cy = std::cos(yawRad), sy = std::sin(yawRad);
    const float cx = std::cos(pitchRad), sx = std::sin(pitchRad);
    const float cz = std::cos(rollRad), sz = std::sin(rollRad);
    const Float3x3 ry(Float3(cy, 0, -sy), Float3(0, 1, 0), Float3(sy, 0, cy));
    const Float3x3 rx(Float3(1, 0, 0), Float3(0, cx, sx), Float3(0, -sx, cx));
    const Float3x3 rz(Float3(cz, sz, 0), Float3(-sz, cz, 0), Float3(0, 0, 1));
    const Float3x3 r = ry * rx * rz;
    return Float4x4(Float4(r[0], 0), Float4(r[1], 0), Float4(r[2], 0), Float4(position, 1));
}

void CoopSharedCargoBody::step(std::span<const CoopGrabHandle> handles, float floorY, Float2 currentForceXZ,
                               float dt) {
    const float h = cargoStep(dt);
    const float m = massKg(cargo);
    const float inertia = rotationalInertia(cargo);

    // The current is scaled by mass and so acts as an acceleration, pushing light and heavy cargo
    // alike; its y component drives world z.
    Float3 force(currentForceXZ.x * m, -m * gravityMPS2, currentForceXZ.y * m);
    Float3 torque(0, 0, 0);

    // Every handle sees the pose at the start of the step.
    const Float4x4 pose = worldTransform();
    bool anyGrabbing = false;
    for (const auto& handle : handles) {
        if (!handle.isGrabbing) continue;
        anyGrabbing = true;
        const float g = handle.gripStrengthN;
        const Float3 anchor = Float3(pose * Float4(handle.localAnchor, 1));
        const Float3 lever = anchor - position;
        const Float3 pointVelocity = velocity + glm::cross(angularVel, lever);
        // Stiffness and damping both scale with grip. The damping uses the velocity of the anchor
        // itself, spin included, so a handle also calms rotation.
        Float3 f = g * (handle.handTargetWorld - anchor) - 0.14f * g * pointVelocity;
        const float cap = 1.45f * g;
        const float length = glm::length(f);
        // At rest the cap takes hold once the hand is more than 1.45 m from the anchor. The strict
        // comparison also keeps a zero grip from dividing zero by zero.
        if (length > cap) f *= cap / length;
        force += f;
        torque += glm::cross(lever, f);
    }

    const float linearRate = anyGrabbing ? 1.85f : 0.22f;
    const float angularRate = anyGrabbing ? 3.1f : 0.38f;
    const float kL = std::max(0.0f, 1.0f - linearRate * h);
    const float kA = std::max(0.0f, 1.0f - angularRate * h);

    // Velocity is updated before position, and the position uses the new value; this semi-implicit
    // order keeps the stiff handle springs steadier than the reverse would.
    velocity = (velocity + force / m * h) * kL;
    position += velocity * h;
    angularVel = (angularVel + torque / inertia * h) * kA;

    yawRad += angularVel.y * h;
    // Pitch and roll stop at 0.95 rad either way while yaw turns freely. Only the angle is limited
    // here; the angular velocity keeps its value.
    pitchRad = std::clamp(pitchRad + angularVel.x * h, -0.95f, 0.95f);
    rollRad = std::clamp(rollRad + angularVel.z * h, -0.95f, 0.95f);

    const float halfHeight = halfExtentsM(cargo).y;
    if (floorY + halfHeight > position.y) {
        // Has to be read before the bounce below reverses velocity.y, or the downward speed would
        // be lost. Spin counts too: falling at 2 m/s while turning at 1 rad/s gives 2.65.
        const float impactSpeed = std::max(-velocity.y, 0.0f) + 0.65f * glm::length(angularVel);
        position.y = floorY + halfHeight;
        if (velocity.y < 0) velocity.y = -0.24f * velocity.y;
        const float friction = std::max(0.0f, 1.0f - 4.5f * h);
        velocity.x *= friction;
        velocity.z *= friction;
        if (impactSpeed > impactThreshold(cargo)) applyImpactDamage(impactSpeed);
    }
}

void CoopSharedCargoBody::applyImpactDamage(float impulseSpeed) {
    const float s = impulseSpeed / fractureThreshold(cargo);
    if (!(s >= 0)) return;  // negative or NaN
    // One impact costs at most 0.65, reached at 2.5 times the fracture threshold, so an intact
    // crate survives any single hit with 0.35 left. Landings from step start near 0.45 × 0.26 =
    // 0.117, so the 0.03 cut-off matters only to direct callers.
    const float damage = std::min(s * 0.26f, 0.65f);
    if (damage <= 0.03f) return;
    integrity01 = std::max(0.0f, integrity01 - damage);
    crackCount += 1;
    currentValueUSD = static_cast<int>(integrity01 * static_cast<float>(initialValueUSD(cargo)));
    if (integrity01 <= 0.05f) {
        isShattered = true;
        currentValueUSD = 0;
    }
}

}  // namespace orvane
