// The plan panel's Showcase video: offered when the window keeps showcase
// renders, it renders the session's plan with the session's figures into
// the Videos folder, and a render outlives the panel it was started from.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PlanTestSupport.h"
#include "Platform/UI/UITestHost.h"
#include "Trailwick3D/PlanWindow/PlanSessionStart.h"
#include "Trailwick3D/Showcase/ShowcaseCaption.h"
#include "Trailwick3D/Showcase/ShowcaseExportController.h"
#include "Trailwick3D/TrailwickRootView.h"
#include "tests/Showcase/StandInShowcaseJob.h"
#include "tests/Stores/Support/TempFolder.h"

namespace {

namespace ui = orvane::platform::ui;
using trailwick::TrailwickRootView;
using trailwick::showcase::ShowcaseExportController;
using State = trailwick::showcase::ShowcaseJob::State;

// HOME in a folder of the test's own, with a Videos folder.
class ScopedHome {
 public:
    // Remembers the HOME it finds, if there is one, before pointing the variable at the temporary
    // folder. The Videos folder is made first, so it exists by the time any code looks HOME up.
    ScopedHome() {
        if (const char* home = std::getenv("HOME")) before_ = home;
        std::filesystem::create_directory(folder_.path() / "Videos");
        ::setenv("HOME", folder_.path().c_str(), 1);
    }
    ~ScopedHome() {
        if (before_) ::setenv("HOME", before_->c_str(), 1);
    }
    std::filesystem::path videos() const { return folder_.path() / "Videos"; }

 private:
    orvane::testing::TempFolder folder_;
    // Empty when HOME was not set, which the destructor tells apart from a HOME that was set to an
    // empty string.
    std::optional<std::string> before_;
};

class PlanPanelShowcase : public ::testing::Test {
 protected:
    // By the time this body runs the host has already been built and has evaluated a null view, so
    // the last step invalidates it to have the real view shown.
    PlanPanelShowcase() {
        std::vector<std::string> problems;
        session = trailwick::plan::startPlanSession(plan_test::sourceResources(), store, problems);
        view = std::make_unique<TrailwickRootView>(store, nullptr, session.get());
        controller = std::make_unique<ShowcaseExportController>(orvane::testing::startStandIns(job), host.queue());
        view->showcaseExport = controller.get();
        host.host().invalidate();
    }

    ScopedHome home;
    trailwick::TrailwickStore store;
    std::unique_ptr<trailwick::plan::PlanSession> session;
    std::unique_ptr<TrailwickRootView> view;  // null while the host first evaluates
    std::unique_ptr<ShowcaseExportController> controller;
    orvane::testing::StandInJob* job = nullptr;
    // Declared last because its builder reads `view`, which must already be initialised, if only
    // to null.
    ui::UITestHost host{{TrailwickRootView::kMinimumWidth, 900},
                        [this](ui::BuildContext& ctx) { return view ? view->body(ctx) : ui::empty(); }};
};

}  // namespace

TEST_F(PlanPanelShowcase, ExportsTheSessionsPlanAndTheRenderOutlivesThePanel) {
    ASSERT_TRUE(host.press("Plan mode (P)"));
    EXPECT_TRUE(host.hasText("SHOWCASE VIDEO"));
    ASSERT_TRUE(host.press("Export video"));
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->request().plan, session->plan());
    EXPECT_EQ(job->request().caption, trailwick::showcase::captionItems(session->figures()));
    EXPECT_EQ(job->request().output.parent_path(), home.videos());
    EXPECT_EQ(job->request().output.extension(), ".mp4");

    ASSERT_TRUE(host.press("Close plan mode (P)"));
    EXPECT_FALSE(host.hasText("SHOWCASE VIDEO"));
    // Read after the panel has gone from the tree, so a cancel tied to the panel's closing would
    // show here.
    EXPECT_FALSE(job->cancelRequested()) << "closing the panel keeps the render";
    job->frames(300);
    job->end(State::completed);
    // The controller works through the host's queue, so the host gets a turn, with no time added,
    // before the panel is opened again to show the result.
    host.advance(0);
    ASSERT_TRUE(host.press("Plan mode (P)"));
    EXPECT_TRUE(host.hasText("Saved " + job->request().output.string()));
}

TEST_F(PlanPanelShowcase, NotOfferedWithoutTheWindowsRenders) {
    view->showcaseExport = nullptr;
    host.host().invalidate();
    ASSERT_TRUE(host.press("Plan mode (P)"));
    // Shows that the panel did open, so the missing showcase section below cannot be put down to a
    // closed panel.
    EXPECT_TRUE(host.hasText("WIRING"));
    EXPECT_FALSE(host.hasText("SHOWCASE VIDEO"));
}
