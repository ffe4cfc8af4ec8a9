#pragma once
// One-call helpers that make a scene look less synthetic: physically based
// materials from weathering bakes, the per-preset micro-detail snippet, and
// an ambient bounce light coloured by the neural radiance cache. Stateless;
// everything created is handed to the scene graph. Scene-thread only.

#include <cstdint>

#include "OrvaneNextKit/Rendering/WeatheringMaterialPreset.h"
#include "Platform/Math/SimdTypes.h"
#include "Platform/Scene/Material.h"
#include "Platform/Scene/Scene.h"

namespace orvane::OrvaneSceneKitRealism {

/// Seed of every weathered material bake, so materials look the same run to run.
inline constexpr std::uint32_t kWeatheredMaterialSeed = 4301;

/// A physically based material from a bake of `preset` at side `dimension`:
/// albedo → diffuse, normal → normal (intensity 0.85), roughness →
/// roughness, metalness 0.72 for titanium and carbon fibre, 0.08 otherwise.
/// A map that cannot become an image leaves its slot as it was.
platform::MaterialHandle makeWeatheredMaterial(WeatheringMaterialPreset preset, std::int64_t dimension);

/// Installs the preset's micro-detail as the material's surface snippet,
/// with the strength clamped to 0.05 … 0.45. A material that already has a
/// surface snippet keeps it untouched.
void applyTriplanarMicroDetail(platform::Material& material, WeatheringMaterialPreset preset, float strength);

/// applyTriplanarMicroDetail on every physically based material of every
/// geometry in the subtree, root included. Repeating it changes nothing.
void enhanceHierarchy(const platform::NodeHandle& root, WeatheringMaterialPreset preset, float strength);

/// Replaces the scene's bounce light with one whose colour is the radiance
/// cache's bounce fill at (0, 1.4, 0) for this emitter and sky.
void attachNeuralRadianceBounceLight(platform::Scene& scene, Float3 warmEmitter, Float3 warmColor,
                                     Float3 coolSkyColor, double intensity);

}  // namespace orvane::OrvaneSceneKitRealism
