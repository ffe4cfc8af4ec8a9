/*
 * Turns the full audit report into JSON text and back, with one layer working on JSON values and
 * another on text. Writing nests the values of the two part reports in this one, and reading hands
 * the nested objects to the parts' own readers. If either part is rejected, the whole report is.
 */
#include "OrvaneNextKit/Audit/FullAppRealismReport.h"

#include <nlohmann/json.hpp>

#include "Platform/Json/StrictJson.h"
#include "Platform/Unicode/Unicode.h"

namespace orvane {

namespace json = platform::json;
using platform::JsonValue;

JsonValue FullAppRealismReport::toJsonValue() const {
    return JsonValue::Object{
        {"appName", appName},
        {"photorealism", photorealism.toJsonValue()},
        {"ocr", ocr.toJsonValue()},
        {"realismScoreOutOf100", JsonValue::i64(realismScoreOutOf100)},
        {"overallPassed", overallPassed},
    };
}

std::optional<std::string> FullAppRealismReport::toJSON() const {
    // Nesting goes through ocr.toJsonValue(), which bypasses the UTF-8 check in ocr.toJSON(), so
    // the terms are checked here too.
    if (!platform::isValidUtf8(appName)) return std::nullopt;
    for (const auto& term : ocr.leakedDevJargonTerms) {
        if (!platform::isValidUtf8(term)) return std::nullopt;
    }
    return platform::writeCanonicalJson(toJsonValue());
}

std::optional<FullAppRealismReport> FullAppRealismReport::fromJsonValue(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    auto appName = json::requireString(value, "appName");
    const auto* photorealismObject = json::requireObject(value, "photorealism");
    const auto* ocrObject = json::requireObject(value, "ocr");
    auto score = json::requireInt64(value, "realismScoreOutOf100");
    auto passed = json::requireBool(value, "overallPassed");
    // Tests presence, not value: a stored score of 0 or verdict of false gets through. Must
    // precede the two dereferences below.
    if (!appName || !photorealismObject || !ocrObject || !score || !passed) return std::nullopt;
    auto photorealism = PhotorealismAuditMetrics::fromJsonValue(*photorealismObject);
    auto ocr = VisionOCRAuditReport::fromJsonValue(*ocrObject);
    if (!photorealism || !ocr) return std::nullopt;
    // Filled by position, so the order must follow the field declarations. Score and verdict are
    // taken as stored.
    return FullAppRealismReport{std::move(*appName), *photorealism, std::move(*ocr), *score, *passed};
}

std::optional<FullAppRealismReport> FullAppRealismReport::fromJSON(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed) return std::nullopt;
    return fromJsonValue(*parsed);
}

}  // namespace orvane
