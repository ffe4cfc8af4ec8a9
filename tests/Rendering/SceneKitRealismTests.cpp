/*
 * Checks the helpers that dress scene materials and add ambient bounce light. One builds a
 * material from baked maps, one adds a clamped micro-detail snippet to a material's surface stage,
 * one applies that over a node tree, and one puts a bounce light under the root. A snippet already
 * present stays and an earlier bounce light is replaced, so repeated calls do not pile up effects.
 * Expected values come from the baker and the radiance cache themselves.
 */
#include <gtest/gtest.h>

#include <memory>

#include "OrvaneNextKit/Rendering/BounceLightNode.h"
#include "OrvaneNextKit/Rendering/OrvaneNeuralRadianceCache.h"
#include "OrvaneNextKit/Rendering/OrvaneSceneKitRealism.h"
#include "OrvaneNextKit/Rendering/ProceduralWeatheringBaker.h"

using namespace orvane;
using namespace orvane::platform;
namespace realism = orvane::OrvaneSceneKitRealism;

namespace {

// Counts direct children of the root, so a node of the same name deeper down is left out.
int bounceNodesUnderRoot(const Scene& scene) {
    int count = 0;
    for (const auto& child : scene.rootNode()->childNodes()) count += child->name == kBounceLightNodeName;
    return count;
}

// Makes a fresh unit box per call but shares the material handles, so a change made through the
// node shows in the caller's handle.
NodeHandle nodeWith(const std::vector<MaterialHandle>& materials) {
    auto geometry = std::make_shared<BoxGeometry>(1.0f, 1.0f, 1.0f, 0.0f);
    geometry->setMaterials(materials);
    auto node = SceneNode::make();
    node->geometry = geometry;
    return node;
}

}  // namespace

TEST(SceneKitRealism, WeatheredMaterialCarriesTheBakedMaps) {
    struct Row {
        WeatheringMaterialPreset preset;
        float metalness;
    };
    // The first two presets get a metalness of 0.72, the other four 0.08.
    const Row rows[] = {
        {WeatheringMaterialPreset::brushedTitanium, 0.72f}, {WeatheringMaterialPreset::carbonFiberWeave, 0.72f},
        {WeatheringMaterialPreset::pouredConcrete, 0.08f},  {WeatheringMaterialPreset::warmBrickHearth, 0.08f},
        {WeatheringMaterialPreset::flutedWalnut, 0.08f},    {WeatheringMaterialPreset::artisanPorcelain, 0.08f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(rawValue(row.preset)));
        const auto m = realism::makeWeatheredMaterial(row.preset, 16);
        // The material is made without naming a seed, so 4301 here pins the default it uses.
        const auto baked = ProceduralWeatheringBaker::bake(row.preset, 16, 4301);
        EXPECT_EQ(m->lightingModel, LightingModel::physicallyBased);
        ASSERT_NE(m->diffuse.image(), nullptr);
        ASSERT_NE(m->normal.image(), nullptr);
        ASSERT_NE(m->roughness.image(), nullptr);
        EXPECT_EQ((*m->diffuse.image())->rgba, baked.albedoRGBA);
        EXPECT_EQ((*m->normal.image())->rgba, baked.normalRGBA);
        EXPECT_EQ((*m->roughness.image())->rgba, baked.roughnessRGBA);
        EXPECT_EQ(m->normal.intensity, 0.85f);
        ASSERT_NE(m->metalness.number(), nullptr);
        EXPECT_EQ(*m->metalness.number(), row.metalness);
        EXPECT_TRUE(m->shaderModifiers.empty());
    }
    // Without maps the slots keep their defaults.
    const auto empty = realism::makeWeatheredMaterial(WeatheringMaterialPreset::pouredConcrete, 0);
    // Size 0 gives no maps, yet the preset's metalness is still set.
    EXPECT_EQ(empty->diffuse.image(), nullptr);
    EXPECT_EQ(*empty->metalness.number(), 0.08f);
}

