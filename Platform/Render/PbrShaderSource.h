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
#include <vector>

#include "Platform/Math/SimdTypes.h"

namespace orvane::platform {

/// Most lights, other than ambient ones, that light one draw.
inline constexpr int kMaxLights = 8;
/// Most percentage-closer filter taps per shadowed fragment.
inline constexpr int kMaxShadowTaps = 32;
/// Most on a CPU rasteriser, which takes every one for every fragment: the
/// four at the rim and four inside, the default filter.
inline constexpr int kCpuShadowTaps = 8;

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
    /// The shadow filter for a CPU rasteriser, which runs every tap for
    /// every pixel: taken once per pixel rather than inside the light loop,
    /// at most kCpuShadowTaps, with its spiral of offsets from a uniform
    /// (u_shadowSpiral, see shadowSpiralOffsets).
    bool cpuShadowFilter = false;
    /// With it, a filter of four taps or fewer (a lowered picture's): the
    /// program leaves the inner taps out, which the CPU would run anyway.
    bool cpuShadowRimOnly = false;

    unsigned bits() const;
    bool operator==(const SurfaceFeatures&) const = default;
};

std::string surfaceVertexSource();
/// The fragment program; with an empty snippet the surface stage is left out.
/// Colour maps are expected in sRGB textures (decoded by the sampler) and
/// colour constants already in linear light.
std::string surfaceFragmentSource(std::string_view surfaceSnippet, SurfaceFeatures features = {});

/// The penumbra taps' offsets (in shadow-map uv) of a filter of `taps` in
/// all, of `radiusUv`: a sunflower spiral inside the four rim taps.
std::vector<Float2> shadowSpiralOffsets(int taps, float radiusUv);

std::string shadowDepthVertexSource();
std::string shadowDepthFragmentSource();

}  // namespace orvane::platform
