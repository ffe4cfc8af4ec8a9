#pragma once
// Lights a scene for one of five times of day: sky colour, a shadow-casting
// directional sun aimed at the origin, the radiance-cache bounce light and
// two camera options, all from a fixed per-phase table.

#include <array>
#include <string_view>

#include "Platform/Core/RawEnum.h"
#include "Platform/Math/SimdTypes.h"
#include "Platform/Scene/Camera.h"
#include "Platform/Scene/Scene.h"

namespace orvane {

enum class OrvaneSkyPhase { dawn, noon, goldenDusk, twilight, stormNight };

template <>
struct RawEnumNames<OrvaneSkyPhase> {
    static constexpr std::array<std::string_view, 5> names{
        "Quiet Dawn", "High Noon", "Golden Dusk", "Blue Twilight", "Storm Night",
    };
};

/// A phase is identified by its raw value.
inline std::string_view id(OrvaneSkyPhase phase) { return rawValue(phase); }

struct SkyDomeSHL2Rig {
    /// Unit vector from the origin toward the sun.
    Float3 sunDirection;
    Float3 sunColorRGB;
    float sunIntensity;
    /// Sky colour behind the scene.
    Float3 skyZenithRGB;
    /// Warm bounce colour handed to the bounce estimate.
    Float3 skyBounceRGB;
    float ambientIntensity;

    bool operator==(const SkyDomeSHL2Rig&) const = default;
};

namespace OrvaneFilmicSkyLighting {

/// The phase's table row with the sun direction normalised. Pure.
SkyDomeSHL2Rig evaluate(OrvaneSkyPhase phase);

/// Sets the background, turns `sunNode` into the sun (reusing its light when
/// it has one), settles the camera when given and replaces the bounce light.
/// Scene-thread only.
void apply(OrvaneSkyPhase phase, platform::Scene& scene, const platform::NodeHandle& sunNode,
           platform::Camera* camera = nullptr);

}  // namespace OrvaneFilmicSkyLighting

}  // namespace orvane
