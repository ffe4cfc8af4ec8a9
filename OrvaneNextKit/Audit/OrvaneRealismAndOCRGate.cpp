// The full audit: both halves of the gate, the score and the verdict.

#include "OrvaneNextKit/Audit/OrvaneRealismAndOCRGate.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvane::OrvaneRealismAndOCRGate {

namespace {

constexpr std::int64_t kMagentaPenalty = 40;
constexpr std::int64_t kDynamicRangePenalty = 15;
constexpr std::int64_t kOverlapPenalty = 12;
constexpr std::int64_t kJargonPenalty = 35;
constexpr std::int64_t kSafeAreaPenaltyEach = 3;
constexpr std::int64_t kSafeAreaPenaltyCap = 10;
constexpr double kBlowoutPenaltyBase = 5;
constexpr double kBlowoutPenaltyPerPercent = 2.5;
constexpr double kBlowoutPenaltyCap = 25;

// 5 points plus 2.5 per percent over the limit, at most 25. Worked out in
// floating point so an absurd excess (or a limit that is not a number)
// cannot overflow an integer: it simply costs the full 25.
std::int64_t blowoutPenalty(double blowoutPercent, double maxBlowoutPercent) {
    const double excess = std::floor((blowoutPercent - maxBlowoutPercent) * kBlowoutPenaltyPerPercent);
    const double penalty = std::min(kBlowoutPenaltyCap, kBlowoutPenaltyBase + excess);
    if (std::isnan(penalty)) return static_cast<std::int64_t>(kBlowoutPenaltyCap);
    return static_cast<std::int64_t>(std::max(penalty, 0.0));
}

// Counts past this already take the score below zero on their own.
std::int64_t capped(std::int64_t count) { return std::clamp<std::int64_t>(count, 0, 100); }

}  // namespace

std::int64_t realismScore(const PhotorealismAuditMetrics& photorealism, const VisionOCRAuditReport& ocr,
                          double maxBlowoutPercent) {
    std::int64_t score = 100;
    if (!photorealism.passedBlowoutGate) score -= blowoutPenalty(photorealism.blowoutPercent, maxBlowoutPercent);
    if (!photorealism.passedMagentaGate) score -= kMagentaPenalty;
    if (!photorealism.passedDynamicRangeGate) score -= kDynamicRangePenalty;
    score -= kOverlapPenalty * capped(ocr.overlapPairs);
    score -= kJargonPenalty * capped(static_cast<std::int64_t>(ocr.leakedDevJargonTerms.size()));
    score -= std::min(kSafeAreaPenaltyCap, kSafeAreaPenaltyEach * capped(ocr.safeAreaViolations));
    return std::clamp<std::int64_t>(score, 0, 100);
}

FullAppRealismReport runFullAudit(std::string appName, const platform::CanvasImage& image,
                                  double maxBlowoutPercent, platform::TextRecognizer& recognizer) {
    FullAppRealismReport report;
    report.appName = std::move(appName);
    report.photorealism = auditPhotorealism(image, maxBlowoutPercent);
    report.ocr = auditVisionOCR(image, recognizer);
    report.realismScoreOutOf100 = realismScore(report.photorealism, report.ocr, maxBlowoutPercent);
    report.overallPassed = report.photorealism.isPhotorealPass() && report.ocr.isOCRClean() &&
                           report.realismScoreOutOf100 >= passingScore;
    return report;
}

FullAppRealismReport runFullAudit(std::string appName, const platform::CanvasImage& image,
                                  double maxBlowoutPercent) {
    return runFullAudit(std::move(appName), image, maxBlowoutPercent, platform::sharedTextRecognizer());
}

}  // namespace orvane::OrvaneRealismAndOCRGate
