/*
 * Merges, serializes and reads back the studio profile. Merging builds a new profile from two
 * others field by field and leaves both inputs alone. Two JSON forms are written: the storage
 * form, which fromJSON reads back, and the canonical form, which leaves out the time stamp and is
 * hashed. Both check their texts for UTF-8 first and yield nothing if one fails, and reading
 * likewise gives a complete profile or nothing, so callers never handle a partial one.
 */
#include "OrvaneNextKit/Ecosystem/Portfolio/OrvaneStudioProfile.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

#include "Platform/Crypto/Crypto.h"
#include "Platform/Json/StrictJson.h"
#include "Platform/Unicode/Unicode.h"

// [SECTION] Merge
// [SECTION] Canonical form
// [SECTION] JSON

namespace orvane {

namespace json = platform::json;
using platform::JsonValue;

// ---------------------------------------------------------------------------
// [SECTION] Merge
// ---------------------------------------------------------------------------

OrvaneStudioProfile OrvaneStudioProfile::fresh(double nowEpochSec) {
    // The sets, counters and metrics stay empty or zero, so merging a fresh profile into another
    // can raise only its time stamp and schema version.
    OrvaneStudioProfile profile;
    profile.updatedEpochSec = nowEpochSec;
    return profile;
}

namespace {

// Walks both maps side by side in key order, always taking the smaller key next, or both entries
// when the keys match. For example, {x: 3} and {x: 5, y: 1} give {x: 5, y: 1}.
std::map<std::string, double> largerPerKey(const std::map<std::string, double>& a,
                                           const std::map<std::string, double>& b) {
    constexpr double kMostNegative = -std::numeric_limits<double>::max();
    std::map<std::string, double> out;
    auto ia = a.begin();
    auto ib = b.begin();
    while (ia != a.end() || ib != b.end()) {
        if (ib == b.end() || (ia != a.end() && ia->first < ib->first)) {
            // Keys come out in ascending order, so the end is always the right hint and each
            // insertion takes constant time on average.
            out.emplace_hint(out.end(), *ia++);
        } else if (ia == a.end() || ib->first < ia->first) {
            // Absent on a's side: compared with the most negative finite value.
            out.emplace_hint(out.end(), ib->first, std::max(ib->second, kMostNegative));
            ++ib;
        } else {
            out.emplace_hint(out.end(), ia->first, std::max(ib->second, ia->second));
            ++ia;
            ++ib;
        }
    }
    return out;
}

}  // namespace

// Maximum and union are used because two copies usually share part of their history: counters of 3
// and 5 give 5, since adding them to 8 would count the common events twice, and again at every
// later sync. A consequence is that no merge can lower a number or remove an element, so a reset
// profile regains its old contents when merged with an older copy.
OrvaneStudioProfile OrvaneStudioProfile::mergeCRDT(const OrvaneStudioProfile& a, const OrvaneStudioProfile& b) {
    OrvaneStudioProfile merged;
    merged.schemaVersion = std::max(a.schemaVersion, b.schemaVersion);
    merged.updatedEpochSec = std::max(a.updatedEpochSec, b.updatedEpochSec);
    merged.visitedApps = SortedStringSet::unionOf(a.visitedApps, b.visitedApps);
    merged.milestones = SortedStringSet::unionOf(a.milestones, b.milestones);
    merged.unlockedRewardIDs = SortedStringSet::unionOf(a.unlockedRewardIDs, b.unlockedRewardIDs);
    merged.sharedBlueprintCount = std::max(a.sharedBlueprintCount, b.sharedBlueprintCount);
    merged.voiceCommandsExecuted = std::max(a.voiceCommandsExecuted, b.voiceCommandsExecuted);
    merged.bestMetrics = largerPerKey(a.bestMetrics, b.bestMetrics);
    return merged;
}

// ---------------------------------------------------------------------------
// [SECTION] Canonical form
// ---------------------------------------------------------------------------

OrvaneStudioProfile::Canonical OrvaneStudioProfile::canonical() const {
    // The time stamp is left out, so two profiles that differ only in when they were updated have
    // the same hash.
    Canonical c;
    c.schemaVersion = schemaVersion;
    // The sets keep byte order, which is the plain string order.
    c.visitedApps = visitedApps.sorted();
    c.milestones = milestones.sorted();
    c.unlockedRewardIDs = unlockedRewardIDs.sorted();
    c.sharedBlueprintCount = sharedBlueprintCount;
    c.voiceCommandsExecuted = voiceCommandsExecuted;
    // One loop fills both arrays, so equal positions belong together: {a: 1, b: 2} becomes keys
    // [a, b] and values [1, 2]. The map's ascending key order makes the result independent of the
    // order of recording.
    for (const auto& [key, value] : bestMetrics) {
        c.metricKeys.push_back(key);
        c.metricVals.push_back(value);
    }
    return c;
}

namespace {

bool allUtf8(const std::vector<std::string>& texts) {
    return std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return platform::isValidUtf8(t); });
}

JsonValue stringArray(const std::vector<std::string>& texts) {
    JsonValue::Array array;
    array.reserve(texts.size());
    for (const auto& t : texts) array.emplace_back(t);
    return JsonValue(std::move(array));
}

JsonValue stringArray(const SortedStringSet& texts) { return stringArray(texts.sorted()); }

}  // namespace

