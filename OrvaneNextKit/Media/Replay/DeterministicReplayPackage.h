#pragma once
// A recorded run tied to a day, and its JSON wire form: one object with
// "appID", "dailySeedID", "createdEpochSec" and "keyframes" (objects with
// "tSec", "actionTag", "valueA", "valueB"), compact, floats written so they
// read back as the same 32-bit value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OrvaneNextKit/Media/Replay/ReplayKeyframe.h"

namespace orvane {

struct DeterministicReplayPackage {
    std::string appID;        // raw value of the producing application's identifier
    std::string dailySeedID;  // day name, as OrvaneDailyChallengeSeed::todaySeedID makes it
    std::int64_t createdEpochSec = 0;
    std::vector<ReplayKeyframe> keyframes;  // in the order recorded

    bool operator==(const DeterministicReplayPackage&) const = default;
};

/// The wire JSON, or nothing when a float is not finite or a string is not
/// valid UTF-8 (neither could be read back as written).
std::optional<std::string> replayPackageJson(const DeterministicReplayPackage& package);

/// Reads the wire JSON: every listed key required with its JSON type, other
/// keys ignored, numbers outside the 32-bit float range refused.
std::optional<DeterministicReplayPackage> parseReplayPackageJson(std::string_view text);

/// parseReplayPackageJson that says, in `why`, which member made it unreadable.
std::optional<DeterministicReplayPackage> parseReplayPackageJson(std::string_view text, std::string* why);

}  // namespace orvane
