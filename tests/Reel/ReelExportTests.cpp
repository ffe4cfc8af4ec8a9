/*
 * Runs real exports through OrvaneViralClipExporter and judges them by their receipts, the files
 * on disk and what a probe and a decoder read back. An export hands out a task at once; its
 * outcome is read either by blocking in get() or through a callback that runs when a MainQueue is
 * pumped. The fixture points TMPDIR at the test's own folder before any export starts. The cancel
 * and quit tests stop an export at a known frame by blocking inside its progress callback: one
 * promise reports the frame, a second lets the export go on.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <future>
#include <iterator>
#include <regex>
#include <sstream>

#include "OrvaneNextKit/Media/Reel/OrvaneViralClipExporter.h"
#include "OrvaneNextKit/Media/Reel/ReelFrameDrawing.h"
#include "tests/Reel/ScopedTemporaryDirectory.h"
#include "tests/Video/MediaProbe.h"

using namespace orvane;
using namespace orvane::testing;
namespace fs = std::filesystem;

namespace {

constexpr std::array<double, 3> kMint{0.08, 0.88, 0.78};

// Each test gets its own folder, also used as the temporary directory so
// exports without a location land there.
class ReelExportTest : public ::testing::Test {
 protected:
    void SetUp() override {
        // Parameterised test names hold a '/', which must not become a subfolder.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        tmp_.emplace("reel_export_tests_" + name);
        dir_ = tmp_->path();
    }
    // Puts TMPDIR back and deletes the folder with what the test wrote. Tasks are locals of the
    // test bodies, so they are gone by now.
    void TearDown() override { tmp_.reset(); }

    // Three frames at 30 fps keep an export short. Both sides must stay even, since an odd width
    // is refused at creation.
    static ViralClipExportTask smallExport(std::optional<fs::path> out, std::int64_t frames = 3,
                                           ViralClipExportOptions options = {}) {
        return OrvaneViralClipExporter::exportVerticalReel("Trailwick", "", kMint, std::nullopt, 64, 128, 30, frames,
                                                           std::move(out), std::move(options));
    }

    // Turns the outcome into text that can be compared. A successful export returns the fallback,
    // so a missing error shows up as a readable mismatch; an exception of another type is not
    // caught and fails the test.
    static std::string errorText(const ViralClipExportTask& task) {
        try {
            task.get();
        } catch (const OrvaneViralClipError& error) {
            return error.what();
        }
        return "no OrvaneViralClipError";
    }

    std::optional<orvane::testing::ScopedTemporaryDirectory> tmp_;
    fs::path dir_;
};

}  // namespace

TEST_F(ReelExportTest, TheSheetsClipIsAPlayableHevcFileThatLooksLikeItsFrames) {
    // 90 frames at 60 fps make the 1.5 seconds expected below. With no location given, the file
    // must land in dir_.
    auto task = OrvaneViralClipExporter::exportVerticalReel("Trailwick 3D", "Van build", kMint, std::nullopt, 1080,
                                                            1920, 60, 90, std::nullopt);
    const ViralClipExportReceipt receipt = task.get();
    EXPECT_EQ(receipt.width, 1080);
    EXPECT_EQ(receipt.height, 1920);
    EXPECT_EQ(receipt.fps, 60);
    EXPECT_EQ(receipt.frameCount, 90);
    EXPECT_DOUBLE_EQ(receipt.durationSeconds(), 1.5);
    EXPECT_EQ(receipt.codecName, "HEVC");
    EXPECT_GT(receipt.encodeSeconds, 0);
    ASSERT_TRUE(fs::exists(receipt.fileURL));
    EXPECT_EQ(receipt.fileURL.parent_path(), dir_);
    EXPECT_EQ(receipt.fileSizeBytes, static_cast<std::int64_t>(fs::file_size(receipt.fileURL)));

    auto facts = probeVideo(receipt.fileURL);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->codecName, "hevc");
    EXPECT_EQ(facts->codecTag, "hvc1");
    EXPECT_EQ(facts->width, 1080);
    EXPECT_EQ(facts->height, 1920);
    EXPECT_EQ(facts->frameRate, "60/1");
    EXPECT_EQ(facts->frameCount, 90);
    EXPECT_TRUE(decodesCleanly(receipt.fileURL));

    // Frame 0 decoded by ffmpeg against the same frame drawn here.
    auto decoded = decodeFrame(receipt.fileURL, 0, dir_);
    ASSERT_TRUE(decoded);
    platform::CanvasImage drawn(1080, 1920);
    auto canvas = platform::Canvas::onImage(drawn);
    drawReelFrame(*canvas, {kMint, nullptr, 1080, 1920, 90}, 0);
    canvas->flush();
    struct Region {
        const char* name;
        int x, y, width, height;  // from the top-left
    };
    const Region regions[] = {
        {"topBackdrop", 100, 60, 200, 120}, {"glowRing", 380, 840, 40, 40},     {"glowRight", 700, 700, 120, 120},
        {"band", 600, 1700, 300, 100},      {"pillInside", 130, 1712, 220, 36}, {"progressBar", 76, 1791, 36, 8},
    };
    // Compares means over patches, not single pixels, because lossy encoding shifts individual
    // pixels even when the picture is right.
    for (const auto& r : regions) {
        const auto want = meanColour(drawn, r.x, r.y, r.width, r.height);
        const auto got = meanColour(*decoded, r.x, r.y, r.width, r.height);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 10) << r.name << " channel " << c;
    }
}

TEST_F(ReelExportTest, ExportsWithoutALocationGetFreshNamesInTheTemporaryDirectory) {
    const auto first = smallExport(std::nullopt).get();
    // The first get() has already returned, so the first file exists while the second name is
    // chosen.
    const auto second = smallExport(std::nullopt).get();
    EXPECT_NE(first.fileURL, second.fileURL);
    const std::regex name("Orvane_Reel_[0-9A-F]{8}\\.mp4");
    for (const auto& receipt : {first, second}) {
        EXPECT_TRUE(std::regex_match(receipt.fileURL.filename().string(), name)) << receipt.fileURL;
        EXPECT_EQ(receipt.fileURL.parent_path(), dir_);
        EXPECT_TRUE(fs::exists(receipt.fileURL));
    }
}

TEST_F(ReelExportTest, AnExistingFileAtTheLocationIsReplaced) {
    const fs::path out = dir_ / "reel.mp4";
    // The stream is a temporary that closes at the end of this statement, so all 100000 bytes are
    // on disk before the export starts. They outweigh a three-frame clip, so the size check below
    // would notice an old tail left behind.
    std::ofstream(out) << std::string(100000, 'x');
    const auto receipt = smallExport(out).get();
    EXPECT_EQ(receipt.fileURL, out);
    EXPECT_EQ(receipt.fileSizeBytes, static_cast<std::int64_t>(fs::file_size(out)));
    EXPECT_LT(receipt.fileSizeBytes, 100000);
    auto facts = probeVideo(out);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->frameCount, 3);
}

TEST_F(ReelExportTest, RequestsTheWriterCannotTakeFailAtCreation) {
    // A regular file used as a folder further down: nothing can be created beneath it, whatever
    // rights the test runs with.
    std::ofstream(dir_ / "plain-file") << "x";
    const std::string text = "Could not initialize hardware video writer.";
    // The calls below each spoil one value of an otherwise good request (64 by 128, 30 fps, 3
    // frames), so a missing error points at that value.
    auto withSize = [](std::int64_t w, std::int64_t h, std::int64_t fps, std::int64_t frames, fs::path out) {
        return OrvaneViralClipExporter::exportVerticalReel("", "", kMint, std::nullopt, w, h, fps, frames, out);
    };
    EXPECT_EQ(errorText(smallExport(dir_ / "plain-file" / "reel.mp4")), text) << "unwritable location";
    EXPECT_EQ(errorText(withSize(64, 128, 0, 3, dir_ / "a.mp4")), text) << "fps 0";
    EXPECT_EQ(errorText(withSize(64, 128, 1LL << 31, 3, dir_ / "b.mp4")), text) << "fps beyond 2^31 - 1";
    EXPECT_EQ(errorText(withSize(64, 128, 30, -1, dir_ / "c.mp4")), text) << "negative frame count";
    EXPECT_EQ(errorText(withSize(65, 128, 30, 3, dir_ / "d.mp4")), text) << "odd width";
    EXPECT_EQ(errorText(withSize(0, 128, 30, 3, dir_ / "e.mp4")), text) << "no width";
}

TEST_F(ReelExportTest, NoFramesStillGivesAReceipt) {
    // Zero is the smallest frame count accepted, as -1 is refused at creation. The duration is
    // then 0 / 30 = 0.
    const auto receipt = smallExport(dir_ / "empty.mp4", 0).get();
    EXPECT_EQ(receipt.frameCount, 0);
    EXPECT_DOUBLE_EQ(receipt.durationSeconds(), 0.0);
    EXPECT_TRUE(fs::exists(receipt.fileURL));
}

// The clip goes to a temporary file beside the target, renamed over it only
// when complete: a cancelled export leaves the file that was there.
TEST_F(ReelExportTest, CancellingLeavesNoReceiptAndTheOldFile) {
    std::promise<void> reachedThirdFrame;
    std::promise<void> cancelled;
    auto cancelledSeen = cancelled.get_future().share();
    ViralClipExportOptions options;
    options.progress = [&](std::int64_t done, std::int64_t) {
        // Holds the export with 3 of 60 frames done, so the cancel cannot come after its end. The
        // test must fulfil the second promise, or the export stays here for good.
        if (done == 3) {
            reachedThirdFrame.set_value();
            cancelledSeen.wait();
        }
    };
    const fs::path out = dir_ / "cancelled.mp4";
    { std::ofstream(out) << "an older clip"; }
    auto task = smallExport(out, 60, std::move(options));
    // The order matters: wait for the frame, cancel, then release. Releasing first would let the
    // export race the cancel and perhaps finish.
    reachedThirdFrame.get_future().wait();
    task.cancel();
    cancelled.set_value();

    platform::MainQueue queue;
    std::optional<ViralClipExportResult> result;
    task.onCompletion([&](const ViralClipExportResult& r) { result = r; }, queue);
    // The callback runs inside runUntil on this thread, so result needs no lock.
    ASSERT_TRUE(queue.runUntil([&] { return result.has_value(); }, std::chrono::minutes(2)));
    EXPECT_FALSE(result->receipt);
    EXPECT_THROW(result->value(), ViralClipExportCancelled);
    EXPECT_THROW(task.get(), ViralClipExportCancelled);
    std::stringstream kept;
    kept << std::ifstream(out).rdbuf();
    EXPECT_EQ(kept.str(), "an older clip");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "no temporary is left";
}

// Quitting mid-export: the window's queue and the export's task go in either
// order while the encoder is busy, and nothing reaches a queue that is gone.
TEST_F(ReelExportTest, QuittingMidExportInEitherOrderIsSafe) {
    for (const bool queueGoesFirst : {true, false}) {
        SCOPED_TRACE(queueGoesFirst ? "the queue goes first" : "the task goes first");
        std::promise<void> reachedSecondFrame;
        std::promise<void> quit;
        auto quitSeen = quit.get_future().share();
        ViralClipExportOptions options;
        options.progress = [&](std::int64_t done, std::int64_t) {
            if (done == 2) {
                reachedSecondFrame.set_value();
                quitSeen.wait();
            }
        };
        int calls = 0;
        // Held in an optional, like the queue below, so that each can be destroyed at a chosen
        // moment. The promises are declared earlier because the progress callback refers to them
        // until the worker is joined.
        std::optional<ViralClipExportTask> task = smallExport(dir_ / "quit.mp4", 4, std::move(options));
        auto queue = std::make_optional<platform::MainQueue>();
        task->onCompletion([&calls](const ViralClipExportResult&) { ++calls; }, *queue);
        reachedSecondFrame.get_future().wait();
        if (queueGoesFirst) {
            queue.reset();
            // Released only once the queue is gone, so the export is sure to end with nowhere to
            // post its outcome.
            quit.set_value();
            EXPECT_EQ(task->get().frameCount, 4) << "the export itself still ends";
            task.reset();  // joins the worker, whose post found no queue
            EXPECT_EQ(calls, 0);
        } else {
            // Must come before the reset, which joins the worker: a worker still waiting on
            // quitSeen would never end.
            quit.set_value();
            task.reset();  // cancels and joins
            // After the join the outcome is already posted, so a single drain is enough to deliver
            // it.
            queue->drain();
            queue.reset();
            EXPECT_EQ(calls, 1) << "the cancelled export still reported, once";
        }
    }
}

TEST_F(ReelExportTest, TheOutcomeArrivesOnlyWhenTheMainQueueRuns) {
    auto task = smallExport(dir_ / "queued.mp4");
    platform::MainQueue queue;
    int calls = 0;
    std::optional<ViralClipExportReceipt> receipt;
    task.onCompletion(
        [&](const ViralClipExportResult& r) {
            ++calls;
            receipt = r.value();
        },
        queue);
    const auto direct = task.get();  // the export has ended; its outcome waits on the queue
    EXPECT_TRUE(task.isFinished());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(queue.runUntil([&] { return calls > 0; }, std::chrono::seconds(30)));
    // runUntil stops at the first call; draining once more would bring out a second delivery.
    queue.drain();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(receipt, direct);

    // Asking after the end posts at once.
    task.onCompletion([&](const ViralClipExportResult&) { ++calls; }, queue);
    queue.drain();
    EXPECT_EQ(calls, 2);
}
