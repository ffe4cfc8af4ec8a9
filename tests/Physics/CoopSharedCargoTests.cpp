/*
 * Checks the numbers of a cargo body that falls, is pulled by hands on grab handles, and loses
 * integrity and value on hard impacts. Most tests set up a body, run a single `step` and compare
 * the result with the same arithmetic written out here: forces change the velocity first, then a
 * damping factor of the form 1 - k * h shrinks it. Zero gravity and a floor at -100 switch off the
 * effects a test is not about.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "OrvaneNextKit/Physics/CoopSharedCargo.h"

using namespace orvane;

namespace {
CoopGrabHandle handle(Float3 anchor, Float3 hand, float grip, bool grabbing) {
    return CoopGrabHandle{0, anchor, hand, grip, grabbing};
}
}  // namespace

TEST(FragileCargoType, ConstantsAndDerivedQuantities) {
    struct Row {
        FragileCargoType type;
        const char* id;
        float inertia, threshold;
    };
    // The id strings are the raw values that `fromRaw` accepts, and each must lead back to its own
    // type. The name of the enumerator is not accepted, as the last check shows.
    const Row rows[] = {
        {FragileCargoType::unstablePlasmaCore, "Unstable Plasma Core", 83.25f, 2.34f},
        {FragileCargoType::abyssalRelicVault, "Abyssal Relic Vault", 117.0f, 1.89f},
        {FragileCargoType::blackBoxRecorder, "Deep-Sea Flight Recorder", 28.8f, 4.275f},
        {FragileCargoType::marbleIslandSlab, "Carrara Marble Slab", 139.5f, 2.16f},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(id(row.type), row.id);
        EXPECT_EQ(fromRaw<FragileCargoType>(row.id), row.type);
        EXPECT_NEAR(rotationalInertia(row.type), row.inertia, 1e-4f);
        EXPECT_NEAR(impactThreshold(row.type), row.threshold, 1e-5f);
    }
    EXPECT_FALSE(fromRaw<FragileCargoType>("marbleIslandSlab"));
}

TEST(CoopSharedCargoBody, WorldTransformAppliesRollThenPitchThenYaw) {
    CoopSharedCargoBody body(FragileCargoType::blackBoxRecorder, {1, 2, 3}, 9.81f);
    // With both angles at 90° the order shows: yaw first would send +x to -z, where the roll
    // leaves it, and no +y part would appear.
    body.yawRad = static_cast<float>(M_PI / 2);
    body.rollRad = static_cast<float>(M_PI / 2);
    const Float4x4 m = body.worldTransform();
    // Roll takes +x to +y; yaw leaves +y alone.
    const Float4 x = m * Float4(1, 0, 0, 1);
    EXPECT_NEAR(x.x, 1, 1e-6f);
    EXPECT_NEAR(x.y, 3, 1e-6f);
    EXPECT_NEAR(x.z, 3, 1e-6f);
    // +z: roll keeps it, yaw of 90° takes +z to +x.
    const Float4 z = m * Float4(0, 0, 1, 0);
    EXPECT_NEAR(z.x, 1, 1e-6f);
    EXPECT_NEAR(z.y, 0, 1e-6f);
    EXPECT_NEAR(z.z, 0, 1e-6f);
}

TEST(CoopSharedCargoBody, FreeFallUsesLightDampingAndRestsOnTheFloor) {
    CoopSharedCargoBody body(FragileCargoType::blackBoxRecorder, {0, 0.5f, 0}, 9.81f);
    body.step({}, 0, {0, 0}, 1.0f / 60);
    const float h = 1.0f / 60;
    // Gravity gives -9.81 / 60 = -0.1635, and light damping of 1 - 0.22 / 60 reduces that to about
    // -0.1629.
    EXPECT_FLOAT_EQ(body.velocity.y, -9.81f * h * (1 - 0.22f * h));
    for (int i = 0; i < 120; ++i) {
        body.step({}, 0, {0, 0}, 1.0f / 60);
        // Two more seconds cover the fall and any bounces. Whenever the body is at or below its
        // rest height it must be at exactly 0.36, so sinking into the floor fails at once.
        if (body.position.y <= 0.36f + 1e-6f) {
            EXPECT_EQ(body.position.y, 0.36f);
        }
    }
    EXPECT_EQ(body.position.y, 0.36f);
}

TEST(CoopSharedCargoBody, OneGrabbingHandleSwitchesToHeavyDampingIdleHandlesPullNothing) {
    const float h = 0.02f;
    const Float3 start{0, 5, 0};
    CoopSharedCargoBody idle(FragileCargoType::unstablePlasmaCore, start, 0);
    idle.velocity = {1, 0, 0};
    // The hand is 50 away with a grip of 100, so a pull from this idle handle would clearly show
    // in the velocity.
    std::vector<CoopGrabHandle> idleHandles{handle({0, 0, 0}, {50, 5, 0}, 100, false)};
    idle.step(idleHandles, -100, {0, 0}, h);
    EXPECT_FLOAT_EQ(idle.velocity.x, 1 - 0.22f * h);

    // A grabbing handle whose hand sits exactly on its anchor adds no force
    // but still switches the damping.
    CoopSharedCargoBody held(FragileCargoType::unstablePlasmaCore, start, 0);
    held.velocity = {1, 0, 0};
    std::vector<CoopGrabHandle> heldHandles{handle({0, 0, 0}, start, 100, true)};
    held.step(heldHandles, -100, {0, 0}, h);
    // The grip resists the anchor's motion: 0.14 * 100 * 1 / 185 * 0.02 takes off about 0.0015.
    // Heavy damping then multiplies by 1 - 1.85 * 0.02 = 0.963, which leaves about 0.9615.
    const float afterSpring = 1 - 0.14f * 100 * 1 / 185.0f * h;
    EXPECT_NEAR(held.velocity.x, afterSpring * (1 - 1.85f * h), 1e-6f);
}

TEST(CoopSharedCargoBody, GripForceIsCappedWhateverTheDistance) {
    for (float distance : {10.0f, 1000.0f, 1e6f}) {
        CoopSharedCargoBody body(FragileCargoType::unstablePlasmaCore, {0, 5, 0}, 0);
        std::vector<CoopGrabHandle> handles{handle({0, 0, 0}, {distance, 5, 0}, 200, true)};
        body.step(handles, -100, {0, 0}, 0.01f);
        // The cap is 1.45 times the grip: 290 / 185 is about 1.568, so one damped step gives about
        // 0.0154. A distance of 10 already reaches it, and a million gives the same.
        const float cappedAcceleration = 1.45f * 200 / 185.0f;
        EXPECT_NEAR(body.velocity.x, cappedAcceleration * 0.01f * (1 - 1.85f * 0.01f), 1e-6f) << distance;
    }
}

TEST(CoopSharedCargoBody, TimeStepIsClamped) {
    struct Row {
        const char* name;
        float dt, used;
    };
    // Steps are held between 0.002 and 0.033. NaN has to end up at the lower limit, as it would
    // otherwise spread through position and velocity.
    const Row rows[] = {{"zero", 0, 0.002f},
                        {"negative", -1, 0.002f},
                        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0.002f},
                        {"large", 0.1f, 0.033f}};
    for (const auto& row : rows) {
        CoopSharedCargoBody a(FragileCargoType::abyssalRelicVault, {0, 10, 0}, 9.81f);
        CoopSharedCargoBody b = a;
        a.step({}, 0, {0.5f, 0}, row.dt);
        b.step({}, 0, {0.5f, 0}, row.used);
        // Exact equality is fair here, because both bodies start as copies and should go through
        // the same arithmetic.
        EXPECT_EQ(a, b) << row.name;
    }
}

TEST(CoopSharedCargoBody, LandingDamageDependsOnTheCargo) {
    // Place the crate so that after one step it is below the floor moving down at 4 m/s.
    auto land = [](FragileCargoType type) {
        CoopSharedCargoBody body(type, {0, 0, 0}, 0);
        const float h = 0.01f;
        // Divides by the damping of the coming step, 1 - 0.22 * 0.01 = 0.9978, so a start at about
        // 4.009 m/s arrives at the floor with 4.
        body.velocity = {0, -4.0f / (1 - 0.22f * h), 0};
        body.step({}, 0, {0, 0}, h);
        return body;
    };
    const auto recorder = land(FragileCargoType::blackBoxRecorder);
    // The recorder's threshold of 4.275 is above 4, so it lands unharmed and bounces up with 0.24
    // of its speed, which is 0.96.
    EXPECT_EQ(recorder.integrity01, 1.0f);
    EXPECT_EQ(recorder.crackCount, 0);
    EXPECT_NEAR(recorder.velocity.y, 0.96f, 1e-5f);

    const auto slab = land(FragileCargoType::marbleIslandSlab);
    // The slab's threshold of 2.16 is below 4, so it loses about 0.2167 of its integrity. Its
    // value follows: 18500 * 0.7833 is about 14491.
    EXPECT_NEAR(slab.integrity01, 0.7833f, 1e-4f);
    EXPECT_EQ(slab.crackCount, 1);
    EXPECT_EQ(slab.currentValueUSD, 14491);
    EXPECT_FALSE(slab.isShattered);
}

TEST(CoopSharedCargoBody, ImpactDamageThresholdsAndShattering) {
    CoopSharedCargoBody body(FragileCargoType::marbleIslandSlab, {0, 0, 0}, 9.81f);
    // A hit of 0.5 is under the slab's threshold of 2.16. Negative and NaN values must leave no
    // trace either.
    for (float ignored : {0.5f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) body.applyImpactDamage(ignored);
    EXPECT_EQ(body.integrity01, 1.0f);
    EXPECT_EQ(body.crackCount, 0);
    EXPECT_EQ(body.currentValueUSD, 18500);

    // The first hit leaves 0.35, and the second would go to -0.3, so integrity is held at 0 and
    // the slab shatters.
    for (int i = 0; i < 2; ++i) body.applyImpactDamage(100);  // 0.65 each
    EXPECT_TRUE(body.isShattered);
    EXPECT_EQ(body.integrity01, 0.0f);
    EXPECT_EQ(body.currentValueUSD, 0);
    body.applyImpactDamage(100);
    // A hit on a shattered slab still adds a crack, but integrity and value have nothing left to
    // lose.
    EXPECT_EQ(body.crackCount, 3);
    EXPECT_TRUE(body.isShattered);
    EXPECT_EQ(body.currentValueUSD, 0);
}
