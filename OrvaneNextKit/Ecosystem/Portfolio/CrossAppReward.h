#pragma once
// Cross-application rewards: an achievement in one application of the
// portfolio unlocks a cosmetic in another. The definitions are a fixed table
// of 12 rows evaluated in table order; the last is the universal reward for
// sharing any blueprint. `isUnlocked` is computed for a given profile.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "OrvaneNextKit/Ecosystem/AppTable/OrvaneAppID.h"

namespace orvane {

struct CrossAppReward {
    std::string id;  // begins "rw_"
    OrvaneAppID sourceApp;  // where it is earned
    OrvaneAppID targetApp;  // where it is used
    std::string milestoneKey;
    std::string rewardTitle;
    std::string requirementText;
    bool isUnlocked = false;

    bool operator==(const CrossAppReward&) const = default;

    /// Canonical JSON under the field names, applications as raw ids under
    /// `makerPrefix`.
    std::optional<std::string> toJSON(std::string_view makerPrefix) const;
    /// Strict reading; nothing when a member is missing, of the wrong type,
    /// or names no application.
    static std::optional<CrossAppReward> fromJSON(std::string_view text, std::string_view makerPrefix);
};

inline constexpr std::size_t crossAppRewardCount = 12;

/// The reward table, every row locked.
const std::array<CrossAppReward, crossAppRewardCount>& crossAppRewardDefinitions();

/// The milestone that unlocks the universal reward, recorded when a blueprint is shared or imported.
inline constexpr std::string_view sharedFirstBlueprintMilestone = "shared_first_blueprint";
/// The milestone recorded with each hands-free voice command.
inline constexpr std::string_view usedHandsfreeVoiceMilestone = "used_handsfree_voice";

}  // namespace orvane
