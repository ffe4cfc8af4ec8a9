/*
 * Encodes short solid-colour clips with the HEVC MP4 writer and checks the files with ffprobe and
 * ffmpeg through the helpers of MediaProbe.h. Frames mostly take one path: wait until the writer
 * accepts data, take a buffer from its own pool, paint it through a canvas and append it under a
 * frame index. A clip is probed only after finish(), which must leave the writer completed. The
 * remaining tests cover refusals: bad indices, foreign buffers, abandoned clips, unusable paths
 * and settings, and encoders that cannot open.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Platform/Canvas/Canvas.h"
#include "Platform/Video/VideoWriter.h"
#include "tests/Video/MediaProbe.h"

using namespace orvane::platform;
using namespace orvane::testing;
namespace fs = std::filesystem;

namespace {

class VideoWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Parameterised test names hold a '/', which must not become a subfolder.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id keeps test programs running at the same time apart, and the test name
        // does so for the tests of one run.
        dir_ = fs::temp_directory_path() / ("video_writer_tests_" + std::to_string(getpid()) + "_" + name);
        // A process id can come round again, so a folder left by a killed run is removed first;
        // the test that counts directory entries needs an empty start.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Names libx265 so that the clips do not depend on the machine's hardware encoders; tests of
    // the encoder choice overwrite the field.
    static VideoWriterSettings settings(int width, int height, int fps) {
        VideoWriterSettings s;
        s.width = width;
        s.height = height;
        s.framesPerSecond = fps;
        s.encoder = "libx265";
        return s;
    }

    // Fills a pooled buffer with one opaque colour and appends it.
    static bool appendSolid(VideoWriter& writer, std::int64_t index, CanvasColor colour) {
        while (writer.status() == VideoWriterStatus::writing && !writer.isReadyForMoreMediaData()) usleep(1000);
        // The wait above also ends when the status is no longer writing, so a writer that failed
        // cannot keep the test spinning.
        auto buffer = writer.pixelBufferPool()->takeBuffer();
        if (!buffer) return false;
        auto canvas = Canvas::wrap(buffer->baseAddress(), buffer->width(), buffer->height(), buffer->bytesPerRow());
        if (!canvas) return false;
        canvas->fillRect({0, 0, static_cast<double>(buffer->width()), static_cast<double>(buffer->height())},
                         colour);
        // The canvas draws straight into the buffer's memory, so drawing is flushed before the
        // buffer moves to the writer and must not be touched again.
        canvas->flush();
        return writer.append(std::move(buffer), index);
    }

    fs::path dir_;
};

}  // namespace

// ---------------------------------------------------------------------------

struct ClipRow {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    int width;
    int height;
    int fps;
    // More than fps, so that a second key frame falls due inside the clip: 45 frames at 30 fps
    // last 1.5 s, 16 at 7 fps about 2.3 s.
    int frames;
};

class VideoWriterClipTest : public VideoWriterTest, public ::testing::WithParamInterface<ClipRow> {};

TEST_P(VideoWriterClipTest, WritesAnHvc1Mp4WithAKeyFrameEverySecond) {
    const auto& row = GetParam();
    const auto file = dir_ / "clip.mp4";
    auto writer = VideoWriter::createHevcMp4(file, settings(row.width, row.height, row.fps));
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->encoderName(), "libx265");
    for (int i = 0; i < row.frames; ++i) {
        // Red climbs while blue falls, so no two frames are alike: in the clip of 45, frame 9 has
        // red 0.2 and blue 0.8.
        const double shade = static_cast<double>(i) / row.frames;
        ASSERT_TRUE(appendSolid(*writer, i, {shade, 0.5, 1 - shade, 1}));
    }
    writer->finish();
    ASSERT_EQ(writer->status(), VideoWriterStatus::completed) << writer->errorDescription();

    auto facts = probeVideo(file);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->codecName, "hevc");
    EXPECT_EQ(facts->codecTag, "hvc1");
    EXPECT_EQ(facts->width, row.width);
    EXPECT_EQ(facts->height, row.height);
    EXPECT_EQ(facts->frameRate, std::to_string(row.fps) + "/1");
    EXPECT_EQ(facts->frameCount, row.frames);
    EXPECT_TRUE(decodesCleanly(file));

    const auto frames = probeFrames(file);
    // Asserted, not just expected, because front() on an empty list is undefined.
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(row.frames));
    EXPECT_TRUE(frames.front().keyFrame);
    std::size_t lastKey = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The millisecond allows for rounding of times such as 1/7 s, and is far below the 33 ms
        // between frames at 30 fps.
        EXPECT_NEAR(frames[i].seconds, static_cast<double>(i) / row.fps, 1e-3) << "frame " << i;
        if (frames[i].keyFrame) {
            // Frame 0 measures a gap of 0 to itself. At 30 fps a next key frame at 30 passes and
            // one at 31 fails.
            EXPECT_LE(i - lastKey, static_cast<std::size_t>(row.fps)) << "key frames too far apart at " << i;
            lastKey = i;
        }
    }
    // A clip whose only key frame is the first passes the loop with lastKey still 0 and is caught
    // here. The division is whole: the bound is 15 at 30 fps and 3 at 7 fps.
    EXPECT_GE(lastKey, static_cast<std::size_t>(row.fps) / 2) << "no key frame after the first second";
}

// The last argument names each case after its row, as in ".../portrait7fps"; this is the slash
// that SetUp replaces.
INSTANTIATE_TEST_SUITE_P(Clips, VideoWriterClipTest,
                         ::testing::Values(ClipRow{"landscape30fps", 320, 240, 30, 45},
                                           ClipRow{"portrait7fps", 96, 160, 7, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoWriterTest, ColoursSurviveTheRoundTrip) {
    const auto file = dir_ / "colours.mp4";
    auto writer = VideoWriter::createHevcMp4(file, settings(128, 128, 10));
    ASSERT_TRUE(writer);
    const CanvasColor colour{0.08, 0.88, 0.78, 1};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(appendSolid(*writer, i, colour));
    writer->finish();
    ASSERT_EQ(writer->status(), VideoWriterStatus::completed);
    auto frame = decodeFrame(file, 1, dir_);
    ASSERT_TRUE(frame);
    // Leaves a margin of 16 pixels on each side (16 + 96 + 16 = 128), which keeps coding effects
    // at the edges out of the mean.
    const auto mean = meanColour(*frame, 16, 16, 96, 96);
    // Six steps of 255 allow for lossy coding and colour conversion. Red is due at 20.4 and blue
    // at 198.9, so swapped channels would fail clearly.
    EXPECT_NEAR(mean[0], colour.red * 255, 6);
    EXPECT_NEAR(mean[1], colour.green * 255, 6);
    EXPECT_NEAR(mean[2], colour.blue * 255, 6);
}

TEST_F(VideoWriterTest, SkippedIndicesLeaveGapsAndIndicesMustGrow) {
    const auto file = dir_ / "gaps.mp4";
    auto writer = VideoWriter::createHevcMp4(file, settings(64, 64, 10));
    ASSERT_TRUE(writer);
    for (std::int64_t index : {0, 1, 3, 4}) ASSERT_TRUE(appendSolid(*writer, index, {1, 0, 0, 1}));
    // A refused append must not spoil the clip: the writer still has to complete with just the
    // four accepted frames.
    EXPECT_FALSE(appendSolid(*writer, 4, {1, 0, 0, 1})) << "repeated index";
    EXPECT_FALSE(appendSolid(*writer, 2, {1, 0, 0, 1})) << "index going back";
    writer->finish();
    ASSERT_EQ(writer->status(), VideoWriterStatus::completed);
    EXPECT_FALSE(writer->isReadyForMoreMediaData());
    // Index 5 is above the last accepted 4, so the order of indices cannot be the ground for this
    // refusal.
    EXPECT_FALSE(writer->append(writer->pixelBufferPool()->takeBuffer(), 5)) << "after finishing";

    const auto frames = probeFrames(file);
    ASSERT_EQ(frames.size(), 4u);
    // A frame's time is its index over the rate, so the third frame, with index 3, is due at 0.3 s
    // and not at 0.2 s.
    const double expected[] = {0.0, 0.1, 0.3, 0.4};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(frames[i].seconds, expected[i], 1e-3);
}

TEST_F(VideoWriterTest, PoolBuffersFitTheFrameAndOnlyOwnBuffersAreAccepted) {
    auto writer = VideoWriter::createHevcMp4(dir_ / "pool.mp4", settings(100, 50, 10));
    auto other = VideoWriter::createHevcMp4(dir_ / "other.mp4", settings(100, 50, 10));
    ASSERT_TRUE(writer && other);
    ASSERT_NE(writer->pixelBufferPool(), nullptr);
    auto buffer = writer->pixelBufferPool()->takeBuffer();
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->width(), 100);
    EXPECT_EQ(buffer->height(), 50);
    // Four bytes a pixel need 100 * 4 = 400 a row. Rows may be padded beyond that, so sizes are
    // worked out from bytesPerRow().
    EXPECT_GE(buffer->bytesPerRow(), 400);
    EXPECT_EQ(buffer->bytesPerRow() % 4, 0);
    ASSERT_NE(buffer->baseAddress(), nullptr);
    // Writes each byte the buffer claims to have, so that an allocation that is too short can show
    // up.
    std::memset(buffer->baseAddress(), 0x7F, static_cast<std::size_t>(buffer->bytesPerRow()) * 50);
    // Both writers have equal settings, so the buffer's size cannot be what makes it unfit.
    EXPECT_FALSE(other->append(std::move(buffer), 0)) << "a buffer from another writer's pool";
    writer->finish();
    other->finish();
}

// The clip is written beside its file and renamed over it by finish():
// a writer given up part way leaves the old file and nothing else.
TEST_F(VideoWriterTest, AnUnfinishedWriterLeavesTheOldFile) {
    const auto file = dir_ / "partial.mp4";
    // The temporary stream closes at the end of this statement, so the old text is in the file
    // before the writer is created.
    std::ofstream(file) << "an older clip";
    {
        // The block destroys the writer without finish() before the file is read back.
        auto writer = VideoWriter::createHevcMp4(file, settings(64, 64, 10));
        ASSERT_TRUE(writer);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(appendSolid(*writer, i, {0, 1, 0, 1}));
    }
    std::ifstream in(file);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "an older clip");
    // The one entry is partial.mp4 itself; a leftover temporary would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "no temporary is left";
}

TEST_F(VideoWriterTest, CreationFailsForUnusableLocationsAndSettings) {
    std::ofstream(dir_ / "plain-file") << "x";
    fs::create_directories(dir_ / "a-directory");
    struct Row {
        const char* name;
        fs::path file;
        VideoWriterSettings settings;
    };
    // Each row has one thing wrong; 64 by 64 at 10 fps works in the tests above.
    const std::vector<Row> rows = {
        {"parentIsAFile", dir_ / "plain-file" / "clip.mp4", settings(64, 64, 10)},
        {"missingParent", dir_ / "no-such-dir" / "clip.mp4", settings(64, 64, 10)},
        {"pathIsADirectory", dir_ / "a-directory", settings(64, 64, 10)},
        {"emptyPath", fs::path(), settings(64, 64, 10)},
        {"oddWidth", dir_ / "odd.mp4", settings(63, 64, 10)},
        {"zeroFps", dir_ / "zero.mp4", settings(64, 64, 0)},
        {"negativeHeight", dir_ / "negative.mp4", settings(64, -64, 10)},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(VideoWriter::createHevcMp4(row.file, row.settings), nullptr) << row.name;
    }
    EXPECT_FALSE(fs::exists(dir_ / "odd.mp4")) << "refused settings leave no file";
}

TEST_F(VideoWriterTest, EncoderChoiceFollowsTheSetting) {
    auto automatic = settings(64, 64, 10);
    automatic.encoder = "auto";
    auto writer = VideoWriter::createHevcMp4(dir_ / "auto.mp4", automatic);
    ASSERT_TRUE(writer) << "some HEVC encoder always opens";
    const std::string chosen = writer->encoderName();
    EXPECT_TRUE(chosen == "libx265" || chosen == "hevc_vaapi" || chosen == "hevc_nvenc" || chosen == "hevc_qsv")
        << chosen;
    writer->finish();

    // The automatic choice has been checked by now; only the forced part depends on there being no
    // render node.
    if (fs::exists("/dev/dri/renderD128")) GTEST_SKIP() << "this machine has a GPU render node; VAAPI may open";
    auto forced = settings(64, 64, 10);
    forced.encoder = "vaapi";
    EXPECT_EQ(VideoWriter::createHevcMp4(dir_ / "vaapi.mp4", forced), nullptr)
        << "a forced hardware encoder that cannot open does not fall back";
}
