/*
 * Drives the door spring, scale, load and caster models through step and compares their public
 * fields with values worked out beforehand. Each step builds on the state the previous one left,
 * so the number and length of the steps are part of every expected figure. Tables cover the
 * limits: oversized, zero, negative and NaN input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "OrvaneNextKit/Physics/SpringAndLoadPhysics.h"

using namespace orvane;

namespace {
constexpr float kFrame = 1.0f / 60.0f;
HydraulicDoorSpring bedSpring() { return HydraulicDoorSpring(1.54f, 22.0f, 6.4f); }
}  // namespace

TEST(HydraulicDoorSpring, SwingsOpenOvershootsBelowTheStopAndSettles) {
    auto s = bedSpring();
    float peak = 0;
    // After 48 frames, 0.8 s, the door is past its 1.54 target and its velocity is still positive,
    // so the peak lies ahead. That is why the loop after the checks goes on tracking it.
    for (int i = 0; i < 48; ++i) {
        s.step(kFrame, true);
        peak = std::max(peak, s.angleRad);
    }
    EXPECT_NEAR(s.angleRad, 1.599f, 0.001f);
    EXPECT_NEAR(s.angularVelocity, 0.265f, 0.002f);
    EXPECT_NEAR(s.vaporBurst01, 0.78f, 0.005f);
    for (int i = 0; i < 600; ++i) {
        s.step(kFrame, true);
        peak = std::max(peak, s.angleRad);
    }
    EXPECT_NEAR(peak, 1.61f, 0.005f);
    // The overshoot has to stay under 1.54 * 1.06 = 1.632; the expected peak of 1.61 leaves little
    // room for a softer spring.
    EXPECT_LT(peak, 1.54f * 1.06f);
    EXPECT_NEAR(s.angleRad, 1.54f, 1e-4f);
}

TEST(HydraulicDoorSpring, ClosesWithinOneSecondNeverNegativeAndSteamDecays) {
    auto s = bedSpring();
    s.angleRad = 1.54f;
    s.vaporBurst01 = 1;
    // -1 means not closed yet. The first frame counts as 1, so the limit of 60 below is one
    // second.
    int framesToClose = -1;
    for (int i = 0; i < 120; ++i) {
        s.step(kFrame, false);
        EXPECT_GE(s.angleRad, 0.0f);
        if (framesToClose < 0 && s.angleRad == 0.0f) framesToClose = i + 1;
    }
    EXPECT_GT(framesToClose, 0);
    EXPECT_LE(framesToClose, 60);
    EXPECT_EQ(s.angleRad, 0.0f);
    EXPECT_EQ(s.vaporBurst01, 0.0f);

    auto t = bedSpring();
    t.vaporBurst01 = 1;
    // Half a second at 0.9 per second takes 0.45 off the burst and leaves 0.55.
    for (int i = 0; i < 30; ++i) t.step(kFrame, false);
    EXPECT_NEAR(t.vaporBurst01, 1 - 0.9f * 30 * kFrame, 1e-4f);
}

TEST(HydraulicDoorSpring, StepIsClampedAndNaNTakesTheLowerBound) {
    struct Row {
        const char* name;
        float dt;
        float equivalent;
    };
    // The step length is held between 0.001 and 0.033 s. Each row takes one step with the raw
    // value and one with the value it should be clamped to, then compares the two springs as a
    // whole.
    const Row rows[] = {{"large", 0.5f, 0.033f},
                        {"zero", 0.0f, 0.001f},
                        {"negative", -1.0f, 0.001f},
                        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0.001f}};
    for (const auto& row : rows) {
        auto a = bedSpring(), b = bedSpring();
        a.step(row.dt, true);
        b.step(row.equivalent, true);
        EXPECT_EQ(a, b) << row.name;
    }
}

TEST(HydraulicDoorSpring, TriggerOpenAndOpenPercent) {
    auto s = bedSpring();
    // The burst depends on how far the door already is: at 0.2 rad triggerOpen sets it to 1, at
    // 0.3 rad it leaves it at 0. The target becomes 1.54 in both cases.
    s.angleRad = 0.2f;
    s.triggerOpen(true);
    EXPECT_EQ(s.vaporBurst01, 1.0f);
    EXPECT_EQ(s.targetAngleRad, 1.54f);
    auto t = bedSpring();
    t.angleRad = 0.3f;
    t.triggerOpen(true);
    EXPECT_EQ(t.vaporBurst01, 0.0f);
    EXPECT_EQ(t.targetAngleRad, 1.54f);
    // step takes the target from its own flag, so a closing step overrides an earlier triggerOpen.
    t.step(kFrame, false);
    EXPECT_EQ(t.targetAngleRad, 0.0f);

    struct Row {
        float maxOpen, angle;
        int percent;
    };
    // 0.77 / 1.54 gives 50, and an overshoot to 1.63 is capped at 100. With a maximum of 0, an
    // angle of 0.005 can only give 50 if the divisor is floored at 0.01. A NaN angle reads as 0
    // percent.
    const Row rows[] = {{1.54f, 0, 0},      {1.54f, 0.77f, 50},  {1.54f, 1.54f, 100}, {1.54f, 1.63f, 100},
                        {0.0f, 0.005f, 50}, {1.0f, -0.5f, 0},    {1.0f, std::nanf(""), 0}};
    for (const auto& row : rows) {
        HydraulicDoorSpring d(row.maxOpen, 1, 1);
        d.angleRad = row.angle;
        EXPECT_EQ(d.openPercent(), row.percent) << row.maxOpen << " " << row.angle;
    }
}

TEST(DampedSpringScale, ClampsSettlesAndLabels) {
    DampedSpringScale scale;
    EXPECT_EQ(scale.poundsLabel(), "0.00 lb");
    scale.placeWeight(80);
    EXPECT_EQ(scale.targetMassKg, 50.0f);
    scale.placeWeight(-3);
    EXPECT_EQ(scale.targetMassKg, 0.0f);
    scale.placeWeight(50);
    for (int i = 0; i < 600; ++i) scale.step(kFrame);
    EXPECT_NEAR(scale.displayedMassKg, 50.0f, 0.01f);
    // The pan drop has to land on 0.095 itself, while the displayed mass only has to come near 50.
    EXPECT_EQ(scale.panDropMeters, 0.095f);
    DampedSpringScale one;
    one.displayedMassKg = 1;
    EXPECT_EQ(one.poundsLabel(), "2.20 lb");
}

TEST(DynamicLoadMassPhysics, ClampsSmoothsAndScalesHandling) {
    DynamicLoadMassPhysics p;
    p.setLoad(250);
    EXPECT_EQ(p.currentLoadKg, 200.0f);
    p.setLoad(-5);
    EXPECT_EQ(p.currentLoadKg, 0.0f);
    EXPECT_EQ(p.handlingScale(), 1.0f);
    // Handling drops by 0.22 over the first 60 kg: 30 kg costs 0.11 and leaves 0.89, 60 kg leaves
    // 0.78. Load beyond that costs nothing more, although currentLoadKg itself goes up to 200.
    p.setLoad(30);
    EXPECT_NEAR(p.handlingScale(), 0.89f, 1e-6f);
    p.setLoad(60);
    EXPECT_NEAR(p.handlingScale(), 0.78f, 1e-6f);
    p.setLoad(110.45f);
    EXPECT_NEAR(p.handlingScale(), 0.78f, 1e-6f);
    float previous = 0;
    for (int i = 0; i < 48; ++i) {
        // With 110.45 kg still set, the sag has to creep up to 0.04 without ever falling back or
        // passing it.
        p.step(kFrame);
        EXPECT_GE(p.smoothedSagMeters, previous);
        EXPECT_LE(p.smoothedSagMeters, 0.04f);
        previous = p.smoothedSagMeters;
    }
    EXPECT_NEAR(p.smoothedSagMeters, 0.03998f, 0.00001f);
}

TEST(AckermannCasterSwivel, TargetsInEachRegime) {
    struct Row {
        const char* name;
        float speed, steer, left, right;
    };
    // Left and right yaw are one steering angle times 1.12 and 0.9. Standing with input 1 the
    // angle is 0.42: 0.42 * 1.12 = 0.4704 and 0.42 * 0.9 = 0.378. Input 2 gives 0.616 = 0.55 *
    // 1.12, so the angle stops at 0.55 instead of doubling. Reversing flips the sign.
    const float rolling = -std::atan2(0.425f, 1.1f);
    const Row rows[] = {
        {"standing, input 1", 0, 1, -0.4704f, -0.378f},
        {"standing, clamped", 0, 2, -0.616f, -0.495f},
        {"rolling forward", 2, 0.5f, 1.12f * rolling, 0.9f * rolling},
        {"reversing", -2, 0.5f, -1.12f * rolling, -0.9f * rolling},
        {"dead zone", 0.05f, 0.05f, 0, 0},
    };
    for (const auto& row : rows) {
        AckermannCasterSwivel s;
        // A step of 1/10.5 s or more moves the wheels all the way to their targets.
        s.step(0.049f, row.speed, row.steer);
        AckermannCasterSwivel full;
        // One step of 0.049 s closes 10.5 * 0.049, about 51 percent, of the gap. After 40 steps
        // what is left is far below the 1e-4 tolerance.
        for (int i = 0; i < 40; ++i) full.step(0.049f, row.speed, row.steer);
        EXPECT_NEAR(full.frontLeftYawRad, row.left, 1e-4f) << row.name;
        EXPECT_NEAR(full.frontRightYawRad, row.right, 1e-4f) << row.name;
    }
    AckermannCasterSwivel nanStep;
    nanStep.step(std::nanf(""), 1, 0);
    // A NaN step counts as the upper bound of 0.05 s here, unlike in HydraulicDoorSpring, where it
    // takes the lower one. At speed 1 the wheel then turns 0.05 * 4.5 = 0.225.
    EXPECT_FLOAT_EQ(nanStep.wheelSpinRad, 0.05f * 4.5f);
}
