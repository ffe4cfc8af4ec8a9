/*
 * Converts the image statistics and their three gate results to JSON and back. The value functions
 * do the mapping, and the text functions wrap them with the canonical writer and the parser. The
 * full report nests this object through the value functions, so a change to the members here
 * changes its format too.
 */
#include "OrvaneNextKit/Audit/PhotorealismAuditMetrics.h"

#include <nlohmann/json.hpp>

#include "Platform/Json/StrictJson.h"

namespace orvane {

namespace json = platform::json;
using platform::JsonValue;

JsonValue PhotorealismAuditMetrics::toJsonValue() const {
    return JsonValue::Object{
        {"width", JsonValue::i64(width)},
        {"height", JsonValue::i64(height)},
        {"blowoutPercent", JsonValue::f64(blowoutPercent)},
        {"crushedBlackPercent", JsonValue::f64(crushedBlackPercent)},
        {"meanLuminance", JsonValue::f64(meanLuminance)},
        {"dynamicRange", JsonValue::f64(dynamicRange)},
        {"sobelSharpness", JsonValue::f64(sobelSharpness)},
        {"magentaErrorPercent", JsonValue::f64(magentaErrorPercent)},
        {"passedBlowoutGate", passedBlowoutGate},
        {"passedMagentaGate", passedMagentaGate},
        {"passedDynamicRangeGate", passedDynamicRangeGate},
    };
}

std::optional<std::string> PhotorealismAuditMetrics::toJSON() const {
    // No UTF-8 check comes first because the fields hold only numbers and flags.
    return platform::writeCanonicalJson(toJsonValue());
}

std::optional<PhotorealismAuditMetrics> PhotorealismAuditMetrics::fromJsonValue(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    auto width = json::requireInt64(value, "width");
    auto height = json::requireInt64(value, "height");
    auto blowout = json::requireDouble(value, "blowoutPercent");
    auto crushed = json::requireDouble(value, "crushedBlackPercent");
    auto mean = json::requireDouble(value, "meanLuminance");
    auto range = json::requireDouble(value, "dynamicRange");
    auto sharpness = json::requireDouble(value, "sobelSharpness");
    auto magenta = json::requireDouble(value, "magentaErrorPercent");
    // The gates are read, not worked out again from the figures: the blowout limit they were
    // judged against is not part of the record.
    auto blowoutGate = json::requireBool(value, "passedBlowoutGate");
    auto magentaGate = json::requireBool(value, "passedMagentaGate");
    auto rangeGate = json::requireBool(value, "passedDynamicRangeGate");
    // These are tests for an absent member, not for false or zero. A report with passedBlowoutGate
    // false and blowoutPercent 0 still reads back.
    if (!width || !height || !blowout || !crushed || !mean || !range || !sharpness || !magenta || !blowoutGate ||
        !magentaGate || !rangeGate) {
        return std::nullopt;
    }
    // Filled by position in declaration order. Six doubles and then three flags stand side by
    // side, so swapping two of a kind would compile and silently mix up the figures.
    return PhotorealismAuditMetrics{*width,  *height,     *blowout,    *crushed,     *mean,     *range,
                                    *sharpness, *magenta, *blowoutGate, *magentaGate, *rangeGate};
}

std::optional<PhotorealismAuditMetrics> PhotorealismAuditMetrics::fromJSON(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed) return std::nullopt;
    return fromJsonValue(*parsed);
}

}  // namespace orvane
