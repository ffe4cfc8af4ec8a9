#pragma once
// The ambient "bounce" light node shared by the realism setup and the sky
// lighting: at most one such node sits directly under a scene's root, and
// whoever installs one replaces the previous.

#include <string_view>

#include "Platform/Math/SimdTypes.h"
#include "Platform/Scene/Scene.h"

namespace orvane {

inline constexpr std::string_view kBounceLightNodeName = "ovNeuralBounceGI";

/// Removes the root's direct child named "ovNeuralBounceGI" (deeper nodes of
/// that name stay) and adds a new one carrying an ambient light of colour
/// (rgb, 1) and `intensity`.
void installBounceLight(platform::Scene& scene, Float3 rgb, float intensity);

}  // namespace orvane
