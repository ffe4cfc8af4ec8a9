/*
 * Checks the value types around an export: a receipt's derived figures and its summary line, an
 * error's kind, text and equality, and the form and freshness of random identifiers. The receipt
 * and error tests walk tables of cases, with the row's name in the failure message.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "OrvaneNextKit/Media/Reel/OrvaneViralClipError.h"
#include "OrvaneNextKit/Media/Reel/RandomUuid.h"
#include "OrvaneNextKit/Media/Reel/ViralClipExportReceipt.h"

using namespace orvane;

TEST(ViralClipExportReceipt, DerivedFiguresAndSummaryLine) {
    struct Row {
        const char* name;
        std::int64_t fps;
        std::int64_t frames;
        std::int64_t bytes;
        double seconds;
        double kb;
        std::string line;
    };
    // 90 frames at 60 fps last 1.5 s, and 831488 / 1024 gives 812 KB. With zero or negative fps
    // the duration equals the frame count, so nothing divides by zero, while the line still prints
    // the fps as stored. The line rounds to whole kilobytes: 1.5 shows as 2, and 700 bytes (about
    // 0.68) as 1.
    const std::vector<Row> rows = {
        {"sheetClip", 60, 90, 831488, 1.5, 812.0, "1080x1920 · 60 fps HEVC · 812 KB (2.41s)"},
        {"zeroFpsCountsFrames", 0, 90, 0, 90.0, 0.0, "1080x1920 · 0 fps HEVC · 0 KB (2.41s)"},
        {"negativeFpsCountsFrames", -5, 7, 1536, 7.0, 1.5, "1080x1920 · -5 fps HEVC · 2 KB (2.41s)"},
        {"noFrames", 30, 0, 700, 0.0, 700.0 / 1024, "1080x1920 · 30 fps HEVC · 1 KB (2.41s)"},
    };
    for (const auto& row : rows) {
        ViralClipExportReceipt r;
        r.width = 1080;
        r.height = 1920;
        r.fps = row.fps;
        r.frameCount = row.frames;
        r.fileSizeBytes = row.bytes;
        r.encodeSeconds = 2.4133;
        EXPECT_DOUBLE_EQ(r.durationSeconds(), row.seconds) << row.name;
        EXPECT_DOUBLE_EQ(r.sizeKB(), row.kb) << row.name;
        EXPECT_EQ(receiptSummaryLine(r), row.line) << row.name;
        EXPECT_EQ(r.codecName, "HEVC");
    }
}

TEST(OrvaneViralClipError, FixedTexts) {
    struct Row {
        const char* name;
        OrvaneViralClipError error;
        OrvaneViralClipError::Kind kind;
        std::string text;
    };
    const std::vector<Row> rows = {
        {"writer", OrvaneViralClipError::writerCreationFailed(), OrvaneViralClipError::Kind::writerCreationFailed,
         "Could not initialize hardware video writer."},
        {"pool", OrvaneViralClipError::pixelBufferPoolMissing(), OrvaneViralClipError::Kind::pixelBufferPoolMissing,
         "Could not allocate hardware pixel buffer pool."},
        {"finish", OrvaneViralClipError::finishFailed("Writing to the file failed: No space left on device"),
         OrvaneViralClipError::Kind::finishFailed,
         "Video finalization failed: Writing to the file failed: No space left on device"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.error.kind(), row.kind) << row.name;
        EXPECT_EQ(row.error.description(), row.text) << row.name;
        EXPECT_STREQ(row.error.what(), row.text.c_str()) << row.name;
    }
    // Equality covers the detail text as well as the kind: two finish failures with different
    // reasons are different errors.
    EXPECT_EQ(OrvaneViralClipError::finishFailed("a"), OrvaneViralClipError::finishFailed("a"));
    EXPECT_FALSE(OrvaneViralClipError::finishFailed("a") == OrvaneViralClipError::finishFailed("b"));
}

TEST(RandomUuid, VersionFourInUpperCaseAndFresh) {
    // The third group must start with the version digit 4 and the fourth with 8, 9, A or B, the
    // variant bits of a random UUID.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string uuid = randomUuidString();
        EXPECT_TRUE(std::regex_match(uuid, form)) << uuid;
        seen.insert(uuid.substr(0, 8));
    }
    // Eight hex digits carry 32 bits, so a repeat among 200 draws is very unlikely but possible.
    // One repeat is tolerated to keep chance from failing the test.
    EXPECT_GE(seen.size(), 199u) << "the first eight characters repeat far too often";
}
