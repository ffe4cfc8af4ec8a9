#pragma once
// The names of the kit's interface sounds and haptic feels. A cue's position
// in allCases seeds its synthesis, so the order is part of the format.

#include <array>
#include <string_view>

#include "Platform/Core/RawEnum.h"

namespace orvane {

enum class SoundFab3FoleyCue {
    softCloseLatch,
    hydraulicDoor,
    timberStep,
    rainRoof,
    steelHawserCreak,
    watchEscapement,
    subBassThump,
    uiGlassConfirm,
};

enum class OrvaneHapticSignature {
    heavyLatch,
    softClick,
    rumbleImpact,
    windGust,
    beatPulse,
    successChime,
};

template <>
struct RawEnumNames<SoundFab3FoleyCue> {
    static constexpr std::array<std::string_view, 8> names{
        "softCloseLatch", "hydraulicDoor",   "timberStep",   "rainRoof",
        "steelHawserCreak", "watchEscapement", "subBassThump", "uiGlassConfirm",
    };
};

template <>
struct RawEnumNames<OrvaneHapticSignature> {
    static constexpr std::array<std::string_view, 6> names{
        "heavyLatch", "softClick", "rumbleImpact", "windGust", "beatPulse", "successChime",
    };
};

/// A cue's id is its raw value.
constexpr std::string_view id(SoundFab3FoleyCue cue) { return rawValue(cue); }

}  // namespace orvane
