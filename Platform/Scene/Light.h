#pragma once
// A light attached to a node. Directional lights shine along the node's −z
// axis; omni lights radiate from the node's position; ambient lights light
// every surface evenly.

#include "Platform/Math/SimdTypes.h"

namespace orvane::platform {

enum class LightType { ambient, omni, directional };

/// When shadows are drawn: `forward` during the main pass, `deferred` and
/// `modulated` after it (accepted, drawn like `forward` by our renderer).
enum class ShadowMode { forward, deferred, modulated };

struct Light {
    LightType type = LightType::omni;
    /// Luminous intensity in the framework's units, 1000 being a neutral
    /// light; shading scales the colour by intensity / 1000.
    float intensity = 1000;
    /// RGBA, components in 0…1.
    Float4 color{1, 1, 1, 1};
    bool castsShadow = false;
    ShadowMode shadowMode = ShadowMode::forward;
    /// Shadow-map size in texels; (0, 0) lets the renderer choose.
    Float2 shadowMapSize{0, 0};
    /// Softness of the shadow edge, in shadow-map texels.
    float shadowRadius = 3;
    /// Percentage-closer filtering taps; 0 lets the renderer choose.
    int shadowSampleCount = 0;

    bool operator==(const Light&) const = default;
};

}  // namespace orvane::platform
