#pragma once
// The live-ops document the maker publishes: a season title and its drops.
// Reading is strict: every member of the document and of each drop is
// required and typed; one bad drop rejects the whole document. Extra members
// are ignored and `schemaVersion` is read but not checked.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OrvaneNextKit/Ecosystem/LiveOps/LiveOpsFeaturedDrop.h"

namespace orvane {

struct LiveOpsCatalogPayload {
    std::int64_t schemaVersion;
    std::string seasonTitle;
    std::vector<LiveOpsFeaturedDrop> drops;  // in display order

    bool operator==(const LiveOpsCatalogPayload&) const = default;

    /// The document in `json`, or nothing when it does not read.
    static std::optional<LiveOpsCatalogPayload> fromJSON(std::string_view json);
    /// fromJSON that says, in `why`, which member made the document unreadable.
    static std::optional<LiveOpsCatalogPayload> fromJSON(std::string_view json, std::string* why);
    /// The document as compact JSON with sorted member names.
    std::optional<std::string> toJSON() const;
};

}  // namespace orvane
