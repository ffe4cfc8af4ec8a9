/*
 * Converts a replay package to JSON text and back. Writing refuses strings that are not valid
 * UTF-8, since the reader would not accept them. Reading checks the document from the outside in,
 * stops at the first problem and can report it in words. Neither direction gives a partial result:
 * one bad keyframe refuses the whole package.
 */
#include "OrvaneNextKit/Media/Replay/DeterministicReplayPackage.h"

#include <cmath>

#include "Platform/Json/CanonicalJson.h"
#include "Platform/Json/StrictJson.h"

namespace orvane {

namespace {

using platform::JsonValue;
namespace json = platform::json;

// Strict UTF-8 (no overlong forms, surrogates or code points past U+10FFFF):
// exactly what the JSON reader accepts back.
bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        std::uint32_t cp = 0;
        std::uint32_t minimum = 0;
        // The lead byte's high bits give the number of continuation bytes, and its low bits start
        // the code point. Stray continuation bytes (0x80 to 0xBF) and 0xF8 upwards match no
        // pattern and are refused.
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
            minimum = 0x10000;
        } else {
            return false;
        }
        // The remaining length includes the lead byte, so it must exceed extra. A three-byte
        // sequence with only two bytes left gives 2 <= 2 and is refused before anything past the
        // end is read.
        if (s.size() - i <= static_cast<std::size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, then 0x82, then 0x20AC.
            cp = cp << 6 | (cc & 0x3F);
        }
        // The minimum catches overlong forms, which decode to a value that fits in fewer bytes: C0
        // 80 gives 0, below 0x80.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// A JSON number as a 32-bit float; numbers past the float range have none.
std::optional<float> finiteFloat(std::optional<float> value) {
    // Folds infinity and NaN into the same empty result as an absent value, so callers need a
    // single test.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> replayPackageJson(const DeterministicReplayPackage& package) {
    // The strings are checked before the document is built, and each action tag before its
    // keyframe is added, so invalid text never reaches the JSON writer.
    if (!isValidUtf8(package.appID) || !isValidUtf8(package.dailySeedID)) return std::nullopt;
    JsonValue::Array keyframes;
    keyframes.reserve(package.keyframes.size());
    for (const auto& k : package.keyframes) {
        if (!isValidUtf8(k.actionTag)) return std::nullopt;
        keyframes.emplace_back(JsonValue::Object{
            {"tSec", JsonValue::f32(k.tSec)},
            {"actionTag", k.actionTag},
            {"valueA", JsonValue::f32(k.valueA)},
            {"valueB", JsonValue::f32(k.valueB)},
        });
    }
    const JsonValue::Object root{
        {"appID", package.appID},
        {"dailySeedID", package.dailySeedID},
        {"createdEpochSec", JsonValue::i64(package.createdEpochSec)},
        {"keyframes", std::move(keyframes)},
    };
    return platform::writeCanonicalJson(root);
}

std::optional<DeterministicReplayPackage> parseReplayPackageJson(std::string_view text) {
    return parseReplayPackageJson(text, nullptr);
}

// `why` may be null. It is written only on refusal, so after a success it still holds whatever the
// caller had in it.
std::optional<DeterministicReplayPackage> parseReplayPackageJson(std::string_view text, std::string* why) {
    auto refuse = [why](const std::string& what) -> std::optional<DeterministicReplayPackage> {
        if (why) *why = what;
        return std::nullopt;
    };
    const auto doc = json::parse(text);
    if (!doc) return refuse("it is not JSON");
    // The member lookups below rely on an object, so arrays and bare values are turned away first.
    if (!doc->is_object()) return refuse("the document must be an object");
    DeterministicReplayPackage package;
    auto appID = json::requireString(*doc, "appID");
    if (!appID) return refuse("\"appID\" must be a string");
    auto dailySeedID = json::requireString(*doc, "dailySeedID");
    if (!dailySeedID) return refuse("\"dailySeedID\" must be a string");
    auto created = json::requireInt64(*doc, "createdEpochSec");
    if (!created) return refuse("\"createdEpochSec\" must be a whole number");
    const nlohmann::json* keyframes = json::requireArray(*doc, "keyframes");
    if (keyframes == nullptr) return refuse("\"keyframes\" must be an array");
    package.appID = std::move(*appID);
    package.dailySeedID = std::move(*dailySeedID);
    package.createdEpochSec = *created;
    package.keyframes.reserve(keyframes->size());
    for (std::size_t i = 0; i < keyframes->size(); ++i) {
        const auto& element = (*keyframes)[i];
        // Names the element by its zero-based index, so a bad tag in the third keyframe reads
        // "keyframes"[2].actionTag must be a string.
        const std::string at = "\"keyframes\"[" + std::to_string(i) + "]";
        if (!element.is_object()) return refuse(at + " must be an object");
        // The members are checked in a fixed order, so a keyframe with several faults reports only
        // the first: tSec, actionTag, valueA, then valueB.
        auto tSec = finiteFloat(json::requireFloat(element, "tSec"));
        if (!tSec) return refuse(at + ".tSec must be a number within the 32-bit float range");
        auto actionTag = json::requireString(element, "actionTag");
        if (!actionTag) return refuse(at + ".actionTag must be a string");
        auto valueA = finiteFloat(json::requireFloat(element, "valueA"));
        if (!valueA) return refuse(at + ".valueA must be a number within the 32-bit float range");
        auto valueB = finiteFloat(json::requireFloat(element, "valueB"));
        if (!valueB) return refuse(at + ".valueB must be a number within the 32-bit float range");
        package.keyframes.push_back({*tSec, std::move(*actionTag), *valueA, *valueB});
    }
    return package;
}

}  // namespace orvane
