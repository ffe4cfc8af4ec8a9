/*
 * Lights a scene for a sky phase. A table row supplies the colours, intensities and sun direction;
 * applying it sets the background, the sun and camera if given, and finally the ambient bounce
 * light, whose colour is computed from the same row. Reapplying another phase overwrites these
 * settings rather than stacking lights.
 */
#include "OrvaneNextKit/Rendering/OrvaneFilmicSkyLighting.h"

#include <cmath>
#include <memory>

#include "OrvaneNextKit/Rendering/BounceLightNode.h"
#include "OrvaneNextKit/Rendering/OrvaneNeuralRadianceCache.h"

namespace orvane::OrvaneFilmicSkyLighting {

namespace {

// Sun directions are stored as tuned, unnormalised.
constexpr std::array<SkyDomeSHL2Rig, 5> kPhaseTable{{
    {{0.75f, 0.36f, 0.55f}, {1.0f, 0.8f, 0.62f}, 680, {0.32f, 0.44f, 0.66f}, {0.86f, 0.68f, 0.54f}, 190},
    {{0.3f, 0.9f, 0.32f}, {1.0f, 0.97f, 0.93f}, 740, {0.34f, 0.58f, 0.86f}, {0.74f, 0.78f, 0.82f}, 210},
    {{-0.78f, 0.32f, 0.54f}, {1.0f, 0.74f, 0.48f}, 690, {0.24f, 0.34f, 0.56f}, {0.92f, 0.64f, 0.42f}, 185},
    {{-0.6f, 0.25f, -0.75f}, {0.56f, 0.72f, 0.98f}, 420, {0.08f, 0.14f, 0.28f}, {0.26f, 0.4f, 0.64f}, 155},
    {{0.45f, 0.55f, -0.7f}, {0.42f, 0.64f, 0.92f}, 310, {0.04f, 0.07f, 0.14f}, {0.16f, 0.28f, 0.44f}, 145},
}};

// Scales a unit direction, so the sun node sits exactly this far from the origin only because
// evaluate normalises first.
constexpr float kSunDistance = 14.0f;
constexpr float kBounceEmitterDistance = 6.0f;

}  // namespace

SkyDomeSHL2Rig evaluate(OrvaneSkyPhase phase) {
    SkyDomeSHL2Rig rig = kPhaseTable[position(phase)];
    const Float3 d = rig.sunDirection;
    rig.sunDirection = d * (1.0f / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    return rig;
}

void apply(OrvaneSkyPhase phase, platform::Scene& scene, const platform::NodeHandle& sunNode,
           platform::Camera* camera) {
    const SkyDomeSHL2Rig rig = evaluate(phase);
    scene.backgroundColor = Float4(rig.skyZenithRGB, 1.0f);

    if (sunNode) {
        // An existing light is changed in place, so other holders of the same light object see the
        // new settings too.
        auto light = sunNode->light ? sunNode->light : std::make_shared<platform::Light>();
        light->type = platform::LightType::directional;
        light->intensity = rig.sunIntensity;
        light->color = Float4(rig.sunColorRGB, 1.0f);
        light->castsShadow = true;
        light->shadowMode = platform::ShadowMode::forward;
        light->shadowRadius = 3.6f;
        light->shadowSampleCount = 9;
        sunNode->light = light;
        sunNode->position = rig.sunDirection * kSunDistance;
        // Aims at the origin from the position just set, so the position must come first.
        sunNode->look({0, 0, 0});
    }

    if (camera) {
        camera->wantsHDR = false;
        camera->screenSpaceAmbientOcclusionIntensity = 0;
    }

    // Runs even without a sun node or camera, since it needs only the rig.
    const Float3 fill = OrvaneNeuralRadianceCache::computeSceneBounceFill(
        rig.sunDirection * kBounceEmitterDistance, rig.skyBounceRGB, rig.skyZenithRGB, {0.0f, 1.4f, 0.0f});
    installBounceLight(scene, fill, rig.ambientIntensity);
}

}  // namespace orvane::OrvaneFilmicSkyLighting
