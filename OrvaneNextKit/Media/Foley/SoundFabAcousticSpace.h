#pragma once
// The four room presets the foley chain can run in: each fixes the low-pass
// cutoff and how much reverb is mixed in.

#include <array>
#include <string_view>

#include "Platform/Core/RawEnum.h"

namespace orvane {

enum class SoundFabAcousticSpace {
    outdoorOpen,
    studioIndoor,
    muffledInterior,
    concertArena,
};

template <>
struct RawEnumNames<SoundFabAcousticSpace> {
    static constexpr std::array<std::string_view, 4> names{
        "outdoorOpen", "studioIndoor", "muffledInterior", "concertArena"};
};

constexpr float lowPassHz(SoundFabAcousticSpace space) {
    switch (space) {
        case SoundFabAcousticSpace::outdoorOpen: return 15575.0f;
        case SoundFabAcousticSpace::studioIndoor: return 6800.0f;
        case SoundFabAcousticSpace::muffledInterior: return 800.0f;
        case SoundFabAcousticSpace::concertArena: return 12000.0f;
    }
    return 6800.0f;
}

constexpr float reverbWetDryPercent(SoundFabAcousticSpace space) {
    switch (space) {
        case SoundFabAcousticSpace::outdoorOpen: return 8.0f;
        case SoundFabAcousticSpace::studioIndoor: return 24.0f;
        case SoundFabAcousticSpace::muffledInterior: return 34.0f;
        case SoundFabAcousticSpace::concertArena: return 48.0f;
    }
    return 24.0f;
}

}  // namespace orvane
