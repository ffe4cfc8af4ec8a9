#pragma once
// The studio profile: one record per user account, shared by every
// application of the portfolio, saying which applications the user visited,
// which milestones and rewards they reached, two activity counters and best
// metric values. Every field merges by maximum or set union, so copies merged
// in any order and any number of times agree.
//
// JSON form: one object with the eight fields as members (sets as arrays),
// written canonically; reading requires all eight. The Canonical form is
// only for hashing: no timestamp, sets sorted, metrics as parallel arrays.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OrvaneNextKit/Ecosystem/Portfolio/SortedStringSet.h"
#include "Platform/Json/CanonicalJson.h"

namespace orvane {

struct OrvaneStudioProfile {
    static constexpr std::int64_t currentSchemaVersion = 2;

    std::int64_t schemaVersion = currentSchemaVersion;
    double updatedEpochSec = 0;
    SortedStringSet visitedApps;  // raw application ids
    SortedStringSet milestones;
    SortedStringSet unlockedRewardIDs;
    std::int64_t sharedBlueprintCount = 0;
    std::int64_t voiceCommandsExecuted = 0;
    std::map<std::string, double> bestMetrics;

    bool operator==(const OrvaneStudioProfile&) const = default;

    struct Canonical {
        std::int64_t schemaVersion;
        std::vector<std::string> visitedApps;
        std::vector<std::string> milestones;
        std::vector<std::string> unlockedRewardIDs;
        std::int64_t sharedBlueprintCount;
        std::int64_t voiceCommandsExecuted;
        std::vector<std::string> metricKeys;
        std::vector<double> metricVals;

        bool operator==(const Canonical&) const = default;
        std::optional<std::string> toJSON() const;
    };

    /// A profile with nothing in it yet, stamped `nowEpochSec`.
    static OrvaneStudioProfile fresh(double nowEpochSec);

    /// Maximum of the numbers, union of the sets, per-key maximum of the
    /// metrics (a missing entry of `a` counts as the most negative finite
    /// double). Pure.
    static OrvaneStudioProfile mergeCRDT(const OrvaneStudioProfile& a, const OrvaneStudioProfile& b);

    Canonical canonical() const;

    /// Lower-case hex SHA-256 of the canonical form's JSON; empty when it has none.
    std::string canonicalSHA256() const;

    /// Canonical JSON bytes; nothing when a number is not finite or a text is
    /// not UTF-8 (such a profile could not be read back).
    std::optional<std::string> toJSON() const;

    /// Strict reading; nothing when a member is missing or of the wrong type.
    static std::optional<OrvaneStudioProfile> fromJSON(std::string_view text);
};

}  // namespace orvane
