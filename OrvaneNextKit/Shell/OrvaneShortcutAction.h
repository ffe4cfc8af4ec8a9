#pragma once
// The kit's keyboard vocabulary: nine actions every application of the
// portfolio receives from the keyboard router and interprets in its own way.

#include <array>
#include <optional>
#include <string_view>

#include "Platform/Core/RawEnum.h"

namespace orvane {

enum class OrvaneShortcutAction {
    togglePrimaryPhysics,
    resetCameraOrbit,
    exportViralReel,
    triggerVoiceDirector,
    toggleTurntable360,
    switchPreset1,
    switchPreset2,
    switchPreset3,
    switchPreset4,
};

template <>
struct RawEnumNames<OrvaneShortcutAction> {
    static constexpr std::array<std::string_view, 9> names{
        "togglePrimaryPhysics", "resetCameraOrbit", "exportViralReel",
        "triggerVoiceDirector", "toggleTurntable360", "switchPreset1",
        "switchPreset2",        "switchPreset3",      "switchPreset4",
    };
};

/// The key (as produced characters, lower case) that triggers `action`.
constexpr std::string_view shortcutKey(OrvaneShortcutAction action) {
    constexpr std::array<std::string_view, 9> keys{" ", "r", "v", "m", "t", "1", "2", "3", "4"};
    return keys[static_cast<std::size_t>(action)];
}

/// The action whose key is exactly `key`; multi-character strings never match.
constexpr std::optional<OrvaneShortcutAction> shortcutActionForKey(std::string_view key) {
    for (auto action : allCases<OrvaneShortcutAction>()) {
        if (shortcutKey(action) == key) return action;
    }
    return std::nullopt;
}

}  // namespace orvane
