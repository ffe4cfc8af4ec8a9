// The exporter's handling of writer trouble the real FFmpeg writer cannot be
// made to show on demand: a missing pool, a busy encoder, a pool that runs
// dry, undrawable buffers and a failed finish. A scripted writer stands in
// for the real one (which its own tests cover).

#include <gtest/gtest.h>

#include <set>

#include "OrvaneNextKit/Media/Reel/OrvaneViralClipExporter.h"

using namespace orvane;
using namespace orvane::platform;

namespace {

// Tells the writer which trouble to show. The defaults describe a writer that works, so a row sets
// only what it needs.
struct Script {
    bool refuseCreation = false;
    bool noPool = false;
    int busyPolls = 0;              // times isReadyForMoreMediaData says no first
    std::set<int> dryTakes;         // takeBuffer calls (0-based) that give nothing
    std::set<int> undrawableTakes;  // takeBuffer calls whose memory cannot be reached
    bool finishFails = false;
    std::string finishError;
};

// Filled by the writer and read by the test once the export has ended. It lives outside the writer
// because the exporter owns that. appended and drawn grow together, one entry per appended frame.
struct Log {
    std::vector<std::int64_t> appended;
    std::vector<bool> drawn;
    int polls = 0;
    bool finished = false;
};

// Plain memory that starts as zeros, so a single non-zero byte proves that something was drawn. An
// unreachable buffer hands out a null address but keeps its size.
class ScriptedBuffer final : public VideoFrameBuffer {
 public:
    ScriptedBuffer(int w, int h, bool reachable) : w_(w), h_(h), reachable_(reachable), memory_(w * h * 4, 0) {}
    std::uint8_t* baseAddress() override { return reachable_ ? memory_.data() : nullptr; }
    std::ptrdiff_t bytesPerRow() const override { return w_ * 4; }
    int width() const override { return w_; }
    int height() const override { return h_; }
    bool touched() const {
        for (auto b : memory_) {
            if (b != 0) return true;
        }
        return false;
    }

 private:
    int w_, h_;
    bool reachable_;
    std::vector<std::uint8_t> memory_;
};

// Writer and pool in one object, so both follow the same script and write to the same log.
class ScriptedWriter final : public VideoWriter, public VideoFrameBufferPool {
 public:
    ScriptedWriter(const Script& script, Log& log, const VideoWriterSettings& s)
        : script_(script), log_(log), settings_(s) {}

    // The pool is the writer itself, so the pointer is valid only as long as the writer and passes
    // no ownership.
    VideoFrameBufferPool* pixelBufferPool() override { return script_.noPool ? nullptr : this; }
    std::unique_ptr<VideoFrameBuffer> takeBuffer() override {
        // The count goes up even when nothing is handed out, so script indexes mean attempts, not
        // buffers. With dryTakes = {2} the third attempt fails and the fourth works again.
        const int take = takes_++;
        if (script_.dryTakes.count(take)) return nullptr;
        return std::make_unique<ScriptedBuffer>(settings_.width, settings_.height,
                                                !script_.undrawableTakes.count(take));
    }
    // The count runs over the whole export, not per frame. With busyPolls = 7, polls 1 to 7 say no
    // and the rest say yes, so the waiting falls before the first frame. A const method can count
    // here because the log is held by reference.
    bool isReadyForMoreMediaData() const override { return ++log_.polls > script_.busyPolls; }
    bool append(std::unique_ptr<VideoFrameBuffer> buffer, std::int64_t index) override {
        log_.appended.push_back(index);
        // The cast holds because takeBuffer makes only ScriptedBuffers. The check must happen now,
        // as the buffer is destroyed when this call returns.
        log_.drawn.push_back(static_cast<ScriptedBuffer&>(*buffer).touched());
        return true;
    }
    void finish() override { log_.finished = true; }
    VideoWriterStatus status() const override {
        return script_.finishFails ? VideoWriterStatus::failed : VideoWriterStatus::completed;
    }
    std::string errorDescription() const override { return script_.finishError; }
    std::string encoderName() const override { return "scripted"; }

