/*
 * Converts the text audit's findings to JSON and back, keeping the leaked terms as an array of
 * strings in their stored order. The value functions do the mapping for this report and for the
 * full report that nests it. The text functions add parsing, writing and the UTF-8 check on the
 * terms.
 */
#include "OrvaneNextKit/Audit/VisionOCRAuditReport.h"

#include <nlohmann/json.hpp>

#include "Platform/Json/StrictJson.h"
#include "Platform/Unicode/Unicode.h"

namespace orvane {

namespace json = platform::json;
using platform::JsonValue;

JsonValue VisionOCRAuditReport::toJsonValue() const {
    JsonValue::Array terms;
    terms.reserve(leakedDevJargonTerms.size());
    for (const auto& term : leakedDevJargonTerms) terms.emplace_back(term);
    return JsonValue::Object{
        {"recognizedTokenCount", JsonValue::i64(recognizedTokenCount)},
        {"overlapPairs", JsonValue::i64(overlapPairs)},
        {"safeAreaViolations", JsonValue::i64(safeAreaViolations)},
        {"leakedDevJargonTerms", std::move(terms)},
        {"minSampledContrastRatio", JsonValue::f64(minSampledContrastRatio)},
        {"usedFastFallback", usedFastFallback},
    };
}

std::optional<std::string> VisionOCRAuditReport::toJSON() const {
    // The check sits here and not in toJsonValue(), so a caller that nests the value must check
    // the terms itself.
    for (const auto& term : leakedDevJargonTerms) {
        if (!platform::isValidUtf8(term)) return std::nullopt;
    }
    return platform::writeCanonicalJson(toJsonValue());
}

std::optional<VisionOCRAuditReport> VisionOCRAuditReport::fromJsonValue(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    auto tokens = json::requireInt64(value, "recognizedTokenCount");
    auto overlaps = json::requireInt64(value, "overlapPairs");
    auto violations = json::requireInt64(value, "safeAreaViolations");
    const auto* termArray = json::requireArray(value, "leakedDevJargonTerms");
    auto contrast = json::requireDouble(value, "minSampledContrastRatio");
    auto fallback = json::requireBool(value, "usedFastFallback");
    // The array pointer is tested here, before its size is read below. Counts of 0 and a false
    // fallback flag pass, as only absence is tested.
    if (!tokens || !overlaps || !violations || !termArray || !contrast || !fallback) return std::nullopt;
    std::vector<std::string> terms;
    terms.reserve(termArray->size());
    for (const auto& element : *termArray) {
        // One element of another type rejects the whole report: ["ttft", 5] gives nothing, not a
        // list of one. An empty array is accepted and means no leaks.
        if (!element.is_string()) return std::nullopt;
        terms.push_back(element.get<std::string>());
    }
    // Filled by position: the three counts share a type, so their order must follow the
    // declaration.
    return VisionOCRAuditReport{*tokens, *overlaps, *violations, std::move(terms), *contrast, *fallback};
}

std::optional<VisionOCRAuditReport> VisionOCRAuditReport::fromJSON(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed) return std::nullopt;
    return fromJsonValue(*parsed);
}

}  // namespace orvane