std::optional<std::string> OrvaneStudioProfile::Canonical::toJSON() const {
    // One invalid text rejects the whole record; dropping it instead would give different profiles
    // the same JSON and so the same hash.
    if (!allUtf8(visitedApps) || !allUtf8(milestones) || !allUtf8(unlockedRewardIDs) || !allUtf8(metricKeys)) {
        return std::nullopt;
    }
    JsonValue::Array values;
    values.reserve(metricVals.size());
    for (double v : metricVals) values.push_back(JsonValue::f64(v));
    JsonValue::Object record;
    record.emplace("schemaVersion", JsonValue::i64(schemaVersion));
    record.emplace("visitedApps", stringArray(visitedApps));
    record.emplace("milestones", stringArray(milestones));
    record.emplace("unlockedRewardIDs", stringArray(unlockedRewardIDs));
    record.emplace("sharedBlueprintCount", JsonValue::i64(sharedBlueprintCount));
    record.emplace("voiceCommandsExecuted", JsonValue::i64(voiceCommandsExecuted));
    record.emplace("metricKeys", stringArray(metricKeys));
    record.emplace("metricVals", JsonValue(std::move(values)));
    return platform::writeCanonicalJson(JsonValue(std::move(record)));
}

std::string OrvaneStudioProfile::canonicalSHA256() const {
    auto bytes = canonical().toJSON();
    // Profiles without a JSON form all give the same empty text, so equal results mean equal
    // contents only when they are not empty.
    return bytes ? platform::sha256Hex(*bytes) : std::string();
}

// ---------------------------------------------------------------------------
// [SECTION] JSON
// ---------------------------------------------------------------------------

std::optional<std::string> OrvaneStudioProfile::toJSON() const {
    // The list holds pointers so that the three sets are checked in place and not copied.
    for (const auto* set : {&visitedApps, &milestones, &unlockedRewardIDs}) {
        for (const auto& t : *set) {
            if (!platform::isValidUtf8(t)) return std::nullopt;
        }
    }
    JsonValue::Object metrics;
    for (const auto& [key, value] : bestMetrics) {
        // Metric keys become member names in the JSON, so they need the same check as the set
        // elements.
        if (!platform::isValidUtf8(key)) return std::nullopt;
        metrics.emplace(key, JsonValue::f64(value));
    }
    JsonValue::Object record;
    record.emplace("schemaVersion", JsonValue::i64(schemaVersion));
    record.emplace("updatedEpochSec", JsonValue::f64(updatedEpochSec));
    record.emplace("visitedApps", stringArray(visitedApps));
    record.emplace("milestones", stringArray(milestones));
    record.emplace("unlockedRewardIDs", stringArray(unlockedRewardIDs));
    record.emplace("sharedBlueprintCount", JsonValue::i64(sharedBlueprintCount));
    record.emplace("voiceCommandsExecuted", JsonValue::i64(voiceCommandsExecuted));
    record.emplace("bestMetrics", JsonValue(std::move(metrics)));
    // Numbers are not tested for being finite in this method; the refusal of such values has to
    // come from the writer, whose empty result is passed on.
    return platform::writeCanonicalJson(JsonValue(std::move(record)));
}

namespace {

// Order and duplicates in the stored array do not matter, because the set's constructor sorts and
// removes repeats: ["b", "a", "b"] reads as {a, b}. An empty array is a valid empty set, unlike a
// missing one.
std::optional<SortedStringSet> readStringSet(const nlohmann::json& record, const char* key) {
    const nlohmann::json* array = json::requireArray(record, key);
    if (array == nullptr) return std::nullopt;
    std::vector<std::string> items;
    items.reserve(array->size());
    for (const auto& element : *array) {
        // A single element of another type rejects the array, and with it the whole profile.
        if (!element.is_string()) return std::nullopt;
        items.push_back(element.get<std::string>());
    }
    return SortedStringSet(items.begin(), items.end());
}

}  // namespace

std::optional<OrvaneStudioProfile> OrvaneStudioProfile::fromJSON(std::string_view text) {
    auto record = json::parse(text);
    if (!record || !record->is_object()) return std::nullopt;
    auto schema = json::requireInt64(*record, "schemaVersion");
    auto updated = json::requireDouble(*record, "updatedEpochSec");
    auto visited = readStringSet(*record, "visitedApps");
    auto milestones = readStringSet(*record, "milestones");
    auto unlocked = readStringSet(*record, "unlockedRewardIDs");
    auto shared = json::requireInt64(*record, "sharedBlueprintCount");
    auto voice = json::requireInt64(*record, "voiceCommandsExecuted");
    // Points into the parsed record, which must therefore stay alive until the metrics loop below
    // has finished.
    const nlohmann::json* metrics = json::requireObject(*record, "bestMetrics");
    // All members are checked together before any is used; the dereferences further down rely on
    // it.
    if (!schema || !updated || !visited || !milestones || !unlocked || !shared || !voice || metrics == nullptr) {
        return std::nullopt;
    }
    OrvaneStudioProfile profile;
    for (const auto& [key, value] : metrics->items()) {
        auto number = json::asDouble(value);
        // One metric that is not a number discards the whole profile, so a later save cannot
        // quietly lose that entry alone.
        if (!number) return std::nullopt;
        profile.bestMetrics.emplace(key, *number);
    }
    // Kept as read, without comparing it with currentSchemaVersion; a higher number also survives
    // merging, which takes the maximum.
    profile.schemaVersion = *schema;
    profile.updatedEpochSec = *updated;
    profile.visitedApps = std::move(*visited);
    profile.milestones = std::move(*milestones);
    profile.unlockedRewardIDs = std::move(*unlocked);
    profile.sharedBlueprintCount = *shared;
    profile.voiceCommandsExecuted = *voice;
    return profile;
}

}  // namespace orvane
