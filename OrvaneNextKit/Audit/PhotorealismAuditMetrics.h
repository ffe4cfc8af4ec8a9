#pragma once
// Image statistics of one rendered frame, measured on a small thumbnail so
// the cost does not grow with the screen size, and the three pass/fail gates
// built on them (blowout, magenta error colour, tonal range).
//
// JSON form: one object whose members are the field names, written
// canonically (Platform/Json/CanonicalJson.h). Reading is strict: every
// member is required, extra members are ignored.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Json/CanonicalJson.h"

namespace orvane {

struct PhotorealismAuditMetrics {
    std::int64_t width = 0;   // of the audited image, not the thumbnail
    std::int64_t height = 0;
    double blowoutPercent = 0;
    double crushedBlackPercent = 0;
    double meanLuminance = 0;
    double dynamicRange = 0;
    double sobelSharpness = 0;
    double magentaErrorPercent = 0;
    bool passedBlowoutGate = false;
    bool passedMagentaGate = false;
    bool passedDynamicRangeGate = false;

    bool operator==(const PhotorealismAuditMetrics&) const = default;

    bool isPhotorealPass() const { return passedBlowoutGate && passedMagentaGate && passedDynamicRangeGate; }

    platform::JsonValue toJsonValue() const;
    /// Nothing when a figure is not finite (it has no JSON form).
    std::optional<std::string> toJSON() const;
    static std::optional<PhotorealismAuditMetrics> fromJsonValue(const nlohmann::json& value);
    static std::optional<PhotorealismAuditMetrics> fromJSON(std::string_view text);
};

}  // namespace orvane