 private:
    // The script is a copy, but the log is a reference and must outlive the writer.
    Script script_;
    Log& log_;
    VideoWriterSettings settings_;
    int takes_ = 0;
};

struct Row {
    const char* name;
    Script script;
    std::string error;  // empty: a receipt is expected
    std::vector<std::int64_t> appended;
    std::vector<bool> drawn;
};

class ReelScriptedWriterTest : public ::testing::TestWithParam<Row> {};

// Lets a table row name just the fields it changes, inside one expression.
template <typename Edit>
Script scripted(Edit edit) {
    Script script;
    edit(script);
    return script;
}

}  // namespace

TEST_P(ReelScriptedWriterTest, OutcomeAndAppendedFrames) {
    const Row& row = GetParam();
    Log log;
    VideoWriterSettings seen;
    ViralClipExportOptions options;
    // The lambda keeps references to locals. They are declared before the task and so are
    // destroyed after it.
    options.makeWriter = [&](const std::filesystem::path&, const VideoWriterSettings& s) {
        seen = s;
        return row.script.refuseCreation ? nullptr : std::make_unique<ScriptedWriter>(row.script, log, s);
    };
    auto task =
        OrvaneViralClipExporter::exportVerticalReel("", "", {0.08, 0.88, 0.78}, std::nullopt, 64, 128, 25, 5,
                                                    std::filesystem::path("/nonexistent/reel.mp4"), std::move(options));
    // get() waits for the export to end, so the log and the settings can be read below without a
    // lock.
    if (row.error.empty()) {
        const auto receipt = task.get();
        EXPECT_EQ(receipt.frameCount, 5) << "missing frames still count";
        EXPECT_EQ(receipt.fileSizeBytes, 0) << "no file to measure";
        EXPECT_TRUE(log.finished);
    } else {
        try {
            task.get();
            // Without this, an export that wrongly succeeds would pass unnoticed.
            ADD_FAILURE() << "expected " << row.error;
        } catch (const OrvaneViralClipError& error) {
            EXPECT_EQ(std::string(error.what()), row.error);
        }
    }
    // Checked for failures too: a refused writer or missing pool must append nothing, while a
    // failed finish comes after all five frames.
    EXPECT_EQ(log.appended, row.appended);
    EXPECT_EQ(log.drawn, row.drawn);
    if (!row.script.refuseCreation) {
        EXPECT_EQ(seen.width, 64);
        EXPECT_EQ(seen.height, 128);
        EXPECT_EQ(seen.framesPerSecond, 25);
        // Equal to the frame rate, so at most one second passes between key frames.
        EXPECT_EQ(seen.maxKeyFrameInterval, 25);
        EXPECT_EQ(seen.averageBitRate, 4'800'000);
    }
}

static const std::vector<std::int64_t> kAll = {0, 1, 2, 3, 4};
static const std::vector<bool> kAllDrawn(5, true);

// A dry pool and an undrawable buffer differ: the first skips index 2 and leaves a gap, the second
// still appends index 1, blank. Neither fails the export. The names become part of the test names,
// so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ReelScriptedWriterTest,
    ::testing::Values(
        Row{"writerRefused",
            scripted([](Script& s) { s.refuseCreation = true; }),
            "Could not initialize hardware video writer.",
            {},
            {}},
        Row{"noPool",
            scripted([](Script& s) { s.noPool = true; }),
            "Could not allocate hardware pixel buffer pool.",
            {},
            {}},
        Row{"busyEncoderIsWaitedFor", scripted([](Script& s) { s.busyPolls = 7; }), "", kAll, kAllDrawn},
        Row{"poolRunsDry", scripted([](Script& s) { s.dryTakes = {2}; }), "", {0, 1, 3, 4}, {true, true, true, true}},
        Row{"undrawableBufferIsAppendedBlank",
            scripted([](Script& s) { s.undrawableTakes = {1}; }),
            "",
            kAll,
            {true, false, true, true, true}},
        Row{"finishFails", scripted([](Script& s) {
                s.finishFails = true;
                s.finishError = "Writing to the file failed: No space left on device";
            }),
            "Video finalization failed: Writing to the file failed: No space left on device", kAll, kAllDrawn},
        Row{"finishFailsWithoutReason", scripted([](Script& s) { s.finishFails = true; }),
            "Video finalization failed: Unknown error", kAll, kAllDrawn}),
    [](const auto& info) { return std::string(info.param.name); });
