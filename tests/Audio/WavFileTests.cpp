/*
 * Writes buffers to temporary files and reads them back, expecting identical sample bits. Damaged
 * copies of a good file must be refused with an empty result, and a failed write must name its
 * path in the error text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "Platform/Audio/WavFile.h"
#include "tests/Audio/AudioTestSignals.h"

using namespace orvane::platform;

namespace {

// The process id keeps test processes running side by side from overwriting each other's files.
std::string tempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("orvane_wav_") + std::to_string(::getpid()) + "_" + name)).string();
}

}  // namespace

TEST(WavFile, RoundTripsFloatSamplesExactly) {
    auto buffer = orvane::testing::sineBuffer(440, 0.01, 0.7f);
    // sineBuffer fills both channels alike, so this one sample makes swapped channels detectable.
    buffer->channelData(1)[3] = -0.123456789f;
    const auto path = tempPath("roundtrip.wav");
    std::string error;
    ASSERT_TRUE(writeWavFile(path, *buffer, &error)) << error;
    // The header takes 58 bytes and each frame two 4-byte floats: 441 frames give 58 + 3528 = 3586
    // bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 58u + buffer->frameLength() * 8u);

    auto back = readWavFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->format(), buffer->format());
    ASSERT_EQ(back->frameLength(), buffer->frameLength());
    for (std::uint32_t c = 0; c < 2; ++c) {
        EXPECT_EQ(std::memcmp(back->channelData(c), buffer->channelData(c), buffer->frameLength() * 4), 0);
    }
    std::filesystem::remove(path);
}

TEST(WavFile, ReportsAFileItCannotWrite) {
    auto buffer = orvane::testing::sineBuffer(440, 0.01, 0.5f);
    std::string error;
    EXPECT_FALSE(writeWavFile("/nonexistent-dir/x.wav", *buffer, &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.wav"), std::string::npos);
}

TEST(WavFile, RejectsWhatIsNotAFloatWav) {
    auto buffer = orvane::testing::sineBuffer(440, 0.01, 0.5f);
    const auto good = tempPath("good.wav");
    ASSERT_TRUE(writeWavFile(good, *buffer));
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    struct Row {
        const char* name;
        std::string bytes;
    };
    // Only the low bytes of two little-endian fields change, so the file is refused for its
    // declared format alone.
    std::string pcm16 = bytes;
    pcm16[20] = 1;   // format tag: integer PCM
    pcm16[34] = 16;  // bits per sample
    const Row rows[] = {
        {"empty", ""},
        {"not RIFF", "RIFX" + bytes.substr(4)},
        {"integer PCM", pcm16},
        {"data cut short", bytes.substr(0, bytes.size() - 10)},
    };
    for (const Row& row : rows) {
        const auto path = tempPath("bad.wav");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read.
        std::ofstream(path, std::ios::binary) << row.bytes;
        EXPECT_FALSE(readWavFile(path)) << row.name;
        std::filesystem::remove(path);
    }
    EXPECT_FALSE(readWavFile(tempPath("missing.wav")));
    std::filesystem::remove(good);
}
