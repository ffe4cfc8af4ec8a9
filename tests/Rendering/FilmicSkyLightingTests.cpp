/*
 * Checks how a sky phase becomes a lighting rig and how that rig is put into a scene. evaluate
 * gives the same directions, colours and intensities for a phase on each call; apply writes them
 * to the sun node, its light, the scene background, an optional camera and an ambient bounce light
 * under the root. The tests go from the table to one full application at noon, then to a second
 * application on the same scene, and last to a run without a camera.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "OrvaneNextKit/Rendering/BounceLightNode.h"
#include "OrvaneNextKit/Rendering/OrvaneFilmicSkyLighting.h"
#include "OrvaneNextKit/Rendering/OrvaneNeuralRadianceCache.h"

using namespace orvane;
using namespace orvane::platform;
namespace sky = orvane::OrvaneFilmicSkyLighting;

namespace {

// The sun hangs under the root with no light set, so a test can leave apply to make one or set its
// own first.
struct SunScene {
    Scene scene;
    NodeHandle sun = SceneNode::make("sun");
    SunScene() { scene.rootNode()->addChildNode(sun); }
    int bounceNodes() const {
        int n = 0;
        for (const auto& c : scene.rootNode()->childNodes()) n += c->name == kBounceLightNodeName;
        return n;
    }
};

}  // namespace

// Lookup is exact: a change of case or the enumerator's own spelling gives nullopt.
TEST(FilmicSkyLighting, PhasesAreNamedByTheirRawValues) {
    EXPECT_EQ(fromRaw<OrvaneSkyPhase>("Golden Dusk"), OrvaneSkyPhase::goldenDusk);
    EXPECT_EQ(fromRaw<OrvaneSkyPhase>("golden dusk"), std::nullopt);
    EXPECT_EQ(fromRaw<OrvaneSkyPhase>("goldenDusk"), std::nullopt);
    EXPECT_EQ(id(OrvaneSkyPhase::stormNight), "Storm Night");
    EXPECT_EQ(allCases<OrvaneSkyPhase>().size(), 5u);
}

TEST(FilmicSkyLighting, EvaluatedSunDirectionsAreUnitVectorsOfTheTable) {
    struct Row {
        OrvaneSkyPhase phase;
        Float3 unit;
        float sunIntensity;
        float ambientIntensity;
    };
    const Row rows[] = {
        {OrvaneSkyPhase::dawn, {0.7520f, 0.3610f, 0.5515f}, 680, 190},
        {OrvaneSkyPhase::noon, {0.2996f, 0.8989f, 0.3196f}, 740, 210},
        {OrvaneSkyPhase::goldenDusk, {-0.7791f, 0.3196f, 0.5394f}, 690, 185},
        {OrvaneSkyPhase::twilight, {-0.6046f, 0.2519f, -0.7557f}, 420, 155},
        {OrvaneSkyPhase::stormNight, {0.4511f, 0.5514f, -0.7018f}, 310, 145},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(rawValue(row.phase)));
        const SkyDomeSHL2Rig rig = sky::evaluate(row.phase);
        EXPECT_NEAR(glm::length(rig.sunDirection), 1.0f, 1e-6f);
        // The expected units are rounded to four decimals, an error of up to 0.00005, so the
        // tolerance sits just above that.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(rig.sunDirection[k], row.unit[k], 6e-5f);
        EXPECT_EQ(rig.sunIntensity, row.sunIntensity);
        EXPECT_EQ(rig.ambientIntensity, row.ambientIntensity);
        EXPECT_EQ(rig, sky::evaluate(row.phase));
    }
}

TEST(FilmicSkyLighting, NoonPlacesTheSunAndAimsItAtTheOrigin) {
    SunScene s;
    Camera camera;
    // Both start switched on so that the later checks can tell that apply turned them off.
    camera.wantsHDR = true;
    camera.screenSpaceAmbientOcclusionIntensity = 0.7f;
    sky::apply(OrvaneSkyPhase::noon, s.scene, s.sun, &camera);

    // The position is the unit direction times 14: for y, 0.8989 * 14 = 12.58.
    EXPECT_NEAR(s.sun->position.x, 4.19f, 0.01f);
    EXPECT_NEAR(s.sun->position.y, 12.58f, 0.01f);
    EXPECT_NEAR(s.sun->position.z, 4.47f, 0.01f);
    // The light shines along its node's local -Z, so the third column of the transform is negated;
    // a dot product of 1 means it points straight at the origin.
    const Float3 facing = -glm::normalize(Float3(s.sun->worldTransform()[2]));
    const Float3 toOrigin = -glm::normalize(s.sun->position);
    EXPECT_NEAR(glm::dot(facing, toOrigin), 1.0f, 1e-5f);

    ASSERT_TRUE(s.sun->light);
    const Light& light = *s.sun->light;
    EXPECT_EQ(light.type, LightType::directional);
    EXPECT_EQ(light.intensity, 740.0f);
    EXPECT_EQ(light.color, (Float4{1.0f, 0.97f, 0.93f, 1.0f}));
    EXPECT_TRUE(light.castsShadow);
    EXPECT_EQ(light.shadowMode, ShadowMode::forward);
    EXPECT_EQ(light.shadowRadius, 3.6f);
    EXPECT_EQ(light.shadowSampleCount, 9);
    EXPECT_EQ(s.scene.backgroundColor, (Float4{0.34f, 0.58f, 0.86f, 1.0f}));
    EXPECT_FALSE(camera.wantsHDR);
    EXPECT_EQ(camera.screenSpaceAmbientOcclusionIntensity, 0.0f);

    const auto bounce = s.scene.rootNode()->childNode(kBounceLightNodeName);
    ASSERT_TRUE(bounce && bounce->light);
    const SkyDomeSHL2Rig rig = sky::evaluate(OrvaneSkyPhase::noon);
    // The bounce emitter sits 6 units out along the sun's direction, not at the sun node's 14, and
    // the fill is sampled at height 1.4. The calculation is repeatable, so exact equality holds.
    const Float3 fill = OrvaneNeuralRadianceCache::computeSceneBounceFill(rig.sunDirection * 6.0f, rig.skyBounceRGB,
                                                                          rig.skyZenithRGB, {0, 1.4f, 0});
    EXPECT_EQ(bounce->light->color, Float4(fill, 1.0f));
    EXPECT_EQ(bounce->light->type, LightType::ambient);
}

TEST(FilmicSkyLighting, ReapplyingKeepsTheSunLightAndOneBounceNode) {
    SunScene s;
    auto existing = std::make_shared<Light>();
    // A setting that apply leaves alone; it shows that the light is updated in place rather than
    // rebuilt.
    existing->shadowMapSize = {2048, 2048};
    s.sun->light = existing;
    sky::apply(OrvaneSkyPhase::dawn, s.scene, s.sun);
    sky::apply(OrvaneSkyPhase::twilight, s.scene, s.sun);

    EXPECT_EQ(s.sun->light, existing);
    // Twilight's 420 has replaced dawn's 680, as 155 replaces 190 on the bounce light.
    EXPECT_EQ(existing->intensity, 420.0f);
    EXPECT_EQ(existing->shadowMapSize, (Float2{2048, 2048}));
    EXPECT_EQ(s.bounceNodes(), 1);
    EXPECT_EQ(s.scene.rootNode()->childNode(kBounceLightNodeName)->light->intensity, 155.0f);
}

TEST(FilmicSkyLighting, WithoutACameraTheRestIsTheSame) {
    SunScene with, without;
    Camera camera;
    sky::apply(OrvaneSkyPhase::goldenDusk, with.scene, with.sun, &camera);
    sky::apply(OrvaneSkyPhase::goldenDusk, without.scene, without.sun, nullptr);
    // Compares the lights by value, since the two scenes hold separate objects.
    EXPECT_EQ(*with.sun->light, *without.sun->light);
    EXPECT_EQ(with.sun->position, without.sun->position);
    EXPECT_EQ(with.sun->eulerAngles, without.sun->eulerAngles);
    EXPECT_EQ(with.scene.backgroundColor, without.scene.backgroundColor);
    EXPECT_EQ(*with.scene.rootNode()->childNode(kBounceLightNodeName)->light,
              *without.scene.rootNode()->childNode(kBounceLightNodeName)->light);
}
