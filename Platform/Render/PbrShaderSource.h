#pragma once
// GLSL source of the renderer's programs. The surface program is
// physically based metallic-roughness shading (GGX distribution, Smith
// visibility, Schlick Fresnel) with a filtered directional shadow, and it
// splices a material's surface-stage snippet in as described in
// Platform/Scene/SurfaceShaderContract.h.
//
// Light units: a light of intensity 1000 and white colour, shining straight
// at a white matte surface, lights it to full white; intensity scales that
// linearly (an ambient light of 185 adds 18.5 % of the surface's colour).
// Colours of materials, lights and the background are sRGB; shading works in
// linear light and writes sRGB.

#include <string>
#include <string_view>

namespace orvane::platform {

/// Most lights, other than ambient ones, that light one draw.
inline constexpr int kMaxLights = 8;
/// Most percentage-closer filter taps per shadowed fragment.
inline constexpr int kMaxShadowTaps = 32;

/// What a draw's material and lights need of the fragment program; each
/// combination is its own program, so nothing unused is sampled.
struct SurfaceFeatures {
    bool diffuseMap = false;
    bool normalMap = false;
    bool roughnessMap = false;
    bool metalnessMap = false;
    bool emissionMap = false;
    bool multiplyMap = false;
    bool shadow = false;
    /// The shadow filter for a CPU rasteriser: five taps (centre and rim)
    /// where a GPU's takes up to the light's count in the penumbra.
    bool cpuShadowFilter = false;

    unsigned bits() const;
    bool operator==(const SurfaceFeatures&) const = default;
};

std::string surfaceVertexSource();
/// The fragment program; with an empty snippet the surface stage is left out.
/// Colour maps are expected in sRGB textures (decoded by the sampler) and
/// colour constants already in linear light.
std::string surfaceFragmentSource(std::string_view surfaceSnippet, SurfaceFeatures features = {});

std::string shadowDepthVertexSource();
std::string shadowDepthFragmentSource();

}  // namespace orvane::platform
