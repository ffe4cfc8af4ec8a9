/*
 * Checks the RGBA image type and the PNG code around it, mostly by round trip: an image goes
 * through writePng to a file and must come back with equal texels. Tests that touch the disk share
 * a fixture holding one scratch folder per test. The decoding tests work on bytes in memory
 * instead, either read back from a written file or built there. Two inputs are made by hand rather
 * than with writePng: a sixteen-bit file written with libpng directly, and a PNG with a gamma
 * chunk spliced in.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "Platform/Image/ImageFile.h"
#include "Platform/Image/PngFile.h"
#include "Platform/Image/RgbaImage.h"

using namespace orvane::platform;

namespace {

// Gives each test its own folder, named after the test and the process id, so tests running at the
// same time in separate processes do not share files.
class ImageFiles : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("orvane_image_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        // Process ids are reused, so a folder left by a run that ended before TearDown could carry
        // the same name. Clearing it keeps old files from satisfying the existence checks.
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
    // A texel takes four bytes, so 3 x 2 needs exactly 24 and 23 is refused. Zero by zero with no
    // bytes is a valid image. In the last row the width is 2^62 - 1, and four times that no longer
    // fits a signed 64-bit integer, so a wrapped product must not pass for a real size.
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
        // The four channels follow different patterns, so swapped channels or texels show up.
        // Alpha alternates between 128 and 255 because a wrong premultiply would leave opaque
        // texels unchanged.
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(i * 17), static_cast<std::uint8_t>(255 - i), 7,
                                   static_cast<std::uint8_t>(i % 2 ? 255 : 128)});
    }
    const auto image = *RgbaImage::make(5, 3, bytes);
    std::string error;
    ASSERT_TRUE(writePng(image, dir / "a.png", &error)) << error;
    const auto back = readPng(dir / "a.png", &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, image);
    // No file with the .partial suffix may remain beside the finished one after a successful
    // write.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.png.partial"));
}

TEST_F(ImageFiles, PremultipliedTexelsAreWrittenStraight) {
    const auto image = *RgbaImage::make(1, 1, {64, 32, 0, 128}, /*premultiplied*/ true);
    ASSERT_TRUE(writePng(image, dir / "p.png"));
    const auto back = readPng(dir / "p.png");
    ASSERT_TRUE(back);
    // Each colour is divided by alpha / 255 and rounded: 64 x 255 / 128 = 127.5 gives 128, and 32
    // x 255 / 128 = 63.75 gives 64. Alpha itself stays 128.
    EXPECT_EQ(back->rgba, (std::vector<std::uint8_t>{128, 64, 0, 128}));
}

TEST_F(ImageFiles, FailuresAreReportedAndLeaveNothingBehind) {
    std::string error;
    // A 0 x 0 image can be made but not written, so the refusal has to come from writePng.
    EXPECT_FALSE(writePng(*RgbaImage::make(0, 0, {}), dir / "empty.png", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(writePng(*RgbaImage::make(1, 1, {1, 2, 3, 4}), dir / "missing" / "x.png", &error));
    // The writer does not create missing parent folders.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_FALSE(readPng(dir / "nothing.png"));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(dir / "text.png") << "not a png";
    EXPECT_FALSE(readPng(dir / "text.png", &error));
}

// The fast setting trades size for time only: the pixels read back the same.
TEST_F(ImageFiles, EverySpeedWritesTheSamePixels) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 64 * 16; ++i) {
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i / 4), 200,
                                   static_cast<std::uint8_t>(i % 3 ? 255 : 90)});
    }
    const auto image = *RgbaImage::make(64, 16, bytes);
    for (const PngSpeed speed : {PngSpeed::small, PngSpeed::fast}) {
        const auto path = dir / (speed == PngSpeed::fast ? "fast.png" : "small.png");
        std::string error;
        ASSERT_TRUE(writePng(image, path, &error, speed)) << error;
        // An empty optional never equals an image, so a failed read fails here without being
        // dereferenced.
        EXPECT_EQ(readPng(path), image);
    }
}

