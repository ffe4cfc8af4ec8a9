/*
 * Checks the text audit from end to end: labels are drawn into a frame, the shared recogniser
 * reads the picture, and `auditVisionOCR` turns the lines it found into terms, counts and a clean
 * or unclean verdict. Label positions are shares of the frame with y growing upwards, so 0.94 is
 * near the top and 0.002 almost on the bottom edge. Most tests put a recording recogniser between
 * the audit and the real one, so a failure message can show the text and boxes behind a wrong
 * count. Because real recognition is involved, the expected line counts also confirm that each
 * label was read as a line of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrvaneNextKit/Audit/OrvaneRealismAndOCRGate.h"
#include "Platform/Ocr/TextRecognizer.h"
#include "tests/Ocr/LabelFrame.h"

namespace gate = orvane::OrvaneRealismAndOCRGate;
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

// Passes every run to the real recogniser and keeps what it read, so a
// failing expectation can show the text behind the counts.
class RecordingRecognizer final : public TextRecognizer {
public:
    TextRecognitionResult recognize(const CanvasImage& image, const TextRecognitionOptions& options) override {
        auto result = orvane::platform::sharedTextRecognizer().recognize(image, options);
        // Clearing first means that `read` holds the latest run only, should the audit ask for
        // more than one.
        read.clear();
        for (const auto& line : result.lines) {
            const auto& b = line.boundingBox;
            read += "[" + line.text + " @ " + std::to_string(b.x) + "," + std::to_string(b.y) + " " +
                    std::to_string(b.width) + "x" + std::to_string(b.height) + "] ";
        }
        // The result goes back unaltered, so recording has no influence on what the audit
        // measures.
        return result;
    }
    std::string read;
};

LabelFrame darkFrame() { return LabelFrame(960, 600); }

}  // namespace

// ---------------------------------------------------------------------------
// Frames with rendered labels, read by the real recogniser
// ---------------------------------------------------------------------------

TEST(VisionOCRAudit, FindsJargonInRenderedLabels) {
    // Expected terms are in lower case whatever the label's case: "Debug_FPS" is reported as
    // "debug_fps". Within one line the order need not follow the text, as "xcrun v1500" gives
    // v1500 before xcrun; the term from the lower label comes after both.
    struct Row {
        const char* name;
        std::vector<Label> labels;
        Strings terms;
        // Counts recognised lines rather than words, so "Fresh water 20 gal" adds one.
        std::int64_t lines;
    } rows[] = {
        {"frame counter", {{"Debug_FPS: 60", 0.1, 0.6}, {"Fresh water 20 gal", 0.1, 0.3}}, {"debug_fps"}, 2},
        {"two labels with nan report it once",
         {{"Sag: NaN mm", 0.1, 0.7}, {"Load nan kg", 0.5, 0.4}, {"Roof solar 400 W", 0.1, 0.2}}, {"nan"}, 3},
        {"banana contains nan", {{"Banana bread", 0.2, 0.5}}, {"nan"}, 1},
        {"several terms in order of discovery", {{"xcrun v1500", 0.1, 0.7}, {"OrvaneNextKit build", 0.1, 0.3}},
         {"v1500", "xcrun", "orvanenextkit"}, 2},
        {"clean labels", {{"Battery 400 Ah", 0.1, 0.7}, {"Off-grid days 4.2", 0.1, 0.3}}, {}, 2},
    };
    for (const auto& row : rows) {
        LabelFrame frame = darkFrame();
        for (const auto& label : row.labels) frame.draw(label);
        RecordingRecognizer recognizer;
        const auto report = gate::auditVisionOCR(frame.image(), recognizer);
        EXPECT_EQ(report.leakedDevJargonTerms, row.terms) << row.name << ": " << recognizer.read;
        EXPECT_EQ(report.recognizedTokenCount, row.lines) << row.name << ": " << recognizer.read;
        EXPECT_EQ(report.overlapPairs, 0) << row.name << ": " << recognizer.read;
        EXPECT_EQ(report.safeAreaViolations, 0) << row.name << ": " << recognizer.read;
        // The same figure is expected for every row, whatever the labels say. A frame in which no
        // text is found reports 12.0 instead, as the last test shows.
        EXPECT_EQ(report.minSampledContrastRatio, 10.5) << row.name;
        EXPECT_FALSE(report.usedFastFallback) << row.name;
    }
}

// Text in the top band (window title, status bar) is not the frame's
// content: it is neither counted nor searched for terms.
TEST(VisionOCRAudit, IgnoresLabelsStartingInTheTopBand) {
    struct Row {
        const char* name;
        // Only the height of the "xcrun simctl" label differs between the rows. At 0.94 it is left
        // out and the water label alone is counted; at 0.90 both are counted and the term is
        // found.
        double y;
        Strings terms;
        std::int64_t lines;
    } rows[] = {
        {"starting at 0.94", 0.94, {}, 1},
        {"starting at 0.90", 0.90, {"xcrun"}, 2},
    };
    for (const auto& row : rows) {
        LabelFrame frame = darkFrame();
        frame.draw({"xcrun simctl", 0.3, row.y, 22});
        frame.draw({"Water 20 gal", 0.3, 0.4});
        RecordingRecognizer recognizer;
        const auto report = gate::auditVisionOCR(frame.image(), recognizer);
        EXPECT_EQ(report.leakedDevJargonTerms, row.terms) << row.name << ": " << recognizer.read;
        EXPECT_EQ(report.recognizedTokenCount, row.lines) << row.name << ": " << recognizer.read;
    }
}

TEST(VisionOCRAudit, CountsOverlappingLabels) {
    // Both rows use the same two labels and only lower the second from 0.352 to 0.1. The overlap
    // therefore comes from the position of the boxes, not from the wording or the slant.
    struct Row {
        const char* name;
        std::vector<Label> labels;
        std::int64_t overlaps;
    } rows[] = {
        // A slanted label's box covers the corner under its rising end, where
        // a second label sits without touching it.
        {"label inside a slanted label's box",
         {{"Fresh water tank twenty gallons left", 0.15, 0.35, 28, 6}, {"Battery 400 Ah", 0.36, 0.352, 18}}, 1},
        {"the same labels apart",
         {{"Fresh water tank twenty gallons left", 0.15, 0.35, 28, 6}, {"Battery 400 Ah", 0.36, 0.1, 18}}, 0},
    };
    for (const auto& row : rows) {
        LabelFrame frame = darkFrame();
        for (const auto& label : row.labels) frame.draw(label);
        RecordingRecognizer recognizer;
        const auto report = gate::auditVisionOCR(frame.image(), recognizer);
        EXPECT_EQ(report.overlapPairs, row.overlaps) << row.name << ": " << recognizer.read;
        // Two lines are required in both rows, otherwise a label that was missed or merged with
        // the other could pass for "no overlap".
        EXPECT_EQ(report.recognizedTokenCount, 2) << row.name << ": " << recognizer.read;
        // None of these labels holds a jargon term, so a single overlapping pair is enough to make
        // the text unclean.
        EXPECT_EQ(report.isOCRClean(), row.overlaps == 0) << row.name;
    }
}

TEST(VisionOCRAudit, CountsLabelsTouchingTheLeftRightAndBottomEdges) {
    // `inset` moves every label away from its edge by that share of the frame.
    auto edgeLabels = [](double inset) {
        Label right{"Right edge", 1 - inset, 0.4};
        // The x given above is then the label's right end: an inset of 0.002 puts it at 0.998,
        // however wide the text turns out.
        right.xIsRightEdge = true;
        return std::vector<Label>{
            {"Left edge", inset, 0.6}, right, {"Bottom edge", 0.4, inset}, {"Second left", inset, 0.25},
            {"Centre label", 0.4, 0.5}};
    };
    struct Row {
        const char* name;
        double inset;
        // The four are the two left labels, the right one and the bottom one; the centre label
        // never counts. On a 960 × 600 frame an inset of 0.002 is about 2 pixels from the side and
        // 1 from the bottom, while 0.03 is about 29 and 18.
        std::int64_t violations;
    } rows[] = {
        {"touching", 0.002, 4},
        {"inside the safe area", 0.03, 0},
    };
    for (const auto& row : rows) {
        LabelFrame frame = darkFrame();
        for (const auto& label : edgeLabels(row.inset)) frame.draw(label);
        RecordingRecognizer recognizer;
        const auto report = gate::auditVisionOCR(frame.image(), recognizer);
        EXPECT_EQ(report.safeAreaViolations, row.violations) << row.name << ": " << recognizer.read;
        EXPECT_EQ(report.recognizedTokenCount, 5) << row.name << ": " << recognizer.read;
        // Edge violations cost points but do not make the text unclean.
        EXPECT_TRUE(report.isOCRClean()) << row.name;
    }
}

TEST(VisionOCRAudit, FrameWithoutTextIsClean) {
    LabelFrame frame = darkFrame();
    // A bright shape without letters makes sure that plain picture content is not taken for text.
    frame.fill({0.6, 0.2, 0.3, 0.5}, {0.8, 0.8, 0.75, 1});
    const auto report = gate::auditVisionOCR(frame.image());
    // Comparing the whole report also checks that the list of terms is empty and that the fast
    // fallback was not used.
    EXPECT_EQ(report, (orvane::VisionOCRAuditReport{0, 0, 0, {}, 12.0, false}));
    EXPECT_TRUE(report.isOCRClean());
}
