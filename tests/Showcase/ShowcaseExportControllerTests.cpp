// The window's side of a showcase render, over a stand-in job the test moves
// by hand: the choices reach the request, reports reach the views only
// through the main queue, one render at a time, and the rows show the
// render's progress and its end as a person would read them.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "Platform/UI/UITestHost.h"
#include "Trailwick3D/Showcase/ShowcaseExportController.h"
#include "Trailwick3D/Showcase/ShowcaseExportSection.h"
#include "tests/Showcase/StandInShowcaseJob.h"
#include "tests/Stores/Support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace trailwick::showcase;
using State = ShowcaseJob::State;
using orvane::testing::StandInJob;

trailwick::plan::PlanFigures someFigures() {
    trailwick::plan::PlanFigures f;
    f.addedKg = 321;
    return f;
}

class ShowcaseController : public ::testing::Test {
 protected:
    // The members are made before this body runs, so the host has already evaluated its views once
    // with no controller and shown nothing. Invalidating makes it evaluate them again, now with
    // the section.
    ShowcaseController() {
        controller = std::make_unique<ShowcaseExportController>(orvane::testing::startStandIns(job_), host.queue());
        host.host().invalidate();
    }

    // Made in the constructor, once the host is: it posts to the host's
    // queue. Null (declared first) while the host evaluates its views as it
    // is made.
    std::unique_ptr<ShowcaseExportController> controller;
    orvane::platform::ui::UITestHost host{{300, 400}, [this](orvane::platform::ui::BuildContext&) {
                                              if (!controller) return orvane::platform::ui::empty();
                                              // The callback uses dir and job_, which are declared
                                              // below the host and so are made after it. That
                                              // works because it runs on a press, never while the
                                              // host is being made.
                                              return showcaseExportSection(*controller, [this] {
                                                  std::string why;
                                                  exported = controller->start({}, someFigures(), clip(), why);
                                              });
                                          }};
    fs::path clip() const { return dir.path() / "van.mp4"; }

    orvane::testing::TempFolder dir;
    // Not owned, and replaced at each start. It stays null until a start gets as far as making a
    // job, which is how the refusal test knows that none was made.
    StandInJob* job_ = nullptr;  // the controller's
    bool exported = false;
};

}  // namespace

TEST_F(ShowcaseController, TheChoicesMakeTheRequest) {
    ASSERT_TRUE(host.press("Landscape draft 640x360"));
    ASSERT_TRUE(host.press("20 s"));
    ASSERT_TRUE(host.press("Export video"));
    ASSERT_TRUE(exported);
    ASSERT_NE(job_, nullptr);
    const ShowcaseRequest& request = job_->request();
    EXPECT_EQ(request.output, clip());
    EXPECT_EQ(request.width, 640);
    EXPECT_EQ(request.height, 360);
    // 20 s at 30 frames a second; the untouched choice gives the 300 frames seen in the next test.
    EXPECT_EQ(request.frameCount, 600);
    ASSERT_FALSE(request.caption.empty());
    EXPECT_EQ(request.caption.front().text, "Added 321 kg");
}

TEST_F(ShowcaseController, ProgressReachesTheRowsThroughTheMainQueue) {
    ASSERT_TRUE(host.press("Export video"));
    ASSERT_NE(job_, nullptr);
    EXPECT_TRUE(host.hasText("Rendering frame 0 of 300"));
    EXPECT_FALSE(host.hasText("Export video")) << "one render at a time";
    EXPECT_FALSE(host.findText("Landscape").enabled()) << "the choices wait for the render";

    job_->frames(120);  // as if from the render's thread
    EXPECT_EQ(controller->progress().framesDone, 0) << "nothing changes before the main queue runs";
    host.advance(0);
    EXPECT_TRUE(host.hasText("Rendering frame 120 of 300"));
    // 120 of 300 frames is 0.4, which the bar's label gives as 40 %.
    EXPECT_DOUBLE_EQ(controller->fractionDone(), 0.4);
    EXPECT_TRUE(host.findAccessibilityLabel("Rendered 40 %"));

    std::string why;
    // Called directly because the button is gone during a render. The refusal comes before a new
    // job is made, so job_ still points at the running one.
    EXPECT_FALSE(controller->start({}, someFigures(), clip(), why));
    EXPECT_EQ(why, "a video is already rendering");
    EXPECT_TRUE(host.hasText("Rendering frame 120 of 300")) << "the render's progress still shows";

    job_->frames(300);
    job_->end(State::completed);
    host.advance(0);
    EXPECT_TRUE(host.hasText("Saved " + clip().string()));
    EXPECT_TRUE(host.hasText("Export video"));
    EXPECT_TRUE(host.findText("Landscape").enabled());
    EXPECT_FALSE(host.findAccessibilityLabel("Rendered 100 %")) << "no bar once it has ended";
}

