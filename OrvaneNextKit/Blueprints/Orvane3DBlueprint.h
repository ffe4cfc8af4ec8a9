#pragma once
// The portable description of one 3D scene set-up, exchanged between the
// portfolio's applications through share codes, room invitations, the
// workspace ledger and the local-network bridge. Each application decides
// what its parameter and flag keys mean; the kit never interprets them.
//
// JSON form: one object with the members "schemaVersion", "kind", "title",
// "presetID", "parameters", "flags" and "nodes", written canonically (see
// Platform/Json/CanonicalJson.h). Reading is strict: every member is
// required, wrong types and unknown scene kinds make the record unreadable,
// extra members are ignored.

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OrvaneNextKit/Blueprints/BlueprintPlacedNode.h"
#include "OrvaneNextKit/Blueprints/BlueprintSceneKind.h"
#include "Platform/Json/CanonicalJson.h"

namespace orvane {

struct Orvane3DBlueprint {
    /// Largest blueprint document read from a file: a share code carries at
    /// most 65,536 bytes of canonical JSON, and this leaves room for any
    /// indentation a person or a tool adds.
    static constexpr std::size_t maxDocumentBytes = std::size_t{1} << 20;

    std::int64_t schemaVersion;  // producers write 1; readers do not check it
    BlueprintSceneKind kind;
    std::string title;
    std::string presetID;
    std::map<std::string, double> parameters;
    std::map<std::string, bool> flags;
    std::vector<BlueprintPlacedNode> nodes;

    bool operator==(const Orvane3DBlueprint&) const = default;

    /// The JSON tree of this blueprint, for records that embed one.
    platform::JsonValue toJsonValue() const;

    /// The canonical JSON bytes. Nothing when a number is not finite or a
    /// text is not well-formed UTF-8: such a blueprint has no JSON form.
    std::optional<std::string> toJSON() const;

    /// Reads a blueprint from a parsed JSON value; nothing when unreadable.
    static std::optional<Orvane3DBlueprint> fromJsonValue(const nlohmann::json& value);

    /// fromJsonValue that says, in `why`, which member made it unreadable.
    static std::optional<Orvane3DBlueprint> fromJsonValue(const nlohmann::json& value, std::string* why);

    /// Parses and reads JSON text; nothing when unreadable.
    static std::optional<Orvane3DBlueprint> fromJSON(std::string_view text);
};

}  // namespace orvane
