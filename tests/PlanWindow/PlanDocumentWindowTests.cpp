// The document as the window runs it: what the last run kept comes back
// unless --plan named another, the title follows the plan, a screenshot
// keeps nothing, and an autosave that cannot be written is said.

#include <gtest/gtest.h>

#include <fstream>

#include "PlanTestSupport.h"
#include "Trailwick3D/Plan/PlanFile.h"
#include "Trailwick3D/PlanWindow/PlanDocumentWindow.h"

namespace {

using namespace trailwick::plan;
using namespace std::chrono_literals;
using plan_test::defaultPlan;
using plan_test::shippedCatalog;
using plan_test::sourceResources;
using plan_test::TemporaryFolder;

// Runs the window's document without a real window: start() picks the plan, frame() is called by
// hand with a made-up time, and finish() ends the run. The session belongs to the fixture and is
// shared by each window a test makes, so a plan started in one is still there when the next is
// built. Time is counted from t0, so the autosave's quiet period passes without sleeping.
class PlanDocumentWindowTest : public ::testing::Test {
 protected:
    TemporaryFolder folder;
    orvane::platform::MainQueue queue;
    PlanSession session{shippedCatalog(), std::nullopt, defaultPlan()};
    std::vector<std::string> titles;
    std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::time_point() + 100s;

    // The folder given is where the kept plan is looked for and written. The title callback is set
    // before start(), so the first title is recorded too.
    std::unique_ptr<PlanDocumentWindow> window(const std::filesystem::path& data) {
        auto w = std::make_unique<PlanDocumentWindow>(session, sourceResources(), queue, data);
        w->setTitle = [this](const std::string& t) { titles.push_back(t); };
        return w;
    }
    // The number of parts is what tells one plan from another: 3 for the kept plan, 5 for the
    // named one.
    BuildPlan smallPlan(std::size_t parts) const {
        BuildPlan p = defaultPlan();
        p.parts.resize(parts);
        return p;
    }
};

TEST_F(PlanDocumentWindowTest, TheKeptPlanComesBackUnlessAnotherIsNamed) {
    std::string error;
    // Written straight to the autosave's own file, this stands for what an earlier run kept.
    ASSERT_TRUE(PlanFile::save(PlanAutosave::planFile(folder.path()), smallPlan(3), shippedCatalog(), error)) << error;
    {
        // The scope destroys this window before the next is made on the same session and folder.
        auto w = window(folder.path());
        w->start(std::nullopt, std::nullopt, "", true);
        EXPECT_EQ(session.plan().parts.size(), 3u);
    }
    auto w = window(folder.path());
    w->start(smallPlan(5), folder.path() / "five.plan.json", "", true);
    EXPECT_EQ(session.plan().parts.size(), 5u);
    EXPECT_EQ(session.file(), folder.path() / "five.plan.json");
    w->frame(t0);
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), "five \u2014 Trailwick 3D");
    // The named plan is what the next start finds.
    w->finish();
    JsonProblem problem;
    // The file held the plan of three parts until finish(), so reading five back shows it was
    // replaced.
    EXPECT_EQ(PlanFile::load(PlanAutosave::planFile(folder.path()), shippedCatalog(), problem), smallPlan(5));
}

TEST_F(PlanDocumentWindowTest, TheTitleFollowsTheChangesAndTheFileKeysAreTheDocuments) {
    auto w = window(folder.path());
    w->start(std::nullopt, std::nullopt, "", true);
    w->frame(t0);
    // With nothing kept, nothing named and nothing changed, the title is the app's name alone; the
    // plan's name joins it after the first change, with a star for unsaved.
    EXPECT_EQ(titles, (std::vector<std::string>{"Trailwick 3D"}));
    ASSERT_TRUE(session.rotatePart(0, 1));
    w->frame(t0 + 16ms);
    EXPECT_EQ(titles.back(), "*Untitled plan \u2014 Trailwick 3D");
    w->frame(t0 + 32ms);
    EXPECT_EQ(titles.size(), 2u) << "set only when it changes";
    // The result tells whether the document took the key; false leaves it for others to handle.
    EXPECT_TRUE(w->key("n", true, false));
    EXPECT_FALSE(w->key("p", false, false)) << "plan mode's key is the panel's";
}

TEST_F(PlanDocumentWindowTest, AScreenshotKeepsNothing) {
    auto w = window(folder.path() / "data");
    w->start(smallPlan(2), std::nullopt, "", /*keep=*/false);
    ASSERT_TRUE(session.rotatePart(0, 1));
    w->frame(t0);
    w->frame(t0 + 60s);
    w->finish();
    // The folder did not exist before the run, so even creating it empty would fail here.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "data"));
}

TEST_F(PlanDocumentWindowTest, AnAutosaveThatCannotBeWrittenIsSaidOnce) {
    // A plain file stands where the data folder should be, so nothing can be written beneath it.
    std::ofstream(folder.path() / "not a folder") << "x";
    auto w = window(folder.path() / "not a folder");
    w->start(std::nullopt, std::nullopt, "", true);
    ASSERT_TRUE(session.rotatePart(0, 1));
    // The write takes several steps in this order: this frame sees the change, one a quiet period
    // later hands the write over, settleAutosave() waits for it, and only the following frame can
    // report the result.
    w->frame(t0);
    w->frame(t0 + PlanAutosave::kQuiet);  // hands the write over
    w->settleAutosave();
    w->frame(t0 + PlanAutosave::kQuiet + 1ms);  // hears how it went
    ASSERT_TRUE(w->document().notice());
    EXPECT_TRUE(w->document().notice()->problem);
    EXPECT_NE(w->document().notice()->text.find("could not be kept for the next start"), std::string::npos)
        << w->document().notice()->text;
    // Dismissed first, so that a notice found at the end could only come from the second attempt.
    w->document().dismissNotice();
    w->frame(t0 + 3 * PlanAutosave::kQuiet);  // tried again
    w->settleAutosave();
    w->frame(t0 + 4 * PlanAutosave::kQuiet);
    EXPECT_FALSE(w->document().notice()) << "the same reason is not said again";
}

}  // namespace
