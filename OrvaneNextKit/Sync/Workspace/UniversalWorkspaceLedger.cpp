/*
 * Merges two copies of a workspace ledger and converts a ledger to and from canonical JSON. The
 * merge works on a copy of its first argument and leaves both inputs as they were. Writing checks
 * the text first and then builds one JSON object; reading collects the five members, checks them
 * together and fills the ledger after that. The hash is taken over the written form, so it depends
 * on the same text checks. Failure is reported as an empty optional, or as an empty string from
 * the hash.
 */
#include "OrvaneNextKit/Sync/Workspace/UniversalWorkspaceLedger.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Platform/Crypto/Crypto.h"
#include "Platform/Json/CanonicalJson.h"
#include "Platform/Json/StrictJson.h"
#include "Platform/Unicode/Unicode.h"

namespace orvane {

namespace json = platform::json;
using platform::JsonValue;

// --- merge -------------------------------------------------------------------------

namespace {

/// Entries of `b` join `a`'s; on a key both have, `b` wins when `bWins`.
void mergeByTimestamp(std::map<std::string, std::string>& into, const std::map<std::string, std::string>& b,
                      bool bWins) {
    // The keys of b are walked, so entries found in the target alone stay untouched. try_emplace
    // does not overwrite an existing value but returns its position, which lets one lookup serve
    // both the insert and the replacement.
    for (const auto& [key, value] : b) {
        auto [it, inserted] = into.try_emplace(key, value);
        if (!inserted && bWins) it->second = value;
    }
}

}  // namespace

UniversalWorkspaceLedger UniversalWorkspaceLedger::mergeCRDT(const UniversalWorkspaceLedger& a,
                                                             const UniversalWorkspaceLedger& b) {
    UniversalWorkspaceLedger merged = a;
    // One timestamp covers the whole ledger, so a single comparison decides all shared blueprints
    // and preferences. With a stamped 100 and b stamped 90, b still adds its new keys but replaces
    // no text entry, and the result stays stamped 100.
    const bool bWins = b.updatedEpochSec >= a.updatedEpochSec;
    merged.updatedEpochSec = a.updatedEpochSec <= b.updatedEpochSec ? b.updatedEpochSec : a.updatedEpochSec;
    mergeByTimestamp(merged.savedBlueprintsByID, b.savedBlueprintsByID, bWins);
    for (const auto& [key, value] : b.highScores) {
        auto [it, inserted] = merged.highScores.try_emplace(key, value);
        // The timestamps play no part here: 500 in a and 300 in b give 500, even when b is the
        // later copy.
        if (!inserted) it->second = std::max(it->second, value);
    }
    mergeByTimestamp(merged.preferences, b.preferences, bWins);
    return merged;
}

// --- JSON ----------------------------------------------------------------------------

namespace {

// Checks keys as well as values, since both end up as JSON strings. An empty map passes.
bool textIsUtf8(const std::map<std::string, std::string>& map) {
    return std::all_of(map.begin(), map.end(), [](const auto& entry) {
        return platform::isValidUtf8(entry.first) && platform::isValidUtf8(entry.second);
    });
}

JsonValue stringMap(const std::map<std::string, std::string>& map) {
    JsonValue::Object object;
    for (const auto& [key, value] : map) object.emplace(key, JsonValue(value));
    return JsonValue(std::move(object));
}

const nlohmann::json* objectMember(const nlohmann::json& record, const char* key) {
    return json::requireObject(record, key);
}

// An empty object gives an empty map, which is a valid result and differs from nothing, the sign
// of a missing or malformed member.
std::optional<std::map<std::string, std::string>> readStringMap(const nlohmann::json& record, const char* key) {
    const nlohmann::json* object = objectMember(record, key);
    if (object == nullptr) return std::nullopt;
    std::map<std::string, std::string> map;
    for (const auto& [name, value] : object->items()) {
        // The type is tested before the conversion because get throws on a value that is not a
        // string. One wrong entry rejects the whole map instead of being skipped.
        if (!value.is_string()) return std::nullopt;
        map.emplace(name, value.get<std::string>());
    }
    return map;
}

}  // namespace

std::optional<std::string> UniversalWorkspaceLedger::toJSON() const {
    if (!platform::isValidUtf8(appID) || !textIsUtf8(savedBlueprintsByID) || !textIsUtf8(preferences)) {
        return std::nullopt;
    }
    JsonValue::Object scores;
    for (const auto& [key, value] : highScores) {
        // textIsUtf8 takes maps of text to text, so the score keys are checked here, one at a
        // time.
        if (!platform::isValidUtf8(key)) return std::nullopt;
        scores.emplace(key, JsonValue::i64(value));
    }
    JsonValue::Object record;
    record.emplace("appID", JsonValue(appID));
    record.emplace("updatedEpochSec", JsonValue::f64(updatedEpochSec));
    record.emplace("savedBlueprintsByID", stringMap(savedBlueprintsByID));
    record.emplace("highScores", JsonValue(std::move(scores)));
    record.emplace("preferences", stringMap(preferences));
    return platform::writeCanonicalJson(JsonValue(std::move(record)));
}

std::optional<UniversalWorkspaceLedger> UniversalWorkspaceLedger::fromJSON(std::string_view text) {
    auto record = json::parse(text);
    if (!record || !record->is_object()) return std::nullopt;
    UniversalWorkspaceLedger ledger;
    auto appID = json::requireString(*record, "appID");
    auto updated = json::requireDouble(*record, "updatedEpochSec");
    auto blueprints = readStringMap(*record, "savedBlueprintsByID");
    auto preferences = readStringMap(*record, "preferences");
    const nlohmann::json* scores = objectMember(*record, "highScores");
    // All members are tested before any optional is dereferenced below. A record lacking one of
    // them gives nothing, not a partly filled ledger.
    if (!appID || !updated || !blueprints || !preferences || scores == nullptr) return std::nullopt;
    for (const auto& [name, value] : scores->items()) {
        auto score = json::asInt64(value);
        // Scores go straight into the local ledger, which is simply dropped if a later one fails
        // to convert.
        if (!score) return std::nullopt;
        ledger.highScores.emplace(name, *score);
    }
    ledger.appID = std::move(*appID);
    ledger.updatedEpochSec = *updated;
    ledger.savedBlueprintsByID = std::move(*blueprints);
    ledger.preferences = std::move(*preferences);
    return ledger;
}

// A real digest has 64 characters, so the empty string cannot be mistaken for one.
std::string UniversalWorkspaceLedger::canonicalSHA256() const {
    auto bytes = toJSON();
    return bytes ? platform::sha256Hex(*bytes) : std::string();
}

}  // namespace orvane
