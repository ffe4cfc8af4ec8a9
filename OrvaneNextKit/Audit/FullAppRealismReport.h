#pragma once
// The verdict of the quality gate on one frame of an application: the image
// statistics, the text audit, a score out of 100 and whether it passed.
//
// JSON form: one object with the members "appName", "photorealism", "ocr",
// "realismScoreOutOf100" and "overallPassed", written canonically. Reading
// is strict: every member is required, extra members are ignored.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "OrvaneNextKit/Audit/PhotorealismAuditMetrics.h"
#include "OrvaneNextKit/Audit/VisionOCRAuditReport.h"
#include "Platform/Json/CanonicalJson.h"

namespace orvane {

struct FullAppRealismReport {
    std::string appName;
    PhotorealismAuditMetrics photorealism;
    VisionOCRAuditReport ocr;
    std::int64_t realismScoreOutOf100 = 0;  // 0…100
    bool overallPassed = false;

    bool operator==(const FullAppRealismReport&) const = default;

    platform::JsonValue toJsonValue() const;
    /// Nothing when a text is not well-formed UTF-8 or a figure not finite.
    std::optional<std::string> toJSON() const;
    static std::optional<FullAppRealismReport> fromJsonValue(const nlohmann::json& value);
    static std::optional<FullAppRealismReport> fromJSON(std::string_view text);
};

}  // namespace orvane