TEST(SceneKitRealism, MicroDetailIsClampedAndNeverReplacesASnippet) {
    Material fresh;
    fresh.shaderModifiers[ShaderEntryPoint::fragment] = "// fragment";
    // Strength 1.0 is cut to 0.45, so the snippet must equal the one made for 0.45. The fragment
    // entry shows that another stage is left alone.
    realism::applyTriplanarMicroDetail(fresh, WeatheringMaterialPreset::pouredConcrete, 1.0f);
    EXPECT_EQ(fresh.shaderModifiers[ShaderEntryPoint::surface],
              ProceduralWeatheringBaker::microDetailSurfaceSnippet(WeatheringMaterialPreset::pouredConcrete, 0.45f));
    EXPECT_EQ(fresh.shaderModifiers[ShaderEntryPoint::fragment], "// fragment");

    Material owned;
    owned.shaderModifiers[ShaderEntryPoint::surface] = "ovSurface.roughness = 0.2;";
    realism::applyTriplanarMicroDetail(owned, WeatheringMaterialPreset::pouredConcrete, 0.3f);
    // The surface stage was already taken, so the call adds nothing and the size stays 1.
    EXPECT_EQ(owned.shaderModifiers.size(), 1u);
    EXPECT_EQ(owned.shaderModifiers[ShaderEntryPoint::surface], "ovSurface.roughness = 0.2;");
}

TEST(SceneKitRealism, EnhanceHierarchyTouchesOnlyPhysicallyBasedMaterials) {
    Scene scene;
    auto pbr = makeMaterial(LightingModel::physicallyBased);
    auto phong = makeMaterial(LightingModel::phong);
    auto constant = makeMaterial(LightingModel::constant);
    auto deepPbr = makeMaterial(LightingModel::physicallyBased);
    scene.rootNode()->geometry = nodeWith({pbr})->geometry;  // the root itself counts
    auto mixed = nodeWith({phong, constant});
    auto deep = nodeWith({deepPbr, phong});
    scene.rootNode()->addChildNode(mixed);
    // A node without geometry stands between the two levels: the walk has to go through it to
    // reach deepPbr.
    mixed->addChildNode(SceneNode::make("no geometry"));
    mixed->childNodes().front()->addChildNode(deep);

    realism::enhanceHierarchy(scene.rootNode(), WeatheringMaterialPreset::flutedWalnut, 0.2f);
    const std::string expected =
        ProceduralWeatheringBaker::microDetailSurfaceSnippet(WeatheringMaterialPreset::flutedWalnut, 0.2f);
    EXPECT_EQ(pbr->shaderModifiers.at(ShaderEntryPoint::surface), expected);
    EXPECT_EQ(deepPbr->shaderModifiers.at(ShaderEntryPoint::surface), expected);
    // This material hangs on two nodes, mixed and deep, so one check covers both depths.
    EXPECT_TRUE(phong->shaderModifiers.empty());
    EXPECT_TRUE(constant->shaderModifiers.empty());

    // A second pass, even with other settings, changes nothing.
    const Material snapshot = *pbr;
    // The surface stage is filled by now, and since a snippet is not replaced, the other preset
    // and strength leave no trace.
    realism::enhanceHierarchy(scene.rootNode(), WeatheringMaterialPreset::carbonFiberWeave, 0.4f);
    EXPECT_EQ(*pbr, snapshot);
}

TEST(SceneKitRealism, BounceLightIsReplacedNotStacked) {
    Scene scene;
    // A decoy with the same name one level further down, in place before the first call, to show
    // that replacement is confined to the root's direct children.
    auto deeper = SceneNode::make(std::string(kBounceLightNodeName));
    auto holder = SceneNode::make("holder");
    holder->addChildNode(deeper);
    scene.rootNode()->addChildNode(holder);

    const Float3 emitter{0, 1.8f, -0.5f}, warm{0.95f, 0.8f, 0.56f}, cool{0.42f, 0.65f, 0.9f};
    realism::attachNeuralRadianceBounceLight(scene, emitter, warm, cool, 185);
    realism::attachNeuralRadianceBounceLight(scene, emitter, warm, cool, 90);

    EXPECT_EQ(bounceNodesUnderRoot(scene), 1);
    const auto bounce = scene.rootNode()->childNode(kBounceLightNodeName);
    ASSERT_TRUE(bounce && bounce->light);
    EXPECT_EQ(bounce->light->type, LightType::ambient);
    // The second call's 90, not the first call's 185 or their sum of 275.
    EXPECT_EQ(bounce->light->intensity, 90.0f);
    // The attach call takes no sample point; it has to use (0, 1.4, 0) itself for this to match
    // exactly.
    const Float3 fill = OrvaneNeuralRadianceCache::computeSceneBounceFill(emitter, warm, cool, {0, 1.4f, 0});
    EXPECT_EQ(bounce->light->color, Float4(fill, 1.0f));
    // The node deeper in the tree is not the root's bounce light.
    EXPECT_EQ(deeper->parent(), holder);
}
