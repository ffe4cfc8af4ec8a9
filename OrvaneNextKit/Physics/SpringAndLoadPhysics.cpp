/*
 * Advances four independent models, each from its own fields and a clamped time step. The door and
 * the scale integrate a spring with a velocity, so they can overshoot, while the sag and the
 * casters close a fraction of the remaining gap each step.
 */
#include "OrvaneNextKit/Physics/SpringAndLoadPhysics.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace orvane {

namespace {

// Written as a comparison so that a NaN step takes the lower bound.
float frameStep(float dt) { return dt >= 0.001f ? std::min(dt, 0.033f) : 0.001f; }

float clampf(float v, float lo, float hi) { return std::max(std::min(v, hi), lo); }

}  // namespace

void HydraulicDoorSpring::triggerOpen(bool withVaporBurst) {
    // This target lasts only until the next step, which sets it again from holdOpen; the burst is
    // what carries over, fading at 0.9 per second until the held door passes 0.35 rad.
    targetAngleRad = maxOpenRad;
    if (withVaporBurst && angleRad < 0.25f) vaporBurst01 = 1;
}

void HydraulicDoorSpring::step(float dt, bool holdOpen) {
    const float h = frameStep(dt);
    targetAngleRad = holdOpen ? maxOpenRad : 0.0f;
    angularVelocity += ((targetAngleRad - angleRad) * stiffness - angularVelocity * damping) * h;
    // Allows 6% of overshoot past the open stop but none below closed.
    angleRad = std::max(std::min(angleRad + angularVelocity * h, maxOpenRad * 1.06f), 0.0f);
    if (holdOpen && angleRad > 0.35f) {
        vaporBurst01 = std::min(vaporBurst01 + 1.2f * h, 1.0f);
    } else {
        vaporBurst01 = std::max(vaporBurst01 - 0.9f * h, 0.0f);
    }
}

int HydraulicDoorSpring::openPercent() const {
    // The 0.01 floor keeps a zero opening range from dividing by zero.
    const float ratio = angleRad / (maxOpenRad < 0.01f ? 0.01f : maxOpenRad);
    const float percentage = ratio >= 0 ? std::min(ratio, 1.0f) * 100.0f : 0.0f;
    return static_cast<int>(std::lround(percentage));
}

void DampedSpringScale::placeWeight(float kg) { targetMassKg = std::max(std::min(kg, 50.0f), 0.0f); }

void DampedSpringScale::step(float dt) {
    const float h = frameStep(dt);
    // Damping of 6.8 is well below the critical 2√42 ≈ 13, so the needle swings past the weight
    // before settling.
    velocityKg += ((targetMassKg - displayedMassKg) * 42.0f - 6.8f * velocityKg) * h;
    displayedMassKg = std::max(displayedMassKg + velocityKg * h, 0.0f);
    panDropMeters = std::min(displayedMassKg * 0.018f, 0.095f);
}

std::string DampedSpringScale::poundsLabel() const {
    return fmt::format("{:.2f} lb", displayedMassKg * 2.20462f);
}

void DynamicLoadMassPhysics::setLoad(float kg) { currentLoadKg = std::max(std::min(kg, 200.0f), 0.0f); }

void DynamicLoadMassPhysics::step(float dt) {
    // 45 kg sags 2.5 cm, and the 4 cm limit is reached at 72 kg.
    const float target = std::min(currentLoadKg / 45.0f * 0.025f, 0.04f);
    float k = dt >= 0.001f ? std::min(dt, 0.033f) * 9.0f : 0.009f;
    k = std::min(k, 1.0f);
    smoothedSagMeters += (target - smoothedSagMeters) * k;
}

float DynamicLoadMassPhysics::handlingScale() const {
    return 1.0f - std::min(currentLoadKg / 60.0f * 0.22f, 0.22f);
}

void AckermannCasterSwivel::step(float dt, float speed, float steerInput) {
    // Written so that a NaN step takes the upper bound.
    const float h = dt < 0.05f ? std::max(dt, 0.001f) : 0.05f;
    wheelSpinRad += h * speed * 4.5f;

    float yaw = 0;
    const float absSpeed = std::fabs(speed);
    if (absSpeed > 0.08f) {
        // Higher speed flattens the angle: steering 1 at speed 2 gives atan2(0.85, 1.1) ≈ 0.66
        // rad, negated unless reversing faster than 0.1.
        yaw = std::atan2(0.85f * steerInput, std::max(0.55f * absSpeed, 0.42f));
        if (!(speed < -0.1f)) yaw = -yaw;
        yaw = clampf(yaw, -0.78f, 0.78f);
    } else if (std::fabs(steerInput) > 0.1f) {
        yaw = clampf(-0.42f * steerInput, -0.55f, 0.55f);
    }

    // The wheel on the side of the turn takes the larger share, 1.12 against 0.9, so it may exceed
    // the 0.78 limit on yaw.
    const float leftTarget = steerInput > 0 ? 1.12f * yaw : 0.9f * yaw;
    const float rightTarget = steerInput < 0 ? 1.12f * yaw : 0.9f * yaw;
    const float k = std::min(10.5f * h, 1.0f);
    frontLeftYawRad += (leftTarget - frontLeftYawRad) * k;
    frontRightYawRad += (rightTarget - frontRightYawRad) * k;
}

}  // namespace orvane
