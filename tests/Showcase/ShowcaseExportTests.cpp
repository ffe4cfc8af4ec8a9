// The showcase render as a job: it reports every frame in order, ends in the
// state it says, and leaves no file but the finished one; a cancelled or
// abandoned render leaves whatever stood at the target as it was.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "../Plan/PlanTestSupport.h"
#include "Trailwick3D/Showcase/ShowcaseExport.h"
#include "tests/Stores/Support/TempFolder.h"
#include "tests/Video/MediaProbe.h"

namespace {

namespace fs = std::filesystem;
using trailwick::showcase::ShowcaseExport;
using trailwick::showcase::ShowcaseRequest;
using State = ShowcaseExport::State;

// A small clip of the default plan's van without the optional models: quick to draw.
ShowcaseRequest smallClip(const fs::path& output, int frames) {
    ShowcaseRequest request;
    request.output = output;
    request.width = 128;
    request.height = 72;
    request.frameCount = frames;
    request.plan = plan_test::defaultPlan();
    request.caption = {{"Added 504 kg"}};
    request.resources = trailwick::SceneResources{"/nonexistent", {}};
    request.encoder = "libx265";
    return request;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace

TEST(ShowcaseExport, ReportsEachFrameInOrderAndWritesTheClip) {
    orvane::testing::TempFolder dir;
    const fs::path clip = dir.path() / "clip.mp4";
    std::mutex mutex;
    std::vector<int> seen;
    ShowcaseExport job(smallClip(clip, 6), [&](const ShowcaseExport::Progress& p) {
        std::lock_guard lock(mutex);
        seen.push_back(p.framesDone);
        EXPECT_EQ(p.frameCount, 6);
    });
    ASSERT_EQ(job.wait(), State::completed) << job.error();
    EXPECT_EQ(job.state(), State::completed);
    EXPECT_EQ(job.progress(), (ShowcaseExport::Progress{6, 6}));
    EXPECT_EQ(job.encoderName(), "libx265");
    // One call a frame, then one at the end.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 6}));
    const auto facts = orvane::testing::probeVideo(clip);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->codecName, "hevc");
    EXPECT_EQ(facts->width, 128);
    EXPECT_EQ(facts->height, 72);
    EXPECT_EQ(facts->frameCount, 6);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"clip.mp4"}) << "no temporary left beside it";
}

// The job is stopped while its first frame's report is under way, so it has
// certainly started writing and certainly not finished: the report holds
// the worker until the stop has been asked.
TEST(ShowcaseExport, AStoppedRenderLeavesTheOldFileAsItWas) {
    struct Row {
        const char* name;
        bool destroy;  // the job goes (its window closes) rather than being cancelled
    };
    for (const Row row : {Row{"cancelled", false}, Row{"destroyed while running", true}}) {
        SCOPED_TRACE(row.name);
        orvane::testing::TempFolder dir;
        const fs::path clip = dir.path() / "clip.mp4";
        std::ofstream(clip) << "the clip from before";
        std::latch firstFrame(1);
        std::atomic<ShowcaseExport*> running = nullptr;
        bool once = true;  // the worker's alone
        auto job = std::make_unique<ShowcaseExport>(smallClip(clip, 300), [&](const ShowcaseExport::Progress&) {
            if (!std::exchange(once, false)) return;
            firstFrame.count_down();
            ShowcaseExport* self = nullptr;
            while (!(self = running.load()) || !self->cancelRequested()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        running = job.get();
        firstFrame.wait();
        if (row.destroy) {
            job.reset();  // asks the stop and waits for the thread
        } else {
            job->cancel();
            EXPECT_EQ(job->wait(), State::cancelled);
            EXPECT_EQ(job->progress().framesDone, 1);
            EXPECT_EQ(job->error(), "");
        }
        EXPECT_EQ(slurp(clip), "the clip from before");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"clip.mp4"}) << "no temporary left beside it";
        job.reset();
    }
}

TEST(ShowcaseExport, SaysWhyItCannotWrite) {
    orvane::testing::TempFolder dir;
    struct Row {
        const char* name;
        fs::path output;
        const char* says;
    };
    fs::create_directory(dir.path() / "folder.mp4");
    const Row rows[] = {
        {"a folder", dir.path() / "folder.mp4", "it is a directory"},
        {"a folder that is not there", dir.path() / "missing" / "clip.mp4", "does not exist"},
    };
    for (const Row& row : rows) {
        ShowcaseExport job(smallClip(row.output, 3));
        EXPECT_EQ(job.wait(), State::failed) << row.name;
        EXPECT_NE(job.error().find(row.says), std::string::npos) << row.name << ": " << job.error();
        EXPECT_EQ(job.progress().framesDone, 0) << row.name;
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder.mp4"));
}
