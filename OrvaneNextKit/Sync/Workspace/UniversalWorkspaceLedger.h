#pragma once
// One application's workspace ledger: the blueprints the user saved (each as
// its share code), best scores and free preferences, stamped with the time
// of the latest change. It is kept in both the local and the cloud store and
// the copies are combined with mergeCRDT, which only adds keys or replaces
// values, so nothing is ever deleted.
//
// JSON form: one object with exactly the five members below, written
// canonically; reading requires all five with the right types.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct UniversalWorkspaceLedger {
    std::string appID;  // raw identifier of the owning application
    double updatedEpochSec = 0;
    std::map<std::string, std::string> savedBlueprintsByID;  // blueprint id -> share code
    std::map<std::string, std::int64_t> highScores;
    std::map<std::string, std::string> preferences;

    bool operator==(const UniversalWorkspaceLedger&) const = default;

    /// Combines two copies. `a` keeps its appID; for an entry both have, `b`
    /// wins unless its timestamp is older than `a`'s (ties go to `b`); scores
    /// take the larger value whatever the timestamps. Pure.
    static UniversalWorkspaceLedger mergeCRDT(const UniversalWorkspaceLedger& a, const UniversalWorkspaceLedger& b);

    /// Lower-case hex SHA-256 of the canonical JSON; empty when it has none.
    std::string canonicalSHA256() const;

    /// Canonical JSON bytes; nothing when the timestamp is not finite or a
    /// text is not UTF-8 (such a ledger could not be read back).
    std::optional<std::string> toJSON() const;

    /// Strict reading; nothing when a member is missing or of the wrong type.
    static std::optional<UniversalWorkspaceLedger> fromJSON(std::string_view text);
};

}  // namespace orvane
