/*
 * Turns weathering bakes into materials, adds surface snippets to existing ones and installs a
 * bounce light. makeWeatheredMaterial() copies baked maps into material slots, enhanceHierarchy()
 * walks a node tree and hands each suitable material to applyTriplanarMicroDetail(), and
 * attachNeuralRadianceBounceLight() passes a computed colour on to the light installer. The three
 * paths are independent and can be called in any order.
 */
#include "OrvaneNextKit/Rendering/OrvaneSceneKitRealism.h"

#include <memory>

#include "OrvaneNextKit/Rendering/BounceLightNode.h"
#include "OrvaneNextKit/Rendering/OrvaneNeuralRadianceCache.h"
#include "OrvaneNextKit/Rendering/ProceduralWeatheringBaker.h"

namespace orvane::OrvaneSceneKitRealism {

using platform::LightingModel;
using platform::Material;
using platform::MaterialProperty;
using platform::ShaderEntryPoint;

namespace {

void setImage(MaterialProperty& slot, const std::vector<std::uint8_t>& rgba, std::int64_t dimension) {
    // An empty result leaves the slot alone, so a failed map does not stop the others.
    if (auto image = ProceduralWeatheringBaker::makeCGImage(rgba, dimension)) {
        slot.setImage(std::make_shared<const platform::RgbaImage>(std::move(*image)));
    }
}

bool isMetallic(WeatheringMaterialPreset preset) {
    return preset == WeatheringMaterialPreset::brushedTitanium || preset == WeatheringMaterialPreset::carbonFiberWeave;
}

}  // namespace

platform::MaterialHandle makeWeatheredMaterial(WeatheringMaterialPreset preset, std::int64_t dimension) {
    // For a dimension of zero or less the bake has side 0 and no slot gets an image; the normal
    // intensity and metalness below are still set.
    const BakedPBRTextureSet maps = ProceduralWeatheringBaker::bake(preset, dimension, kWeatheredMaterialSeed);
    auto material = platform::makeMaterial(LightingModel::physicallyBased);
    setImage(material->diffuse, maps.albedoRGBA, maps.dimension);
    setImage(material->normal, maps.normalRGBA, maps.dimension);
    material->normal.intensity = 0.85f;
    setImage(material->roughness, maps.roughnessRGBA, maps.dimension);
    material->metalness.setNumber(isMetallic(preset) ? 0.72f : 0.08f);
    return material;
}

// Because an existing snippet stays, a second call with another preset or strength has no effect
// either.
void applyTriplanarMicroDetail(Material& material, WeatheringMaterialPreset preset, float strength) {
    // Someone else's surface snippet wins: we never replace or extend it.
    if (material.shaderModifiers.count(ShaderEntryPoint::surface) != 0) return;
    material.shaderModifiers[ShaderEntryPoint::surface] =
        ProceduralWeatheringBaker::microDetailSurfaceSnippet(preset, strength);
}

void enhanceHierarchy(const platform::NodeHandle& root, WeatheringMaterialPreset preset, float strength) {
    if (!root) return;
    root->forEachInSubtree([&](const platform::NodeHandle& node) {
        if (!node->geometry) return;
        for (const auto& material : node->geometry->materials()) {
            // Null entries are skipped. A material shared by several nodes is met repeatedly but
            // receives its snippet once.
            if (material && material->lightingModel == LightingModel::physicallyBased) {
                applyTriplanarMicroDetail(*material, preset, strength);
            }
        }
    });
}

void attachNeuralRadianceBounceLight(platform::Scene& scene, Float3 warmEmitter, Float3 warmColor,
                                     Float3 coolSkyColor, double intensity) {
    // The colour is computed once, for this fixed point; later changes to the emitter or sky need
    // another call.
    const Float3 fill =
        OrvaneNeuralRadianceCache::computeSceneBounceFill(warmEmitter, warmColor, coolSkyColor, {0.0f, 1.4f, 0.0f});
    installBounceLight(scene, fill, static_cast<float>(intensity));
}

}  // namespace orvane::OrvaneSceneKitRealism
