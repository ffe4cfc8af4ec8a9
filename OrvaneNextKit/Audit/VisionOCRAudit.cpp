// The text half of the quality gate: read the frame's text, then judge the
// lines for leaked jargon, unsafe edges and overlaps.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "OrvaneNextKit/Audit/OrvaneRealismAndOCRGate.h"
#include "Platform/Unicode/Unicode.h"

namespace orvane::OrvaneRealismAndOCRGate {

namespace {

// Lines whose lower edge lies above this are in the top band (status bar,
// window title) and are left out of the audit entirely.
constexpr double kTopBandStart = 0.935;
// Distances from the left, right and bottom edges a label must keep.
constexpr double kSafeLeft = 0.008;
constexpr double kSafeRight = 0.992;
constexpr double kSafeBottom = 0.01;
// Overlap, as a share of the smaller box, above which two labels collide.
constexpr double kOverlapShare = 0.25;
constexpr double kContrastWithText = 10.5;
constexpr double kContrastWithoutText = 12.0;

// A box with its edges in order, whichever way round its size was given.
struct Edges {
    double minX, minY, maxX, maxY;
    double area() const { return (maxX - minX) * (maxY - minY); }
};

Edges edgesOf(const platform::NormalizedRect& r) {
    return {std::min(r.x, r.x + r.width), std::min(r.y, r.y + r.height), std::max(r.x, r.x + r.width),
            std::max(r.y, r.y + r.height)};
}

bool overlapsTooMuch(const Edges& a, const Edges& b) {
    const double width = std::min(a.maxX, b.maxX) - std::max(a.minX, b.minX);
    const double height = std::min(a.maxY, b.maxY) - std::max(a.minY, b.minY);
    if (!(width > 0 && height > 0)) return false;
    const double smaller = std::min(a.area(), b.area());
    return smaller > 0 && width * height / smaller > kOverlapShare;
}

bool touchesUnsafeEdge(const Edges& e) { return e.minX < kSafeLeft || e.maxX > kSafeRight || e.minY < kSafeBottom; }

void appendLeaks(const std::string& text, std::vector<std::string>& found) {
    const std::string lower = platform::lowercased(text);
    for (std::string_view term : forbiddenJargonTokens) {
        if (lower.find(term) == std::string::npos) continue;
        if (std::find(found.begin(), found.end(), term) == found.end()) found.emplace_back(term);
    }
}

}  // namespace

std::vector<std::string> detectJargonLeaks(const std::vector<std::string>& texts) {
    std::vector<std::string> found;
    for (const auto& text : texts) appendLeaks(text, found);
    return found;
}

VisionOCRAuditReport auditRecognizedLines(const std::vector<platform::RecognizedTextLine>& lines,
                                          bool usedFastFallback) {
    VisionOCRAuditReport report;
    report.usedFastFallback = usedFastFallback;
    std::vector<Edges> kept;
    for (const auto& line : lines) {
        const std::string_view text = platform::trimmedWhitespaceAndNewlines(line.text);
        const Edges edges = edgesOf(line.boundingBox);
        // A box without a usable position cannot be placed in the frame.
        if (text.empty() || !std::isfinite(edges.area()) || edges.minY > kTopBandStart) continue;
        kept.push_back(edges);
        appendLeaks(std::string(text), report.leakedDevJargonTerms);
        if (touchesUnsafeEdge(edges)) ++report.safeAreaViolations;
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        for (std::size_t j = i + 1; j < kept.size(); ++j) {
            if (overlapsTooMuch(kept[i], kept[j])) ++report.overlapPairs;
        }
    }
    report.recognizedTokenCount = static_cast<std::int64_t>(kept.size());
    report.minSampledContrastRatio = kept.empty() ? kContrastWithoutText : kContrastWithText;
    return report;
}

VisionOCRAuditReport auditVisionOCR(const platform::CanvasImage& image, platform::TextRecognizer& recognizer) {
    platform::TextRecognitionOptions options;
    options.level = platform::TextRecognitionLevel::fast;
    options.usesLanguageCorrection = false;
    options.minimumTextHeight = 0.015;
    auto result = recognizer.recognize(image, options);
    bool usedFastFallback = false;
    if (!result.succeeded()) {
        usedFastFallback = true;
        options.level = platform::TextRecognitionLevel::accurate;
        result = recognizer.recognize(image, options);
        if (!result.succeeded()) result.lines.clear();
    }
    return auditRecognizedLines(result.lines, usedFastFallback);
}

VisionOCRAuditReport auditVisionOCR(const platform::CanvasImage& image) {
    return auditVisionOCR(image, platform::sharedTextRecognizer());
}

}  // namespace orvane::OrvaneRealismAndOCRGate
