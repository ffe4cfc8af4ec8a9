#pragma once
// Four small mechanical models advanced once per frame: a damped hinge
// spring, a kitchen scale, a payload sag and a steering caster pair. Plain
// copyable values, 32-bit float arithmetic, no allocation.

#include <string>

namespace orvane {

/// A damped hinge that swings a door, lid or fold-down bed open or closed,
/// with a steam puff while it is held open.
struct HydraulicDoorSpring {
    float angleRad = 0;
    float angularVelocity = 0;
    float targetAngleRad = 0;
    float vaporBurst01 = 0;
    float maxOpenRad;
    float stiffness;
    float damping;

    HydraulicDoorSpring(float maxOpenRad, float stiffness, float damping)
        : maxOpenRad(maxOpenRad), stiffness(stiffness), damping(damping) {}

    void triggerOpen(bool withVaporBurst);
    /// Semi-implicit Euler step; `holdOpen` decides the target every step.
    void step(float dt, bool holdOpen);
    /// 0…100, rounded; an overshoot past the open stop still reads 100.
    int openPercent() const;

    bool operator==(const HydraulicDoorSpring&) const = default;
};

/// A kitchen scale whose needle and pan settle under a placed weight.
struct DampedSpringScale {
    float targetMassKg = 0;
    float displayedMassKg = 0;
    float velocityKg = 0;
    float panDropMeters = 0;

    void placeWeight(float kg);
    void step(float dt);
    /// The needle reading in pounds, e.g. "2.20 lb".
    std::string poundsLabel() const;

    bool operator==(const DampedSpringScale&) const = default;
};

/// A payload that lowers a vehicle body by a smoothed sag.
struct DynamicLoadMassPhysics {
    float currentLoadKg = 0;
    float smoothedSagMeters = 0;

    void setLoad(float kg);
    /// Exponential approach to the sag target; never overshoots.
    void step(float dt);
    float handlingScale() const;

    bool operator==(const DynamicLoadMassPhysics&) const = default;
};

/// Front wheels that steer with Ackermann geometry and spin with travel.
struct AckermannCasterSwivel {
    float frontLeftYawRad = 0;
    float frontRightYawRad = 0;
    float wheelSpinRad = 0;

    void step(float dt, float speed, float steerInput);

    bool operator==(const AckermannCasterSwivel&) const = default;
};

}  // namespace orvane
