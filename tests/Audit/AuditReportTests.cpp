/*
 * Tests the audit of a rendered frame from its parts up to the whole. Image metrics and recognised
 * text lines are first built by hand, so that the JSON form, the jargon search, the box geometry
 * and the score are each checked on exact inputs. A scripted recognizer then drives the fallback
 * between recognition levels. Last, drawn frames go through runFullAudit, where the metrics and
 * the text must come from the pixels and the penalties must add up to the same scores as in the
 * table of hand-made reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "OrvaneNextKit/Audit/OrvaneRealismAndOCRGate.h"
#include "Platform/Ocr/TextRecognizer.h"
#include "tests/Ocr/LabelFrame.h"

namespace gate = orvane::OrvaneRealismAndOCRGate;
using orvane::FullAppRealismReport;
using orvane::PhotorealismAuditMetrics;
using orvane::VisionOCRAuditReport;
using orvane::platform::CanvasImage;
using orvane::platform::NormalizedRect;
using orvane::platform::RecognizedTextLine;
using orvane::platform::TextRecognitionLevel;
using orvane::platform::TextRecognitionOptions;
using orvane::platform::TextRecognitionResult;
using orvane::platform::TextRecognizer;
using orvane::testing::Label;
using orvane::testing::LabelFrame;
using Strings = std::vector<std::string>;

namespace {

// A baseline that costs no points. The gate flags are set by hand and do not follow from the
// numbers, so a test that changes a metric must also change its flag.
PhotorealismAuditMetrics passingImage() {
    PhotorealismAuditMetrics m;
    m.width = 1280;
    m.height = 820;
    m.blowoutPercent = 0.5;
    m.crushedBlackPercent = 3.25;
    m.meanLuminance = 0.41;
    m.dynamicRange = 0.62;
    m.sobelSharpness = 0.087;
    m.magentaErrorPercent = 0;
    m.passedBlowoutGate = m.passedMagentaGate = m.passedDynamicRangeGate = true;
    return m;
}

RecognizedTextLine line(std::string text, NormalizedRect box) { return {std::move(text), box, 0.9}; }

// Answers each run with the next scripted result and notes the level asked
// for; stands in for the engine where only the gate's reaction to failures
// is under test.
class ScriptedRecognizer final : public TextRecognizer {
public:
    explicit ScriptedRecognizer(std::vector<TextRecognitionResult> script) : script_(std::move(script)) {}
    TextRecognitionResult recognize(const CanvasImage&, const TextRecognitionOptions& options) override {
        // The options are noted before the script is consulted, so a call beyond the script's end
        // still shows up in levels.
        levels.push_back(options.level);
        corrections.push_back(options.usesLanguageCorrection);
        minimumHeights.push_back(options.minimumTextHeight);
        // An exhausted script answers with a failure instead of reading past the vector.
        if (next_ >= script_.size()) return {{}, "no more results"};
        return script_[next_++];
    }
    std::vector<TextRecognitionLevel> levels;
    std::vector<bool> corrections;
    std::vector<double> minimumHeights;

private:
    std::vector<TextRecognitionResult> script_;
    std::size_t next_ = 0;
};

// A result counts as failed through its error text, not through its lack of lines; a successful
// run may find no text and has an empty error.
TextRecognitionResult failed() { return {{}, "engine refused the image"}; }
TextRecognitionResult readLines(std::vector<RecognizedTextLine> lines) { return {std::move(lines), ""}; }

}  // namespace

// ---------------------------------------------------------------------------
// JSON forms
// ---------------------------------------------------------------------------

TEST(AuditReportJson, WritesCanonicalBytesAndReadsThemBack) {
    FullAppRealismReport report;
    report.appName = "Trailwick 3D";
    report.photorealism = passingImage();
    // In order: three tokens, one overlapping pair, two edge violations, the leaked terms, the
    // contrast ratio and the fallback flag. The three counts differ so that mixed-up members would
    // show.
    report.ocr = {3, 1, 2, {"debug_fps", "nan"}, 10.5, true};
    report.realismScoreOutOf100 = 0;
    report.overallPassed = false;

    const auto json = report.toJSON();
    ASSERT_TRUE(json.has_value());
    // Members are sorted by name at each level, whatever order the structs use, and whole numbers
    // have no decimal point. The list of terms keeps its own order. The comparison is byte for
    // byte, so a change of number formatting fails here too.
    EXPECT_EQ(*json,
              "{\"appName\":\"Trailwick 3D\","
              "\"ocr\":{\"leakedDevJargonTerms\":[\"debug_fps\",\"nan\"],\"minSampledContrastRatio\":10.5,"
              "\"overlapPairs\":1,\"recognizedTokenCount\":3,\"safeAreaViolations\":2,\"usedFastFallback\":true},"
              "\"overallPassed\":false,"
              "\"photorealism\":{\"blowoutPercent\":0.5,\"crushedBlackPercent\":3.25,\"dynamicRange\":0.62,"
              "\"height\":820,\"magentaErrorPercent\":0,\"meanLuminance\":0.41,\"passedBlowoutGate\":true,"
              "\"passedDynamicRangeGate\":true,\"passedMagentaGate\":true,\"sobelSharpness\":0.087,\"width\":1280},"
              "\"realismScoreOutOf100\":0}");
    // A failed parse gives an empty optional, which never equals a report, so it shows up as a
    // failed comparison.
    EXPECT_EQ(FullAppRealismReport::fromJSON(*json), report);
    EXPECT_EQ(PhotorealismAuditMetrics::fromJSON(*report.photorealism.toJSON()), report.photorealism);
    EXPECT_EQ(VisionOCRAuditReport::fromJSON(*report.ocr.toJSON()), report.ocr);
}

TEST(AuditReportJson, ReadingIsStrict) {
    // Each of the first three rows breaks one thing in an otherwise complete object; the first
    // lacks usedFastFallback.
    struct Row {
        const char* name;
        std::string json;
    } rows[] = {
        {"missing member", R"({"recognizedTokenCount":0,"overlapPairs":0,"safeAreaViolations":0,"leakedDevJargonTerms":[],"minSampledContrastRatio":12})"},
        {"fractional count", R"({"recognizedTokenCount":1.5,"overlapPairs":0,"safeAreaViolations":0,"leakedDevJargonTerms":[],"minSampledContrastRatio":12,"usedFastFallback":false})"},
        {"term not a string", R"({"recognizedTokenCount":0,"overlapPairs":0,"safeAreaViolations":0,"leakedDevJargonTerms":[7],"minSampledContrastRatio":12,"usedFastFallback":false})"},
        {"not JSON", "{"},
    };
    for (const auto& row : rows) EXPECT_FALSE(VisionOCRAuditReport::fromJSON(row.json).has_value()) << row.name;
    // Strictness covers the known members only: an unknown extra one is ignored.
    EXPECT_TRUE(VisionOCRAuditReport::fromJSON(
                    R"({"recognizedTokenCount":0,"overlapPairs":0,"safeAreaViolations":0,"leakedDevJargonTerms":[],"minSampledContrastRatio":12,"usedFastFallback":false,"extra":1})")
                    .has_value());

    FullAppRealismReport badName;
    // These bytes are not valid UTF-8, so no JSON string can carry them and writing must give an
    // empty result.
    badName.appName = "\xff\xfe";
    EXPECT_FALSE(badName.toJSON().has_value());
    PhotorealismAuditMetrics notFinite = passingImage();
    // JSON has no notation for NaN, so the whole report is refused rather than written with a
    // substitute.
    notFinite.meanLuminance = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(notFinite.toJSON().has_value());
}

// ---------------------------------------------------------------------------
// Jargon
// ---------------------------------------------------------------------------

TEST(DetectJargonLeaks, MatchesLowerCasedSubstringsOnceInOrderOfDiscovery) {
    // Pins the size of the list, so adding or removing a term has to be a deliberate change here
    // as well.
    EXPECT_EQ(gate::forbiddenJargonTokens.size(), 14u);
    // The expected order shows how the search runs: text by text, and within one text through the
    // term list. "xcrun and TTFT 20 tok/s" therefore gives ttft and tok/s before xcrun, although
    // xcrun stands first in the text. A term found again in a later text is not added twice.
    struct Row {
        const char* name;
        Strings texts;
        Strings expected;
    } rows[] = {
        {"nothing", {"Battery 400 Ah", "Solar 2.4 kWh"}, {}},
        {"upper case", {"DEBUG_FPS: 60"}, {"debug_fps"}},
        {"no word boundaries", {"banana"}, {"nan"}},
        {"each term once", {"nan", "NaN", "banana"}, {"nan"}},
        {"list order within a text", {"xcrun and TTFT 20 tok/s"}, {"ttft", "tok/s", "xcrun"}},
        {"text order first", {"xcrun", "ttft"}, {"xcrun", "ttft"}},
        {"terms with spaces", {"A20 Pro chip", "Sentinel Gate open"}, {"a20 pro", "sentinel gate"}},
        {"version and module names", {"OVMesh v1150 / MetalCore", "ThermalState", "OrvaneFab"},
         {"metalcore", "ovmesh", "v1150", "thermalstate", "orvanefab"}},
        {"empty list", {}, {}},
    };
    for (const auto& row : rows) EXPECT_EQ(gate::detectJargonLeaks(row.texts), row.expected) << row.name;
}

// ---------------------------------------------------------------------------
// Judging recognised lines
// ---------------------------------------------------------------------------

TEST(AuditRecognizedLines, OverlapsNeedMoreThanAQuarterOfTheSmallerBox) {
    // Binary fractions, so that "exactly a quarter" is exact.
    const NormalizedRect a{0.25, 0.375, 0.25, 0.125};
    // Box a has the area 0.25 × 0.125 = 0.03125, a quarter of which is 0.0078125. Shifted to 0.375
    // and 0.4375, the other box shares 0.125 × 0.0625, exactly that much, and does not count.
    // Shifted to 0.37 it shares 0.13 × 0.0625 = 0.008125, or 26 %, and does. The small inner box
    // covers barely 1.3 % of a but all of itself, which is why the smaller area is the measure.
    struct Row {
        const char* name;
        NormalizedRect b;
        std::int64_t pairs;
    } rows[] = {
        {"identical boxes", a, 1},
        {"touching side by side", {0.5, 0.375, 0.25, 0.125}, 0},
        {"touching above", {0.25, 0.5, 0.25, 0.125}, 0},
        {"exactly a quarter", {0.375, 0.4375, 0.25, 0.125}, 0},
        {"a little more than a quarter", {0.37, 0.4375, 0.25, 0.125}, 1},
        {"small box inside a large one", {0.3, 0.4, 0.02, 0.02}, 1},
        {"apart", {0.6, 0.1, 0.2, 0.1}, 0},
        {"box without area", {0.3, 0.4, 0, 0.05}, 0},
    };
    for (const auto& row : rows) {
        const auto report = gate::auditRecognizedLines({line("Water", a), line("Solar", row.b)}, false);
        EXPECT_EQ(report.overlapPairs, row.pairs) << row.name;
        // Overlapping lines are still counted as separate tokens; neither is dropped.
        EXPECT_EQ(report.recognizedTokenCount, 2) << row.name;
    }
    // Every unordered pair counts once.
    const auto three = gate::auditRecognizedLines({line("a", a), line("b", a), line("c", a)}, false);
    // Counting ordered pairs would give 6 here.
    EXPECT_EQ(three.overlapPairs, 3);
}

// The limits themselves are allowed; only going beyond them counts. The right edge is x plus
// width, so 0.8 + 0.1921 = 0.9921 is over 0.992. The y axis runs upwards, so y is the bottom of
// the box. A line that breaks several limits, such as the corner box or the one wider than the
// frame, still counts once.
TEST(AuditRecognizedLines, SafeAreaEdgesCountOncePerLine) {
    struct Row {
        const char* name;
        NormalizedRect box;
        std::int64_t violations;
    } rows[] = {
        {"left edge below 0.008", {0.0079, 0.5, 0.1, 0.05}, 1},
        {"left edge at 0.008", {0.008, 0.5, 0.1, 0.05}, 0},
        {"right edge above 0.992", {0.8, 0.5, 0.1921, 0.05}, 1},
        {"right edge at 0.992", {0.8, 0.5, 0.192, 0.05}, 0},
        {"bottom below 0.01", {0.4, 0.0099, 0.1, 0.05}, 1},
        {"bottom at 0.01", {0.4, 0.01, 0.1, 0.05}, 0},
        {"top edge is never checked", {0.4, 0.9, 0.1, 0.1}, 0},
        {"corner touching two edges", {0.0, 0.0, 0.1, 0.05}, 1},
        {"wider than the frame", {-0.1, 0.5, 1.2, 0.05}, 1},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(gate::auditRecognizedLines({line("Label", row.box)}, false).safeAreaViolations, row.violations)
            << row.name;
    }
}

TEST(AuditRecognizedLines, KeepsOnlyNonEmptyLinesBelowTheTopBand) {
    // A line is judged by the bottom of its box: 0.935 is kept and 0.936 is not. The lines carry
    // different terms so that the result tells which of them were searched.
    const auto report = gate::auditRecognizedLines(
        {
            line("  xcrun  ", {0.3, 0.94, 0.2, 0.03}),         // top band: not counted, not searched
            line("nan", {0.3, 0.936, 0.2, 0.03}),              // just above 0.935: ignored
            line(" \n\t ", {0.3, 0.5, 0.2, 0.03}),             // nothing left after trimming
            line("\n Debug_FPS: 60 \n", {0.3, 0.935, 0.2, 0.03}),  // starts exactly at 0.935: kept
            line("banana", {0.3, 0.2, 0.2, 0.03}),
        },
        false);
    EXPECT_EQ(report.recognizedTokenCount, 2);
    // The term "nan" comes from "banana" here, since the line reading "nan" lies in the top band.
    // The order follows the lines that were kept.
    EXPECT_EQ(report.leakedDevJargonTerms, (Strings{"debug_fps", "nan"}));
    // The ratio is 10.5 in these reports with kept lines and 12.0 when none is left, as in the
    // next check.
    EXPECT_EQ(report.minSampledContrastRatio, 10.5);

    const auto onlyTopBand = gate::auditRecognizedLines({line("xcrun", {0.3, 0.95, 0.2, 0.03})}, false);
    EXPECT_EQ(onlyTopBand, (VisionOCRAuditReport{0, 0, 0, {}, 12.0, false}));
}

// The first attempt is fast; only its failure brings the accurate level,
// and a second failure leaves the frame without text. Language correction
// stays off and the minimum height is 0.015 on every attempt.
TEST(AuditVisionOCR, FallsBackToTheAccurateLevelWhenTheFastOneFails) {
    const std::vector<RecognizedTextLine> lines{line("xcrun", {0.3, 0.5, 0.2, 0.04})};
    // The expected levels also fix the number of runs: a single entry means that the accurate
    // level was not tried after a fast success.
    struct Row {
        const char* name;
        std::vector<TextRecognitionResult> script;
        std::vector<TextRecognitionLevel> levels;
        // The last value is the fallback flag. It is true as soon as the fast run has failed, even
        // if the accurate run fails as well.
        VisionOCRAuditReport expected;
    } rows[] = {
        {"fast succeeds", {readLines(lines)}, {TextRecognitionLevel::fast}, {1, 0, 0, {"xcrun"}, 10.5, false}},
        {"fast fails, accurate succeeds",
         {failed(), readLines(lines)},
         {TextRecognitionLevel::fast, TextRecognitionLevel::accurate},
         {1, 0, 0, {"xcrun"}, 10.5, true}},
        {"both fail",
         {failed(), failed()},
         {TextRecognitionLevel::fast, TextRecognitionLevel::accurate},
         {0, 0, 0, {}, 12.0, true}},
        {"a failed run's partial lines are not used",
         {failed(), {lines, "stopped half way"}},
         {TextRecognitionLevel::fast, TextRecognitionLevel::accurate},
         {0, 0, 0, {}, 12.0, true}},
    };
    for (const auto& row : rows) {
        // The recognizer takes a copy of the script and starts at its first result, so rows do not
        // affect each other.
        ScriptedRecognizer recognizer(row.script);
        EXPECT_EQ(gate::auditVisionOCR(CanvasImage(64, 64), recognizer), row.expected) << row.name;
        EXPECT_EQ(recognizer.levels, row.levels) << row.name;
        for (bool correction : recognizer.corrections) EXPECT_FALSE(correction) << row.name;
        for (double height : recognizer.minimumHeights) EXPECT_EQ(height, 0.015) << row.name;
    }
}

// ---------------------------------------------------------------------------
// Score
// ---------------------------------------------------------------------------

TEST(RealismScore, SubtractsPenaltiesAndClampsToZero) {
    // The percentage and the failed flag are set together so that the metrics agree with each
    // other.
    auto blownOut = [](double percent) {
        PhotorealismAuditMetrics m = passingImage();
        m.blowoutPercent = percent;
        m.passedBlowoutGate = false;
        return m;
    };
    // The arguments name what fails, whereas the metrics store what passed, hence the negations.
    auto failing = [](bool magenta, bool range) {
        PhotorealismAuditMetrics m = passingImage();
        m.passedMagentaGate = !magenta;
        m.passedDynamicRangeGate = !range;
        return m;
    };
    // The arguments come as overlaps, terms, violations, but the report takes the violations
    // before the terms.
    auto text = [](std::int64_t overlaps, std::int64_t terms, std::int64_t violations) {
        VisionOCRAuditReport r{5, overlaps, violations, {}, 10.5, false};
        // Terms are taken from the front of the forbidden list, so a row may ask for 14 at most.
        for (std::int64_t i = 0; i < terms; ++i) r.leakedDevJargonTerms.emplace_back(gate::forbiddenJargonTokens[i]);
        return r;
    };
    // Read off the rows, magenta costs 40, a poor dynamic range 15, each overlap 12, each term 35
    // and each edge violation 3, up to 10 in total. Blowout costs 5 just over the limit, 7 at one
    // point over and never more than 25, which is also the price when the limit is NaN. Everything
    // at once is 25 + 24 + 105 + 10 = 164, so the score stops at 0. In the last row 12 times the
    // count does not fit into 64 bits, and the score must still be 0.
    struct Row {
        const char* name;
        PhotorealismAuditMetrics image;
        VisionOCRAuditReport ocr;
        double maxBlowout;
        std::int64_t score;
    } rows[] = {
        {"clean", passingImage(), text(0, 0, 0), 1, 100},
        {"blowout 2 % against 1 %", blownOut(2), text(0, 0, 0), 1, 93},
        {"blowout just over the limit", blownOut(1.01), text(0, 0, 0), 1, 95},
        {"blowout penalty capped at 25", blownOut(60), text(0, 0, 0), 1, 75},
        {"blowout against a limit that is not a number", blownOut(2), text(0, 0, 0),
         std::numeric_limits<double>::quiet_NaN(), 75},
        {"magenta", failing(true, false), text(0, 0, 0), 1, 60},
        {"dynamic range", failing(false, true), text(0, 0, 0), 1, 85},
        {"one overlap", passingImage(), text(1, 0, 0), 1, 88},
        {"one term", passingImage(), text(0, 1, 0), 1, 65},
        {"three edge violations", passingImage(), text(0, 0, 3), 1, 91},
        {"four edge violations cost 10, not 12", passingImage(), text(0, 0, 4), 1, 90},
        {"many edge violations", passingImage(), text(0, 0, 40), 1, 90},
        {"everything at once clamps to 0", blownOut(60), text(2, 3, 4), 1, 0},
        {"magenta, range and two terms clamp to 0", failing(true, true), text(0, 2, 0), 1, 0},
        {"huge counts clamp to 0", passingImage(), text(std::numeric_limits<std::int64_t>::max(), 0, 0), 1, 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(gate::realismScore(row.image, row.ocr, row.maxBlowout), row.score) << row.name;
    }
}

// ---------------------------------------------------------------------------
// Full audit of rendered frames
// ---------------------------------------------------------------------------

namespace {

// 960 × 600 is drawn as a 320 × 200 thumbnail, three pixels to one. A dark
// interface with light labels and a bright window (6 % of the frame) that
// gives it enough tonal range.
LabelFrame interfaceFrame() {
    LabelFrame frame(960, 600);
    // The window is bright but short of white. It covers far more than the 1 % blowout limit, so
    // the clean frame could not score 100 if this colour counted as blown out.
    frame.fill({0.6, 0.6, 0.3, 0.2}, {0.8, 0.82, 0.85, 1});
    return frame;
}

}  // namespace

TEST(RunFullAudit, ScoresRenderedFrames) {
    struct Row {
        const char* name;
        // Frames are made by a function so that each is drawn only when its row runs.
        std::function<LabelFrame()> make;
        std::int64_t score;
        bool passed;
    } rows[] = {
        {"clean frame",
         [] {
             // Both labels keep clear of the edges, of the top band and of each other, so nothing
             // is deducted.
             LabelFrame f = interfaceFrame();
             f.draw({"Battery 400 Ah", 0.1, 0.5});
             f.draw({"Off-grid days 4.2", 0.1, 0.3});
             return f;
         },
         100, true},
        {"four labels at the edges cost 10 points and still pass",
         [] {
             LabelFrame f = interfaceFrame();
             Label right{"Right edge", 0.998, 0.4};
             // Makes 0.998 the label's right end instead of its left, which puts it beyond the
             // 0.992 limit.
             right.xIsRightEdge = true;
             // Two labels break the left limit, one the right and one the bottom. Four violations
             // at 3 points would be 12, but the cap makes it 10.
             for (const Label& l : {Label{"Left edge", 0.002, 0.5}, right, Label{"Bottom edge", 0.3, 0.003},
                                    Label{"Second left", 0.002, 0.25}}) {
                 f.draw(l);
             }
             return f;
         },
         90, true},
        // 96 × 120 white pixels on the 3-pixel grid are 32 × 40 = 1280 of the
        // thumbnail's 64 000 pixels: exactly 2 %.
        {"blowout 2 % against 1 %",
         [] {
             LabelFrame f = interfaceFrame();
             f.fill({0.1, 0.75, 0.1, 0.2}, {1, 1, 1, 1});
             f.draw({"Battery 400 Ah", 0.3, 0.5});
             return f;
         },
         93, false},
        {"jargon fails the frame", [] {
             LabelFrame f = interfaceFrame();
             // One term costs 35, and the upper-case letters in the label do not hide it.
             f.draw({"Debug_FPS: 60", 0.1, 0.5});
             return f;
         },
         65, false},
        // Magenta −40, no tonal range −15, three terms −105.
        {"magenta frame with jargon clamps to 0",
         [] {
             LabelFrame f(960, 600, {1, 0, 1, 1});
             // The dark panel covers 0.9 × 0.4 = 36 % of the frame and leaves the rest magenta. It
             // spans 0.3 to 0.7 in height, so both labels lie on it and stay readable.
             f.fill({0.05, 0.3, 0.9, 0.4}, {0.1, 0.1, 0.12, 1});
             f.draw({"Debug_FPS: 60", 0.1, 0.55});
             // This label holds two of the three terms; together the deductions are 160 points,
             // far below 0 before clamping.
             f.draw({"xcrun v1500", 0.1, 0.4});
             return f;
         },
         0, false},
    };
    for (const auto& row : rows) {
        const LabelFrame frame = row.make();
        // No recognizer is passed in, so the text has to be read from the drawn pixels. The
        // blowout limit of 1 % is the same for every row.
        const auto report = gate::runFullAudit("Trailwick 3D", frame.image(), 1.0);
        // The report's JSON is added to the message so that a wrong score can be traced to the
        // metric or count behind it.
        EXPECT_EQ(report.realismScoreOutOf100, row.score) << row.name << ": " << *report.toJSON();
        EXPECT_EQ(report.overallPassed, row.passed) << row.name << ": " << *report.toJSON();
        EXPECT_EQ(report.appName, "Trailwick 3D");
        // The image part must equal a separate audit with the same limit, so reading the text may
        // not alter the metrics.
        EXPECT_EQ(report.photorealism, gate::auditPhotorealism(frame.image(), 1.0)) << row.name;
    }
}
