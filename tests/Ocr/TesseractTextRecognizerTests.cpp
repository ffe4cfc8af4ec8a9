/*
 * Runs the Tesseract-backed recogniser on frames drawn by `LabelFrame` and compares the text and
 * boxes it returns with what was drawn. The boxes that `draw` returns serve as the expected
 * positions, so no coordinates are worked out by hand. The tests cover both recognition levels,
 * the minimum text height, a frame without text, and failures. The failure test changes an
 * environment variable of the whole process for a while and puts it back before it checks the
 * result.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Ocr/TextRecognizer.h"
#include "tests/Ocr/LabelFrame.h"

using orvane::platform::NormalizedRect;
using orvane::platform::RecognizedTextLine;
using orvane::platform::TextRecognitionLevel;
using orvane::platform::TextRecognitionOptions;
using orvane::testing::Label;
using orvane::testing::LabelFrame;

namespace {

// The default minimum height of 0.015 is a fraction of the frame's height, not a pixel count.
TextRecognitionOptions at(TextRecognitionLevel level, double minimumTextHeight = 0.015) {
    TextRecognitionOptions options;
    options.level = level;
    options.minimumTextHeight = minimumTextHeight;
    return options;
}

// Matches the whole text exactly. The pointer refers into `lines`, so it is valid just as long as
// that vector is alive and unchanged.
const RecognizedTextLine* findLine(const std::vector<RecognizedTextLine>& lines, const std::string& text) {
    for (const auto& line : lines) {
        if (line.text == text) return &line;
    }
    return nullptr;
}

// Brackets each line for failure messages, so that stray spaces at the ends of a text show up.
std::string allTexts(const std::vector<RecognizedTextLine>& lines) {
    std::string out;
    for (const auto& line : lines) out += "[" + line.text + "] ";
    return out;
}

// The recogniser's box hugs the ink, give or take a pixel or two.
void expectNear(const NormalizedRect& actual, const NormalizedRect& expected, double tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.width, expected.width, tolerance) << what;
    EXPECT_NEAR(actual.height, expected.height, tolerance) << what;
}

}  // namespace

// Both levels read each label literally and place it where it was drawn,
// with y counted from the bottom, whatever the level does to the pixels.
TEST(TesseractTextRecognizer, ReadsLinesLiterallyWithBoxesFromTheBottomLeft) {
    // The labels are drawn top, bottom, middle, so the order in which they were drawn differs from
    // the order of reading.
    LabelFrame frame(960, 600);
    const NormalizedRect high = frame.draw({"Battery 400 Ah", 0.10, 0.80, 26});
    const NormalizedRect low = frame.draw({"Debug_FPS: 60", 0.55, 0.12, 26});
    const NormalizedRect middle = frame.draw({"xcrun tok/s", 0.30, 0.45, 26});

    // One recogniser serves both levels in turn, so a setting left over from the fast pass would
    // show in the accurate one.
    auto recognizer = orvane::platform::makeTesseractTextRecognizer();
    for (auto level : {TextRecognitionLevel::fast, TextRecognitionLevel::accurate}) {
        const char* name = level == TextRecognitionLevel::fast ? "fast" : "accurate";
        const auto result = recognizer->recognize(frame.image(), at(level));
        ASSERT_TRUE(result.succeeded()) << name << ": " << result.error;
        // Stops here on a wrong count, which also makes sure that `front()` below has a line to
        // return.
        ASSERT_EQ(result.lines.size(), 3u) << name << ": " << allTexts(result.lines);
        const struct {
            const char* text;
            NormalizedRect box;
        } rows[] = {{"Battery 400 Ah", high}, {"Debug_FPS: 60", low}, {"xcrun tok/s", middle}};
        for (const auto& row : rows) {
            const auto* line = findLine(result.lines, row.text);
            ASSERT_NE(line, nullptr) << name << " missed " << row.text << ": " << allTexts(result.lines);
            // A tolerance of 0.006 is 5.8 px across the 960 px width and 3.6 px over the 600 px
            // height.
            expectNear(line->boundingBox, row.box, 0.006, row.text);
            EXPECT_GT(line->confidence01, 0.5) << row.text;
        }
        // Read top to bottom.
        EXPECT_EQ(result.lines.front().text, "Battery 400 Ah") << name;
    }
}

TEST(TesseractTextRecognizer, DropsLinesBelowTheMinimumHeight) {
    // Capitals 22 px high in a 2000 px frame: 0.011 of its height.
    LabelFrame frame(1200, 2000);
    frame.draw({"SOLAR HARVEST 2.4 KWH", 0.2, 0.5, 30});
    // At twice the font size these capitals take about 0.022 of the height. The default minimum of
    // 0.015 lies between the two labels, and 0.005 lies below both.
    frame.draw({"WATER TANK 20 GALLONS", 0.2, 0.3, 60});
    auto recognizer = orvane::platform::makeTesseractTextRecognizer();

    struct Row {
        const char* name;
        double minimumTextHeight;
        std::vector<std::string> expected;
    } rows[] = {
        {"default minimum", 0.015, {"WATER TANK 20 GALLONS"}},
        {"smaller minimum", 0.005, {"SOLAR HARVEST 2.4 KWH", "WATER TANK 20 GALLONS"}},
    };
    for (const auto& row : rows) {
        const auto result = recognizer->recognize(frame.image(), at(TextRecognitionLevel::fast, row.minimumTextHeight));
        ASSERT_TRUE(result.succeeded()) << row.name << ": " << result.error;
        std::vector<std::string> texts;
        for (const auto& line : result.lines) texts.push_back(line.text);
        // Compares whole vectors, so order counts too: the label at y 0.5 must come before the one
        // at y 0.3.
        EXPECT_EQ(texts, row.expected) << row.name;
    }
}

TEST(TesseractTextRecognizer, FrameWithoutTextSucceedsWithNoLines) {
    LabelFrame frame(640, 400);
    // A lighter block over the right half gives the frame a strong edge that must not be read as a
    // letter.
    frame.fill({0.5, 0, 0.5, 1}, {0.8, 0.85, 0.9, 1});
    const auto result = orvane::platform::sharedTextRecognizer().recognize(frame.image(), at(TextRecognitionLevel::fast));
    EXPECT_TRUE(result.succeeded()) << result.error;
    EXPECT_TRUE(result.lines.empty()) << allTexts(result.lines);
}

// Failures must reach the caller as errors, never as "no text", so that a
// caller can fall back.
TEST(TesseractTextRecognizer, ReportsFailuresAsErrors) {
    // An image made from `{}` has no picture to read, and that must count as a failure rather than
    // as a frame without text.
    const auto empty = orvane::platform::sharedTextRecognizer().recognize({}, at(TextRecognitionLevel::fast));
    EXPECT_FALSE(empty.succeeded());
    EXPECT_TRUE(empty.lines.empty());

    // A model folder without the English model.
    const auto folder = std::filesystem::temp_directory_path() / ("orvane-ocr-no-model-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const char* previous = std::getenv("TESSDATA_PREFIX");
    // Copied because a later `setenv` may invalidate the pointer that `getenv` returned. After
    // that, `previous` is used just to tell whether the variable was set.
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("TESSDATA_PREFIX", folder.c_str(), 1);
    LabelFrame frame(320, 200);
    frame.draw({"Fresh water", 0.1, 0.5, 24});
    // A new recogniser, made while the variable points at the empty folder. The shared one is also
    // used by other calls under the normal setting.
    auto recognizer = orvane::platform::makeTesseractTextRecognizer();
    const auto noModel = recognizer->recognize(frame.image(), at(TextRecognitionLevel::fast));
    // Put back before the expectations and before the retry below. A variable that was not set is
    // removed again, since an empty value is not the same as none.
    if (previous != nullptr) {
        ::setenv("TESSDATA_PREFIX", saved.c_str(), 1);
    } else {
        ::unsetenv("TESSDATA_PREFIX");
    }
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(noModel.succeeded());
    // The message must mention the model, so that the cause can be told from other failures.
    EXPECT_NE(noModel.error.find("model"), std::string::npos) << noModel.error;

    // The same recogniser works once the model can be found.
    const auto later = recognizer->recognize(frame.image(), at(TextRecognitionLevel::fast));
    EXPECT_TRUE(later.succeeded()) << later.error;
}
