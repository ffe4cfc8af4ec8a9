/*
 * Checks the validation of image sizes and the writing and reading of PNG files, including pixel
 * fidelity, alpha handling and failures. The file tests work in a temporary directory that the
 * fixture creates before and deletes after each test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "Platform/Image/PngFile.h"
#include "Platform/Image/RgbaImage.h"

using namespace orvane::platform;

namespace {

class ImageFiles : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        // Test name and process id together keep tests that run in parallel out of each other's
        // files.
        dir = std::filesystem::temp_directory_path() /
              ("orvane_image_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        // A directory left by an earlier run with the same process id would otherwise bring old
        // files into the test.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

}  // namespace

TEST(RgbaImage, MakeChecksTheByteCount) {
    struct Row {
        const char* name;
        std::int64_t w, h;
        std::size_t bytes;
        bool ok;
    };
    // The byte count must equal width times height times 4, so 3 by 2 needs 24. In the last row
    // width times height alone exceeds the signed 64-bit range.
    const Row rows[] = {
        {"exact", 3, 2, 24, true},
        {"empty", 0, 0, 0, true},
        {"short", 3, 2, 23, false},
        {"negative", -1, 2, 0, false},
        {"overflowing", std::numeric_limits<std::int64_t>::max() / 2, 4, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RgbaImage::make(row.w, row.h, std::vector<std::uint8_t>(row.bytes)).has_value(), row.ok);
    }
}

TEST_F(ImageFiles, PngRoundTripKeepsEveryByte) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 5 * 3; ++i) {
        // Alternating alpha values of 128 and 255 would reveal colour bytes being scaled by alpha
        // on the way.
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(i * 17), static_cast<std::uint8_t>(255 - i), 7,
                                   static_cast<std::uint8_t>(i % 2 ? 255 : 128)});
    }
    const auto image = *RgbaImage::make(5, 3, bytes);
    std::string error;
    ASSERT_TRUE(writePng(image, dir / "a.png", &error)) << error;
    const auto back = readPng(dir / "a.png", &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, image);
    EXPECT_FALSE(std::filesystem::exists(dir / "a.png.partial"));
}

TEST_F(ImageFiles, PremultipliedTexelsAreWrittenStraight) {
    const auto image = *RgbaImage::make(1, 1, {64, 32, 0, 128}, /*premultiplied*/ true);
    ASSERT_TRUE(writePng(image, dir / "p.png"));
    const auto back = readPng(dir / "p.png");
    ASSERT_TRUE(back);
    // Colours are divided by alpha: 64 * 255 / 128 is 127.5 and becomes 128, and 32 * 255 / 128 is
    // 63.75 and becomes 64.
    EXPECT_EQ(back->rgba, (std::vector<std::uint8_t>{128, 64, 0, 128}));
}

TEST_F(ImageFiles, FailuresAreReportedAndLeaveNothingBehind) {
    std::string error;
    // An image of zero size can be made but not written.
    EXPECT_FALSE(writePng(*RgbaImage::make(0, 0, {}), dir / "empty.png", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(writePng(*RgbaImage::make(1, 1, {1, 2, 3, 4}), dir / "missing" / "x.png", &error));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_FALSE(readPng(dir / "nothing.png"));
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // read.
    std::ofstream(dir / "text.png") << "not a png";
    EXPECT_FALSE(readPng(dir / "text.png", &error));
}