TEST_F(ShowcaseController, EachEndIsSaid) {
    struct Row {
        const char* name;
        bool cancel;
        State end;
        std::string error;
        std::string says;
    };
    const Row rows[] = {
        {"stopped", true, State::cancelled, "", "Stopped: nothing saved"},
        {"failed", false, State::failed, "the encoder stopped: disk full", "Not saved: the encoder stopped: disk full"},
        {"completed", false, State::completed, "", "Saved " + clip().string()},
    };
    // All rows share one controller, so each later press also proves that the previous end,
    // whatever it was, allows a new render.
    for (const Row& row : rows) {
        ASSERT_TRUE(host.press("Export video")) << row.name;
        if (row.cancel) {
            ASSERT_TRUE(host.press("Cancel")) << row.name;
            EXPECT_TRUE(job_->cancelRequested()) << row.name;
            EXPECT_TRUE(host.hasText("Stopping...")) << row.name;
        }
        job_->end(row.end, row.error);
        host.advance(0);
        EXPECT_TRUE(host.hasText(row.says)) << row.name;
        EXPECT_FALSE(controller->isRunning()) << row.name;
    }
}

TEST_F(ShowcaseController, RefusesATargetThatCannotTakeAFileAndStopsARenderWhenItGoes) {
    fs::create_directory(dir.path() / "folder.mp4");
    std::string why;
    EXPECT_FALSE(controller->start({}, someFigures(), dir.path() / "folder.mp4", why));
    EXPECT_NE(why.find("it is a directory"), std::string::npos) << why;
    EXPECT_EQ(job_, nullptr) << "no render started";
    EXPECT_TRUE(host.hasText("Not started: " + why)) << "said in the window";

    auto gone = std::make_unique<ShowcaseExportController>(orvane::testing::startStandIns(job_), host.queue());
    ASSERT_TRUE(gone->start({}, someFigures(), clip(), why)) << why;
    // Shares ownership of the flag, because the job writes it in its destructor and job_ dangles
    // once the controller is gone.
    const auto destroyedWhileRunning = job_->destroyedWhileRunning;
    job_->frames(5);  // a report queued for a controller about to go
    gone.reset();
    EXPECT_TRUE(*destroyedWhileRunning) << "the render goes with the controller";
    host.advance(0);  // the queued report finds nothing to update
}

TEST(ShowcaseControllerOutput, SuggestsAFileNamedByTheTimeInVideos) {
    orvane::testing::TempFolder home;
    const char* before = std::getenv("HOME");
    // Copied before HOME is changed, since setenv may invalidate the text getenv returned.
    const std::string saved = before ? before : "";
    ::setenv("HOME", home.path().c_str(), 1);
    // One time serves both calls, so the new Videos folder is the only thing that differs between
    // them.
    const auto now = std::chrono::system_clock::now();
    const fs::path inHome = ShowcaseExportController::suggestedOutput(now);
    fs::create_directory(home.path() / "Videos");
    const fs::path inVideos = ShowcaseExportController::suggestedOutput(now);
    if (before) ::setenv("HOME", saved.c_str(), 1);
    EXPECT_EQ(inHome.parent_path(), home.path());
    EXPECT_EQ(inVideos.parent_path(), home.path() / "Videos");
    EXPECT_EQ(inVideos.extension(), ".mp4");
    EXPECT_EQ(inVideos.filename().string().rfind("Trailwick showcase ", 0), 0u) << inVideos;
}
