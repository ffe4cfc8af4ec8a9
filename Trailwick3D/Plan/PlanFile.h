#pragma once
// The plan file: canonical JSON with a format name and a version, written
// atomically, read strictly (file, line, column and member for every
// problem). Numbers round-trip exactly. A placed part names its part (the
// catalog's, or one of the plan's own, which the file carries) and holds only
// the figures edited away from that part.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Trailwick3D/Plan/BuildPlan.h"
#include "Trailwick3D/Plan/PartsCatalog.h"
#include "Trailwick3D/Plan/PositionedJson.h"

namespace trailwick::plan::PlanFile {

inline constexpr std::string_view kFormat = "trailwick3d-plan";
inline constexpr int kVersion = 1;

/// The file's text; nothing when a figure is not finite.
std::optional<std::string> write(const BuildPlan& plan, const PartsCatalog& catalog);
/// The plan in `text`; nothing (and `problem`) when it cannot be used.
std::optional<BuildPlan> read(std::string_view text, const PartsCatalog& catalog, const std::string& file,
                              JsonProblem& problem);

/// Writes `plan` to `path` whole or not at all.
bool save(const std::filesystem::path& path, const BuildPlan& plan, const PartsCatalog& catalog, std::string& error);
std::optional<BuildPlan> load(const std::filesystem::path& path, const PartsCatalog& catalog, JsonProblem& problem);

}  // namespace trailwick::plan::PlanFile
