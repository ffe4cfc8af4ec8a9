/*
 * Takes CanvasImage through PNG files, a JPEG file, damaged input and raw RGBA bytes. The file
 * tests share a fixture that gives them a temporary directory and removes it afterwards, and most
 * start from a picture drawn through a Canvas. The JPEG case runs the ffmpeg command to make its
 * input, so it fails where that command is not installed. Bad input is expected to give an empty
 * result rather than an exception.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/Canvas/Canvas.h"

using namespace orvane::platform;
namespace fs = std::filesystem;

namespace {

class ImageFilesTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files.
        // Tests within one process reuse the same path, which works because TearDown removes it
        // each time.
        dir_ = fs::temp_directory_path() / ("canvas_image_tests_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Left half opaque orange, right half half-transparent teal.
    static CanvasImage sample() {
        CanvasImage image(16, 8);
        auto canvas = Canvas::onImage(image, CanvasOrigin::topLeft);
        canvas->fillRect({0, 0, 8, 8}, {1, 0.5, 0, 1});
        // Alpha 0.5 is what makes this half useful: PNG stores colours not multiplied by alpha, so
        // writing divides and reading multiplies again. The round-trip test therefore allows a
        // difference of 1 per channel.
        canvas->fillRect({8, 0, 8, 8}, {0, 0.5, 0.5, 0.5});
        canvas->flush();
        return image;
    }

    void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<std::uint8_t> readBytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // The two iterators select the vector's range constructor despite the braces, since they
        // cannot convert to bytes. A file that cannot be opened yields an empty vector.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
};

}  // namespace

TEST_F(ImageFilesTest, PngRoundTripKeepsEveryPixel) {
    const CanvasImage original = sample();
    ASSERT_TRUE(original.writePNG(dir_ / "sample.png"));
    auto read = CanvasImage::readFile(dir_ / "sample.png");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->width(), 16);
    ASSERT_EQ(read->height(), 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            const auto a = original.pixelBGRA(x, y);
            const auto b = read->pixelBGRA(x, y);
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[c], b[c], 1) << x << "," << y;
        }
    }
}

TEST_F(ImageFilesTest, JpegDecodesToOpaqueBgra) {
    CanvasImage opaque(64, 32);
    auto canvas = Canvas::onImage(opaque, CanvasOrigin::topLeft);
    // Both halves are opaque because JPEG has no alpha channel. The samples at x = 10 and x = 50
    // stay well away from the border at 32, where compression smears colours, and the tolerance of
    // 12 covers the remaining loss.
    canvas->fillRect({0, 0, 32, 32}, {1, 0.5, 0, 1});
    canvas->fillRect({32, 0, 32, 32}, {0, 0.25, 1, 1});
    canvas->flush();
    ASSERT_TRUE(opaque.writePNG(dir_ / "in.png"));
    // The quotes keep a temporary path containing spaces in one piece for the shell.
    const std::string command = "ffmpeg -v error -y -i '" + (dir_ / "in.png").string() + "' -q:v 2 '" +
                                (dir_ / "out.jpg").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    auto read = CanvasImage::readFile(dir_ / "out.jpg");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width(), 64);
    EXPECT_EQ(read->height(), 32);
    const auto left = read->pixelBGRA(10, 16);   // B, G, R, A of orange
    const auto right = read->pixelBGRA(50, 16);  // of blue
    EXPECT_NEAR(left[2], 255, 12);
    EXPECT_NEAR(left[1], 128, 12);
    EXPECT_NEAR(left[0], 0, 12);
    EXPECT_NEAR(right[0], 255, 12);
    EXPECT_NEAR(right[1], 64, 12);
    EXPECT_EQ(left[3], 255);
    EXPECT_EQ(right[3], 255);
}

TEST_F(ImageFilesTest, DamagedOrForeignFilesGiveNothing) {
    ASSERT_TRUE(sample().writePNG(dir_ / "good.png"));
    // A valid file is needed first, since two of the rows are cut from it: its 8-byte PNG
    // signature alone, and its first half.
    const auto png = readBytes(dir_ / "good.png");
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Row> rows = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"pngSignatureOnly", {png.begin(), png.begin() + 8}},
        {"truncatedPng", {png.begin(), png.begin() + static_cast<long>(png.size() / 2)}},
        {"jpegSignatureOnly", {0xFF, 0xD8, 0xFF, 0xE0, 0x00}},
        {"jpegGarbage", {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x01, 0x02, 0x03, 0xFF, 0xD9}},
    };
    for (const auto& row : rows) {
        EXPECT_FALSE(CanvasImage::decode(row.bytes)) << row.name;
        // The file is overwritten for each row and has no extension, so its name gives no hint of
        // a format.
        writeBytes(dir_ / "bad", row.bytes);
        EXPECT_FALSE(CanvasImage::readFile(dir_ / "bad")) << row.name;
    }
    EXPECT_FALSE(CanvasImage::readFile(dir_ / "missing.png"));
    EXPECT_FALSE(CanvasImage().writePNG(dir_ / "empty.png"));
    EXPECT_FALSE(sample().writePNG(dir_ / "no-such-dir" / "x.png"));
}

TEST(CanvasImageBytes, RgbaInputIsPremultipliedAndReadBack) {
    const std::vector<std::uint8_t> straight = {255, 128, 0, 128, 10, 20, 30, 255};
    auto image = CanvasImage::fromRGBA(straight, 2, 1, false);
    ASSERT_TRUE(image);
    // Colours are multiplied by alpha on the way in: 255 × 128 / 255 = 128 and 128 × 128 / 255 ≈
    // 64. The rgbaBytes call changes the channel order but does not divide again, so it returns
    // 128, 64, 0 and not the original 255, 128, 0.
    EXPECT_EQ(image->pixelBGRA(0, 0), (std::array<std::uint8_t, 4>{0, 64, 128, 128}));
    EXPECT_EQ(image->rgbaBytes(), (std::vector<std::uint8_t>{128, 64, 0, 128, 10, 20, 30, 255}));

    // Three pixels need 12 bytes and only 8 are given.
    EXPECT_FALSE(CanvasImage::fromRGBA(straight, 3, 1, false)) << "too few bytes";
    EXPECT_FALSE(CanvasImage::fromRGBA(straight, 0, 1, false)) << "no width";
    EXPECT_TRUE(CanvasImage(0, 5).empty());
}
