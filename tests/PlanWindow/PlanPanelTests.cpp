// Plan mode in the root view: opened from the title bar and by P, its panel
// beside the dock and the telemetry row at the smallest window, and closed,
// the window exactly as it is without a plan.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "PlanTestSupport.h"
#include "Platform/UI/UITestHost.h"
#include "Trailwick3D/Plan/StorePlanSync.h"
#include "Trailwick3D/PlanWindow/PlanPanel.h"
#include "Trailwick3D/PlanWindow/PlanSessionStart.h"
#include "Trailwick3D/TrailwickRootView.h"
#include "Trailwick3D/TrailwickStore.h"

namespace {

namespace ui = orvane::platform::ui;
using trailwick::TrailwickRootView;
using trailwick::TrailwickStore;
using trailwick::plan::PlanSession;

constexpr ui::Size kSmallest{TrailwickRootView::kMinimumWidth, TrailwickRootView::kMinimumHeight};

std::unique_ptr<PlanSession> startSession(const TrailwickStore& store) {
    std::vector<std::string> problems;
    auto session = trailwick::plan::startPlanSession(plan_test::sourceResources(), store, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    return session;
}

class PlanModeTest : public ::testing::Test {
protected:
    PlanModeTest()
        : session(startSession(store)),
          view(store, nullptr, session.get()),
          host(kSmallest, [this](ui::BuildContext& ctx) { return view.body(ctx); }) {}

    void openPlanMode() {
        ASSERT_TRUE(host.press("Plan mode (P)"));
        ASSERT_TRUE(session->planMode());
    }

    TrailwickStore store;
    std::unique_ptr<PlanSession> session;
    TrailwickRootView view;
    ui::UITestHost host;
};

// What a person sees of a view: every element that shows something (a
// text, a symbol, a control, a panel's background), with its frame.
using Seen = std::vector<std::tuple<ui::ElementKind, std::string, float, float, float, float>>;
Seen seen(const ui::Element& root, const std::string& leaveOut = {}) {
    Seen out;
    std::function<void(const ui::Element&)> visit = [&](const ui::Element& e) {
        if (!leaveOut.empty() && e.accessibilityLabel == leaveOut) return;
        const bool shows = !e.text.empty() || e.background || e.stroke || e.kind == ui::ElementKind::button ||
                           e.kind == ui::ElementKind::slider || e.kind == ui::ElementKind::divider;
        if (shows) out.emplace_back(e.kind, e.text, e.frame.x, e.frame.y, e.frame.width, e.frame.height);
        for (const ui::Element& child : e.children) visit(child);
    };
    visit(root);
    return out;
}

}  // namespace

TEST_F(PlanModeTest, TheTitleBarButtonAndPOpenAndClosePlanMode) {
    EXPECT_FALSE(host.hasText("PARTS"));
    openPlanMode();
    EXPECT_TRUE(host.hasText("PARTS"));
    EXPECT_TRUE(host.findAccessibilityLabel("Close plan mode (P)")) << "the button says what it does now";

    EXPECT_EQ(host.key("p"), ui::KeyResult::handled);
    EXPECT_FALSE(session->planMode());
    EXPECT_FALSE(host.hasText("PARTS"));
    EXPECT_EQ(host.key("P"), ui::KeyResult::handled);
    EXPECT_TRUE(session->planMode());
    ui::KeyPress ctrlP;
    ctrlP.characters = "p";
    ctrlP.keyName = "p";
    ctrlP.command = true;
    host.key(ctrlP);
    EXPECT_TRUE(session->planMode()) << "Ctrl+P is not P";

    ASSERT_TRUE(host.press("Close plan mode (P)"));
    EXPECT_FALSE(session->planMode());
}

TEST_F(PlanModeTest, ClosedItIsTheWindowAsWithoutAPlan) {
    TrailwickStore plainStore;
    TrailwickRootView plain(plainStore);
    ui::UITestHost plainHost(kSmallest, [&plain](ui::BuildContext& ctx) { return plain.body(ctx); });
    plainHost.update();
    host.update();
    EXPECT_EQ(seen(host.host().root(), "Plan mode (P)"), seen(plainHost.host().root()));

    openPlanMode();
    ASSERT_TRUE(host.press("Close plan mode (P)"));
    EXPECT_EQ(seen(host.host().root(), "Plan mode (P)"), seen(plainHost.host().root()));
}

TEST_F(PlanModeTest, AtTheSmallestWindowThePanelLeavesTheDockAndTelemetryInSight) {
    openPlanMode();
    const ui::Rect window{0, 0, kSmallest.width, kSmallest.height};
    const auto panelTitle = host.findText("PARTS");
    ASSERT_TRUE(panelTitle);
    ui::Rect panel;
    for (const ui::Element* a : panelTitle.ancestors) {
        if (a->frame.width == trailwick::PlanPanel::kWidth) panel = a->frame;
    }
    ASSERT_GT(panel.width, 0);
    EXPECT_TRUE(window.contains(panel));
    EXPECT_GT(panel.height, kSmallest.height / 2) << "the panel runs down the window's side";

    const char* mustShow[] = {"Murphy Bed", "Clear Sky", "46% F / 54% R", "488 W", "600Ah"};
    for (const char* text : mustShow) {
        const auto found = host.findText(text);
        ASSERT_TRUE(found) << text;
        EXPECT_TRUE(window.contains(found.frame())) << text;
        EXPECT_GE(found.frame().x, panel.maxX()) << text << " beside the panel, not under it";
        EXPECT_FALSE(found->truncated) << text;
    }
    for (const auto& slider : host.all(ui::ElementKind::slider)) {
        if (slider.frame().x < panel.maxX()) continue;  // the panel's own
        EXPECT_TRUE(window.contains(slider.frame()));
        EXPECT_GE(slider.frame().width, 120) << "a slider a person can still drag";
    }
}

TEST_F(PlanModeTest, TheStoreAndThePlanSayTheSameWater) {
    host.update();
    // The water slider is the dock's first.
    host.moveSlider(0, 20);
    ASSERT_EQ(store.waterTankGallons(), 20);
    host.moveSlider(0, 22);
    const auto gallons = trailwick::plan::planFreshWaterGallons(session->plan());
    ASSERT_TRUE(gallons);
    EXPECT_NEAR(*gallons, 22, 1e-9);
    ui::KeyPress undo;
    undo.keyName = "z";
    undo.command = true;
    openPlanMode();
    ASSERT_EQ(host.key(undo), ui::KeyResult::handled);
    EXPECT_NEAR(*trailwick::plan::planFreshWaterGallons(session->plan()), 36, 1e-9)
        << "the slider's changes in a row are one step";
    EXPECT_FALSE(session->canUndo());
    EXPECT_NEAR(store.waterTankGallons(), 36, 1e-9) << "and undoing it brings the store back";
}
