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

std::string surfaceVertexSource();
/// The fragment program; with an empty snippet the surface stage is left out.
std::string surfaceFragmentSource(std::string_view surfaceSnippet);

std::string shadowDepthVertexSource();
std::string shadowDepthFragmentSource();

}  // namespace orvane::platform