TEST_F(ImageFiles, APathThatIsNotARegularFileIsRefused) {
    std::string error;
    std::filesystem::create_directories(dir / "folder.png");
    EXPECT_FALSE(writePng(*RgbaImage::make(1, 1, {1, 2, 3, 4}), dir / "folder.png", &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.png"));
}

// Bytes from elsewhere (a package's textures, a picture handed to the
// canvas) are told apart by their signature and their size is checked
// before any pixel is allocated.
TEST_F(ImageFiles, DecodingBytesFollowsTheSignatureAndTheSideLimit) {
    const auto image = *RgbaImage::make(5, 3, std::vector<std::uint8_t>(5 * 3 * 4, 77));
    ASSERT_TRUE(writePng(image, dir / "a.png"));
    std::ifstream in(dir / "a.png", std::ios::binary);
    const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::int64_t maxSide;
        bool decodes;
    };
    // The image is 5 x 3, so its longer side is 5: a limit of 5 still admits it and 4 does not.
    // The JPEG row has a recognised signature but no picture behind it, and must yield an empty
    // result.
    const Row rows[] = {
        {"a PNG within the limit", png, 5, true},
        {"a PNG one texel too wide", png, 4, false},
        {"a JPEG signature and nothing else", {0xFF, 0xD8, 0xFF, 0xE0, 0x00}, 100, false},
        {"text", {'h', 'e', 'l', 'l', 'o'}, 100, false},
        {"nothing", {}, 100, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto decoded = decodeImage(row.bytes, row.maxSide);
        EXPECT_EQ(decoded.has_value(), row.decodes);
        if (decoded) {
            EXPECT_EQ(*decoded, image);
        }
    }
    EXPECT_EQ(imageFormatOf(png), ImageFormat::png);
    // Four bytes are enough to name the format; whether the rest decodes is a separate question.
    EXPECT_EQ(imageFormatOf(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0}), ImageFormat::jpeg);
    EXPECT_FALSE(imageFormatOf(std::vector<std::uint8_t>{'G', 'I', 'F', '8'}));
}

namespace {

// A 2 x 1 sixteen-bit RGB file with no gamma chunk, as ffmpeg writes frames
// of a ten-bit video.
std::vector<std::uint8_t> sixteenBitPng() {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, 2, 1, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Big-endian samples: 0x12xx, 0x80xx, 0xFFxx and 0x00xx, 0x40xx, 0xC0xx.
    std::uint8_t row[12] = {0x12, 0x34, 0x80, 0x00, 0xFF, 0xFF, 0x00, 0x10, 0x40, 0x7F, 0xC0, 0x01};
    png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

// Cairo, ffmpeg and image viewers show a sixteen-bit file's samples as
// stored; taken for linear light they would come out far brighter.
TEST(PngFile, SixteenBitSamplesReadAsStored) {
    const auto bytes = sixteenBitPng();
    const auto image = decodePng(bytes, 64);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 2);
    // The high byte of each sample is kept and an opaque alpha added. The last sample tells this
    // from rescaling: 0xC001 / 257 is about 191.3, which would give 0xBF instead of 0xC0.
    EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{0x12, 0x80, 0xFF, 0xFF, 0x00, 0x40, 0xC0, 0xFF}));
}

// A declared gamma (ffmpeg writes one with every video frame) changes no
// stored value: the pixels read are the ones written.
TEST_F(ImageFiles, DeclaredGammaLeavesTheStoredValuesAsTheyAre) {
    const auto image = *RgbaImage::make(2, 1, {10, 100, 200, 255, 50, 60, 70, 128});
    ASSERT_TRUE(writePng(image, dir / "plain.png"));
    std::ifstream in(dir / "plain.png", std::ios::binary);
    const std::vector<std::uint8_t> plain{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    struct Row {
        const char* name;
        std::uint32_t gamma;  // × 100000
    };
    for (const Row& row : {Row{"BT.709 as ffmpeg writes it", 50994}, Row{"linear", 100000}}) {
        SCOPED_TRACE(row.name);
        // A PNG chunk is a big-endian length, a four-letter type, the data and a checksum. The
        // length counts the data alone, here 4; a gamma of 50994 is stored as 0, 0, 0xC7, 0x32.
        const std::uint8_t chunk[] = {0, 0, 0, 4, 'g', 'A', 'M', 'A', static_cast<std::uint8_t>(row.gamma >> 24),
                                      static_cast<std::uint8_t>(row.gamma >> 16),
                                      static_cast<std::uint8_t>(row.gamma >> 8), static_cast<std::uint8_t>(row.gamma)};
        // The checksum covers type and data but not the length, hence the skip of 4 and the count
        // of 8.
        const auto crc = static_cast<std::uint32_t>(crc32(0, chunk + 4, 8));
        // The signature takes 8 bytes and IHDR 25 (4 length, 4 type, 13 data, 4 checksum). The
        // gamma chunk goes right behind them because it must come before the image data.
        std::vector<std::uint8_t> bytes(plain.begin(), plain.begin() + 33);  // signature and IHDR
        bytes.insert(bytes.end(), std::begin(chunk), std::end(chunk));
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                                   static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)});
        bytes.insert(bytes.end(), plain.begin() + 33, plain.end());
        const auto decoded = decodeImage(bytes, 16);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, image);
    }
}
