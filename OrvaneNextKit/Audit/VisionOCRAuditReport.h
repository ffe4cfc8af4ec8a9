#pragma once
// What the text audit found in one rendered frame: how many text lines it
// kept, which of them overlap, which touch the unsafe edges, and which
// developer terms leaked into the visible text.
//
// JSON form: one object whose members are the field names, written
// canonically. Reading is strict: every member is required, extra members
// are ignored.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Json/CanonicalJson.h"

namespace orvane {

struct VisionOCRAuditReport {
    std::int64_t recognizedTokenCount = 0;
    std::int64_t overlapPairs = 0;
    std::int64_t safeAreaViolations = 0;
    std::vector<std::string> leakedDevJargonTerms;  // each once, in order of discovery
    double minSampledContrastRatio = 12.0;          // a fixed figure; no pixels are sampled
    bool usedFastFallback = false;                  // the first recognition attempt failed

    bool operator==(const VisionOCRAuditReport&) const = default;

    bool isOCRClean() const { return overlapPairs == 0 && leakedDevJargonTerms.empty(); }

    platform::JsonValue toJsonValue() const;
    /// Nothing when a term is not well-formed UTF-8 or a figure not finite.
    std::optional<std::string> toJSON() const;
    static std::optional<VisionOCRAuditReport> fromJsonValue(const nlohmann::json& value);
    static std::optional<VisionOCRAuditReport> fromJSON(std::string_view text);
};

}  // namespace orvane
