#pragma once
// The kit's quality gate for rendered frames (screenshots of an
// application's 3D view). The image half measures blowout, crushed blacks,
// brightness, tonal range, sharpness and the magenta error colour on a small
// thumbnail; the text half reads the visible text and looks for overlapping
// labels, labels at the unsafe edges and developer jargon. `runFullAudit`
// combines both into a score out of 100 and a verdict.
//
// Stateless: every operation may run on any thread. The text half blocks
// while recognition runs (a few hundred milliseconds), so call it off the
// interface thread. No error leaves the gate: a frame that cannot be drawn
// or read is judged as black or as showing no text.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "OrvaneNextKit/Audit/FullAppRealismReport.h"
#include "OrvaneNextKit/Audit/PhotorealismAuditMetrics.h"
#include "OrvaneNextKit/Audit/VisionOCRAuditReport.h"
#include "Platform/Canvas/Canvas.h"
#include "Platform/Ocr/TextRecognizer.h"

namespace orvane::OrvaneRealismAndOCRGate {

// ---------------------------------------------------------------------------
// Image statistics
// ---------------------------------------------------------------------------

/// Largest magenta share, in percent, that still passes.
inline constexpr double maxMagentaErrorPercent = 0.05;
/// Smallest tonal range (98th minus 2nd luminance percentile) that passes.
inline constexpr double minDynamicRange = 0.35;

struct ThumbnailSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const ThumbnailSize&) const = default;
};

/// The thumbnail an image of `width` × `height` pixels is measured on: 32
/// wide below 96 pixels, else a third of the width up to 320; the height
/// keeps the aspect ratio but is at least 32.
ThumbnailSize thumbnailSize(std::int64_t width, std::int64_t height);

/// Measures `image` and applies the three image gates. `maxBlowoutPercent`
/// is the largest acceptable share of blown-out pixels, in percent.
PhotorealismAuditMetrics auditPhotorealism(const platform::CanvasImage& image, double maxBlowoutPercent);

// ---------------------------------------------------------------------------
// Text audit
// ---------------------------------------------------------------------------

/// Developer terms that must never reach a user, lower case, matched as
/// substrings of the lower-cased text (no word boundaries).
inline constexpr std::array<std::string_view, 14> forbiddenJargonTokens = {
    "a20 pro", "ttft", "tok/s",  "thermalstate", "orvanefab",  "orvanenextkit", "metalcore",
    "ovmesh",  "v1500", "v1150", "sentinel gate", "debug_fps", "nan",           "xcrun",
};

/// The forbidden terms found in `texts`, each once, in the order they are
/// first met (texts in order, and within a text the terms in list order).
std::vector<std::string> detectJargonLeaks(const std::vector<std::string>& texts);

/// Judges already-recognised lines: drops empty lines and lines starting in
/// the top 6.5 % of the frame, then counts edge violations, overlapping pairs
/// and leaked terms. `usedFastFallback` is copied into the report.
VisionOCRAuditReport auditRecognizedLines(const std::vector<platform::RecognizedTextLine>& lines,
                                          bool usedFastFallback);

/// Reads the text of `image` at the fast level (the accurate level when
/// that fails; no text when both fail) and judges it.
VisionOCRAuditReport auditVisionOCR(const platform::CanvasImage& image);
/// The same with a given recogniser.
VisionOCRAuditReport auditVisionOCR(const platform::CanvasImage& image, platform::TextRecognizer& recognizer);

// ---------------------------------------------------------------------------
// Full report
// ---------------------------------------------------------------------------

/// Lowest score that can still pass overall.
inline constexpr std::int64_t passingScore = 80;

/// 100 minus the penalties for failed image gates, overlapping labels,
/// leaked terms and edge violations, clamped to 0…100.
std::int64_t realismScore(const PhotorealismAuditMetrics& photorealism, const VisionOCRAuditReport& ocr,
                          double maxBlowoutPercent);

/// Both audits of `image`, the score and the verdict: passed when every
/// image gate passed, the text is clean and the score is at least 80.
FullAppRealismReport runFullAudit(std::string appName, const platform::CanvasImage& image,
                                  double maxBlowoutPercent);
/// The same with a given recogniser.
FullAppRealismReport runFullAudit(std::string appName, const platform::CanvasImage& image,
                                  double maxBlowoutPercent, platform::TextRecognizer& recognizer);

}  // namespace orvane::OrvaneRealismAndOCRGate
