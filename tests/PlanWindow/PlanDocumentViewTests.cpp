// What the document shows in the window, pressed as a person would: the
// notice, the profile sheet of a new plan, the typed path when the desktop
// has no file dialog, and the question before closing.

#include <gtest/gtest.h>

#include "PlanTestSupport.h"
#include "Platform/UI/UITestHost.h"
#include "Trailwick3D/Plan/PlanFile.h"
#include "Trailwick3D/PlanWindow/PlanDocumentView.h"

namespace {

using namespace trailwick::plan;
using orvane::platform::TypedPathChooser;
using orvane::platform::ui::UITestHost;
using plan_test::defaultPlan;
using plan_test::shippedCatalog;
using plan_test::sourceResources;
using plan_test::TemporaryFolder;

// Drives the document and its view over one session, in a 960 by 680 test host with no real
// window. A shortcut or a press changes the document, its change callback marks the view stale,
// and the next update lays it out with or without a sheet. The order of the members matters: the
// document is built from the session and the path chooser, the view from the document, so each has
// to be declared after what it uses.
class PlanDocumentViewTest : public ::testing::Test {
 protected:
    PlanDocumentViewTest() {
        // The host is declared last, so it exists by the time this body runs. The callback refers
        // to it through the fixture and must not outlive it.
        document.onChange = [this] { ui.host().invalidate(); };
    }
    // Updates first, because the sheet comes from laying the view out: a shortcut just handled
    // shows no sheet before that.
    bool sheetShown() {
        ui.update();
        return ui.host().sheet() != nullptr;
    }
    /// Runs the answers the path field posted, as the window's loop does.
    void drain() {
        // The answer has to run before the update, or the view would be laid out from the document
        // as it was before the answer.
        queue.drain();
        ui.update();
    }
    TemporaryFolder folder;
    PlanSession session{shippedCatalog(), std::nullopt, defaultPlan()};
    orvane::platform::MainQueue queue;
    TypedPathChooser typed{queue};
    PlanDocument document{session, sourceResources(), typed};
    // The view gets the same chooser as the document, so a path the document asks for becomes a
    // question the view can show and answer.
    PlanDocumentView view{document, &typed};
    UITestHost ui{{960, 680}, [this](orvane::platform::ui::BuildContext& ctx) { return view.body(ctx); }};
};

TEST_F(PlanDocumentViewTest, ANoticeShowsUntilPressed) {
    EXPECT_FALSE(ui.findAccessibilityLabel("Dismiss notice"));
    document.say("The plan kept from the last session could not be read", true);
    ui.host().invalidate();
    ASSERT_TRUE(ui.hasText("The plan kept from the last session could not be read"));
    ASSERT_TRUE(ui.press("Dismiss notice"));
    EXPECT_FALSE(ui.hasText("The plan kept from the last session could not be read"));
}

TEST_F(PlanDocumentViewTest, ANewPlanSheetListsTheProfilesAndStartsOnThePressedOne) {
    document.handleShortcut("n", true, false);
    ASSERT_TRUE(sheetShown());
    EXPECT_TRUE(ui.hasText("New Plan"));
    for (const auto& p : document.profiles()) EXPECT_TRUE(ui.hasText(p.name)) << p.id;
    ASSERT_TRUE(ui.press("transit-148-high-roof"));
    EXPECT_FALSE(sheetShown());
    EXPECT_EQ(session.plan().profile.id, "transit-148-high-roof");
    // The default plan does hold parts (other tests here turn its part 0), so an empty list shows
    // the new plan replaced it and not just its profile.
    EXPECT_TRUE(session.plan().parts.empty());

    // Cancelling the second sheet must leave the plan the first one started.
    document.handleShortcut("n", true, false);
    ASSERT_TRUE(ui.press("Cancel"));
    EXPECT_FALSE(sheetShown());
    EXPECT_EQ(session.plan().profile.id, "transit-148-high-roof");
}

TEST_F(PlanDocumentViewTest, WithoutAFileDialogThePathIsTypedInTheWindow) {
    document.handleShortcut("s", true, false);
    ASSERT_TRUE(sheetShown());
    EXPECT_TRUE(ui.hasText("Save Plan"));
    const auto target = folder.path() / "typed.plan.json";
    ui.type(0, target.string());
    ASSERT_TRUE(ui.press("Save"));
    drain();  // the answer comes on the main queue
    EXPECT_FALSE(sheetShown());
    EXPECT_EQ(session.file(), target);
    EXPECT_TRUE(std::filesystem::is_regular_file(target));
    // The notice gives the file name without its folder.
    EXPECT_TRUE(ui.hasText("Saved typed.plan.json"));

    // Escape on the sheet is a cancel: nothing opens.
    document.handleShortcut("o", true, false);
    ASSERT_TRUE(sheetShown());
    ui.dismissSheet();
    drain();
    // The chooser must hold no open question after the cancel, or the view would still have one to
    // show.
    EXPECT_FALSE(typed.question());
    EXPECT_EQ(session.file(), target);
}

TEST_F(PlanDocumentViewTest, TheQuestionBeforeClosingNamesThePlanAndItsButtonsAnswer) {
    // Saving first gives the plan a file and a name, and the turn after it makes the unsaved
    // change the question is about. The name shown drops the whole ending: "Weekender.plan.json"
    // is asked about as "Weekender".
    ASSERT_TRUE(document.saveTo(folder.path() / "Weekender.plan.json"));
    ASSERT_TRUE(session.rotatePart(0, 1));
    // False means the window has to stay open for now; the answer is read later from
    // closeConfirmed().
    EXPECT_FALSE(document.requestClose());
    ASSERT_TRUE(sheetShown());
    EXPECT_TRUE(ui.hasText("Save the changes to \u201CWeekender\u201D before closing?"));
    EXPECT_TRUE(ui.hasText("Don't Save"));
    ASSERT_TRUE(ui.press("Cancel"));
    EXPECT_FALSE(sheetShown());
    EXPECT_FALSE(document.closeConfirmed());

    EXPECT_FALSE(document.requestClose());
    // The plan already has a file, so Save writes there and confirms the close at once, with no
    // path to type and no queue to drain.
    ASSERT_TRUE(ui.press("Save"));
    EXPECT_TRUE(document.closeConfirmed());
    EXPECT_FALSE(session.hasUnsavedChanges());
}

TEST_F(PlanDocumentViewTest, OpeningOverUnsavedChangesAsksWhetherToSaveFirst) {
    // Nothing was saved here, so the session has a change but no file and the question falls back
    // to "Untitled plan".
    ASSERT_TRUE(session.rotatePart(0, 1));
    document.handleShortcut("o", true, false);
    ASSERT_TRUE(sheetShown());
    EXPECT_TRUE(ui.hasText("Save \u201CUntitled plan\u201D first?"));
    ASSERT_TRUE(ui.press("Don't Save"));
    // The question gives way to the path field (this desktop has no dialog).
    ASSERT_TRUE(sheetShown());
    EXPECT_TRUE(ui.hasText("Open Plan"));
}

}  // namespace
