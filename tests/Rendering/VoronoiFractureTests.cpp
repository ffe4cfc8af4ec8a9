/*
 * Exercises bursts of box-shaped pieces: where they start, how they fly, bounce and freeze, and
 * how bursts add up until clear. burstFracture hangs the pieces under rootNode and step moves them
 * on by a slice of time, so the tests read positions straight from the nodes. Expected motion is
 * worked out from a launch speed of 1.8 and gravity of 9.81, with tolerances for stepping at 60
 * frames a second.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "OrvaneNextKit/Rendering/VoronoiFractureController.h"

using namespace orvane;
using namespace orvane::platform;

namespace {
constexpr float kFrame = 1.0f / 60.0f;
}

TEST(VoronoiFracture, EightPiecesStartOnARingInThreeHeights) {
    VoronoiFractureController fracture;
    EXPECT_EQ(fracture.rootNode->name, "ovVoronoiFractureRoot");
    const Float3 origin{1, 2, -3};
    fracture.burstFracture(origin, WeatheringMaterialPreset::pouredConcrete, 8, 2);
    ASSERT_EQ(fracture.activeShardCount(), 8);
    const auto& pieces = fracture.rootNode->childNodes();
    ASSERT_EQ(pieces.size(), 8u);
    const auto material = pieces[0]->geometry->firstMaterial();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Eight pieces stand 45 degrees apart. For i = 5 the angle is 225 degrees, x and z are
        // about -0.247, the height is 0.36 and the box measures 0.28 by 0.11 by 0.18.
        const float angle = static_cast<float>(i) * 3.14159265f / 4;
        const Float3 offset = pieces[i]->position - origin;
        EXPECT_NEAR(offset.x, 0.35f * std::cos(angle), 1e-5f);
        EXPECT_NEAR(offset.z, 0.35f * std::sin(angle), 1e-5f);
        EXPECT_NEAR(offset.y, 0.18f * static_cast<float>(i % 3), 1e-6f);
        EXPECT_EQ(pieces[i]->eulerAngles, (Float3{0.5f * i, 0.8f * i, 0.3f}));
        const auto* box = dynamic_cast<const BoxGeometry*>(pieces[i]->geometry.get());
        ASSERT_NE(box, nullptr);
        EXPECT_FLOAT_EQ(box->width(), 0.16f + 0.06f * static_cast<float>(i % 3));
        EXPECT_FLOAT_EQ(box->height(), 0.11f + 0.05f * static_cast<float>((i + 1) % 3));
        EXPECT_FLOAT_EQ(box->length(), 0.14f + 0.04f * static_cast<float>((i + 2) % 3));
        EXPECT_EQ(box->chamferRadius(), 0.02f);
        EXPECT_EQ(box->firstMaterial(), material);  // one material per burst
    }
    EXPECT_EQ(material->lightingModel, LightingModel::physicallyBased);
    ASSERT_NE(material->diffuse.image(), nullptr);
    EXPECT_EQ((*material->diffuse.image())->width, 64);
}

TEST(VoronoiFracture, APieceFromTheFloorRisesBouncesAndFreezesAtThreeSeconds) {
    VoronoiFractureController fracture;
    fracture.burstFracture({0, 0, 0}, WeatheringMaterialPreset::brushedTitanium, 3, 0);
    const auto piece = fracture.rootNode->childNodes()[0];  // i = 0: on the floor, vel.y 1.8

    float peak = 0;
    float lastY = 0;
    int firstContact = -1;
    Float3 frozenAt{};
    Float3 frozenAngles{};
    for (int frame = 1; frame <= 240; ++frame) {
        fracture.step(kFrame);
        const float y = piece->position.y;
        // Gravity is taken off before the move, so the stepped peak is about 0.150 m, a little
        // under the formula's 0.165 m and within the tolerance below.
        peak = std::max(peak, y);
        // A contact is a frame that lands exactly on 0 after one above it; the start on the floor
        // does not count.
        if (firstContact < 0 && frame > 1 && y == 0.0f && lastY > 0.0f) firstContact = frame;
        lastY = y;
        // Frame 180 is 3 s in; the loop runs on for another second so that later motion would
        // show.
        if (frame == 180) {
            frozenAt = piece->position;
            frozenAngles = piece->eulerAngles;
        }
    }
    // Peak of a 1.8 m/s throw under 9.81 m/s²: about 0.165 m.
    EXPECT_NEAR(peak, 1.8f * 1.8f / (2 * 9.81f), 0.02f);
    // The flight lasts 2 * 1.8 / 9.81 = 0.37 s, about 22 frames, between the two bounds.
    EXPECT_GT(firstContact, 15);
    EXPECT_LT(firstContact, 30);
    // Ages pass 3 s during frame 181 (float accumulation), after which nothing moves.
    EXPECT_EQ(piece->position, frozenAt);
    EXPECT_EQ(piece->eulerAngles, frozenAngles);
    // Frozen pieces stay in the count.
    EXPECT_EQ(fracture.activeShardCount(), 3);
}

TEST(VoronoiFracture, ABounceKeepsAQuarterOfTheFallingSpeed) {
    VoronoiFractureController fracture;
    fracture.burstFracture({0, 0, 0}, WeatheringMaterialPreset::artisanPorcelain, 1, 0);
    const auto piece = fracture.rootNode->childNodes()[0];
    // Step until the first contact, then measure the rebound over one frame.
    float y = 0;
    float fallSpeed = 0;
    for (int frame = 0; frame < 60; ++frame) {
        const float before = piece->position.y;
        fracture.step(kFrame);
        y = piece->position.y;
        // Contact comes after about 22 steps, so the speed is 1.8 - 0.1635 * 22, about -1.80.
        if (y == 0.0f && before > 0.0f) {
            // Velocity at contact, reconstructed: falling speed after gravity.
            fallSpeed = 1.8f - 9.81f * kFrame * static_cast<float>(frame + 1);
            break;
        }
    }
    // The speed is still 0 if no contact came within 60 frames, so this also catches a missing
    // landing.
    ASSERT_LT(fallSpeed, 0.0f);
    fracture.step(kFrame);
    // A quarter of 1.80 turned upwards is 0.45; one frame of gravity leaves about 0.286, which
    // lifts the piece by about 0.0048 m.
    const float rebound = -0.25f * fallSpeed - 9.81f * kFrame;
    EXPECT_NEAR(piece->position.y, rebound * kFrame, 1e-4f);
}

TEST(VoronoiFracture, ZeroStepChangesNothingAndClearEmpties) {
    VoronoiFractureController fracture;
    fracture.burstFracture({0, 0, 0}, WeatheringMaterialPreset::flutedWalnut, 6, 0);
    // One real step first, so that the pieces are moving and a step wrongly applied would shift
    // them.
    fracture.step(kFrame);
    std::vector<std::pair<Float3, Float3>> before;
    for (const auto& n : fracture.rootNode->childNodes()) before.emplace_back(n->position, n->eulerAngles);
    // Negative and NaN steps must be ignored like zero; a NaN that got through would spread into
    // the positions.
    for (float dt : {0.0f, -0.5f, std::nanf("")}) fracture.step(dt);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(fracture.rootNode->childNodes()[i]->position, before[i].first);
        EXPECT_EQ(fracture.rootNode->childNodes()[i]->eulerAngles, before[i].second);
    }
    // A zero step must not turn a piece launched from the floor into a resting one.
    VoronoiFractureController fresh;
    fresh.burstFracture({0, 0, 0}, WeatheringMaterialPreset::flutedWalnut, 1, 0);
    fresh.step(0.0f);
    fresh.step(kFrame);
    EXPECT_GT(fresh.rootNode->childNodes()[0]->position.y, 0.0f);

    fracture.burstFracture({0, 0, 0}, WeatheringMaterialPreset::flutedWalnut, 2, 0);
    // Bursts add up: 6 + 2 = 8, and the count of 0 below adds nothing.
    EXPECT_EQ(fracture.activeShardCount(), 8);
    fracture.burstFracture({0, 0, 0}, WeatheringMaterialPreset::flutedWalnut, 0, 0);
    EXPECT_EQ(fracture.activeShardCount(), 8);
    fracture.clear();
    EXPECT_EQ(fracture.activeShardCount(), 0);
    EXPECT_TRUE(fracture.rootNode->childNodes().empty());
}
