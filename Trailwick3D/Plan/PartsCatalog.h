#pragma once
// The parts a plan can place: the shipped catalog (share/trailwick3d/parts)
// and a person's own parts file of the same form in their data folder. An
// own part whose id a shipped part already has is refused, naming both.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Trailwick3D/Plan/PartSpec.h"
#include "Trailwick3D/Plan/PositionedJson.h"

namespace trailwick::plan {

class PartsCatalog {
 public:
    static constexpr std::string_view kFormat = "trailwick3d-parts";
    static constexpr int kVersion = 1;

    PartsCatalog() = default;
    /// The shipped parts and a person's own; `problems` gets one line per
    /// own part refused for an id that is taken.
    PartsCatalog(std::vector<PartSpec> shipped, std::vector<PartSpec> own, std::vector<std::string>& problems);

    const PartSpec* find(std::string_view id) const;
    bool isShipped(std::string_view id) const;
    const std::vector<PartSpec>& parts() const { return parts_; }

    /// Reads a parts file's text: {"format":"trailwick3d-parts","version":1,"parts":[…]}.
    static std::optional<std::vector<PartSpec>> readText(std::string_view text, const std::string& file,
                                                         JsonProblem& problem);
    static std::optional<std::vector<PartSpec>> readFile(const std::filesystem::path& path, JsonProblem& problem);
    /// The canonical text of a parts file holding `parts`.
    static std::optional<std::string> writeText(const std::vector<PartSpec>& parts);

 private:
    std::vector<PartSpec> parts_;
    std::size_t shippedCount_ = 0;  // the first ones are the shipped parts
};

/// Reads a whole file; nothing (with `error` set) when it cannot be read or
/// is not a regular file.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& error);

}  // namespace trailwick::plan
