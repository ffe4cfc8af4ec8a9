#pragma once
// Where the plan's data lives: the shipped parts catalog and van profiles
// (share/trailwick3d/parts and profiles beside the installed program, else
// this source folder's, for a program run from the build tree), and a
// person's own parts file in their data folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Trailwick3D/Plan/PartsCatalog.h"
#include "Trailwick3D/Plan/VanProfile.h"
#include "Trailwick3D/Plan/WireTables.h"

namespace trailwick::plan {

/// The van the scene draws.
inline constexpr std::string_view kDefaultProfileId = "sprinter-170-high-roof";
/// The window's autosave, in the app's data folder.
inline constexpr std::string_view kLastPlanFileName = "autosave.plan.json";

struct PlanResources {
    std::filesystem::path partsDirectory;     // *.json, each a parts file
    std::filesystem::path profilesDirectory;  // <id>.json, each a profile
    std::filesystem::path wiringDirectory;    // ampacity.json and fuses.json
    std::filesystem::path ownPartsFile;       // may be absent
    /// The plan the window had when it last closed (its autosave); `--plan last`.
    std::filesystem::path lastPlanFile;       // may be absent

    /// The installed data when present, else the source tree's; the own
    /// parts file is $XDG_DATA_HOME/orvane/trailwick3d/own-parts.json, the
    /// last plan autosave.plan.json beside it.
    static PlanResources standard();

    /// Every shipped part and the person's own; `problems` says what was
    /// left out (a file that cannot be read, an own part with a taken id).
    PartsCatalog loadCatalog(std::vector<std::string>& problems) const;
    /// The profile named `id` (letters, digits and '-' only).
    std::optional<VanProfile> loadProfile(std::string_view id, std::string& error) const;
    /// The ampacity and fuse tables circuits are sized from.
    std::optional<wiring::WireTables> loadWireTables(std::string& error) const;
    /// The ids of the shipped profiles, sorted.
    std::vector<std::string> profileIds() const;
};

}  // namespace trailwick::plan
