// Plan mode's 3D view in the app's real window, used as a person uses it
// (xdotool through the X server of a virtual display of the test's own):
// the wiring runs show in the window once plan mode is on, and dragging the
// fresh tank rearward in the view moves load from the front axle to the rear.
//
// Where the parts are drawn comes from the app's own scene built here
// without drawing (ScenePoints). CTest label "realwindow".

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "PlanTestSupport.h"
#include "tests/App/TrailwickWindowFixture.h"
#include "tests/PlanScene/ScenePoints.h"

namespace {

using namespace trailwick_window;
using trailwick::plan::Vec3;

// What the app traces of the plan after each change.
struct PlanLine {
    bool on = false;
    int parts = 0;
    int selected = 0;  // 1-based; 0: none
    double addedKg = 0, frontKg = 0, rearKg = 0;
};

std::optional<PlanLine> parsePlan(const std::string& line) {
    static const std::regex pattern(
        R"(trailwick3d: plan mode (on|off), (\d+) parts, selected (none|(\d+)[^,]*), added ([0-9.]+) kg, front ([0-9.]+) kg, rear ([0-9.]+) kg)");
    std::smatch m;
    if (!std::regex_search(line, m, pattern)) return std::nullopt;
    PlanLine p;
    p.on = m[1] == "on";
    p.parts = std::stoi(m[2]);
    if (m[3] != "none") p.selected = std::stoi(m[4]);
    p.addedKg = std::stod(m[5]);
    p.frontKg = std::stod(m[6]);
    p.rearKg = std::stod(m[7]);
    return p;
}

class PlanSceneWindow : public TrailwickWindow {
protected:
    /// Opens plan mode with P and waits for its picture to come to rest.
    void openPlanMode() {
        const std::size_t from = app_->lineCount();
        xdo("mousemove --window %W " + px(480) + " " + px(300) + " key p");
        ASSERT_TRUE(app_->waitForLine(contains("trailwick3d: plan mode on"), kPatience, from)) << trace();
        settle(from);
    }
    /// Waits for the 3D picture to be at rest after line `from`.
    void settle(std::size_t from) {
        const auto moving = app_->waitForLine(contains("trailwick3d: scene moving"), 2.0, from);
        ASSERT_TRUE(app_->waitForLine(contains("trailwick3d: scene at rest"), kPatience, moving ? *moving : from))
            << trace();
    }
    std::optional<PlanLine> lastPlan(std::size_t before = SIZE_MAX) const {
        std::optional<PlanLine> last;
        const auto lines = app_->lines();
        for (std::size_t i = 0; i < lines.size() && i < before; ++i) {
            if (auto p = parsePlan(lines[i])) last = p;
        }
        return last;
    }
    /// Presses at `from`, moves to `to` in steps and lets go (window points).
    void dragInView(ui::Point from, ui::Point to) {
        xdo(pointAt(from) + " mousedown 1");
        constexpr int kSteps = 12;
        for (int i = 1; i <= kSteps; ++i) {
            const float t = static_cast<float>(i) / kSteps;
            xdo(pointAt({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}));
        }
        xdo("mouseup 1");
    }
    static ui::Point point(orvane::Float2 p) { return {p.x, p.y}; }
};

/// Pixels of the window in a saturated green, as the runs well within
/// their drop limit are drawn (nothing else in the scene is that green).
int greenPixels(const ScreenImage& screen, ui::Point origin, std::pair<int, int> size) {
    int n = 0;
    for (int y = 0; y < size.second; ++y) {
        for (int x = 0; x < size.first; ++x) {
            const auto p = screen.at(static_cast<int>(origin.x) + x, static_cast<int>(origin.y) + y);
            n += p.g > 90 && p.g > p.r * 1.5 && p.g > p.b * 1.5 ? 1 : 0;
        }
    }
    return n;
}

}  // namespace

TEST_P(PlanSceneWindow, TheWiringRunsShowInThePlanModeWindow) {
    const ScreenImage before = settledScreen();
    const int greenBefore = greenPixels(before, windowOrigin(), windowPixels());
    ASSERT_NO_FATAL_FAILURE(openPlanMode());
    const ScreenImage planned = settledScreen();
    const int greenPlanned = greenPixels(planned, windowOrigin(), windowPixels());
    EXPECT_LT(greenBefore, 20 * scale() * scale()) << "no runs drawn outside plan mode";
    EXPECT_GT(greenPlanned, 300 * scale() * scale()) << "the runs within their drop limits, drawn green";
}

TEST_P(PlanSceneWindow, DraggingTheFreshTankRearwardRaisesTheRearAxleAndLightensTheFront) {
    ASSERT_NO_FATAL_FAILURE(openPlanMode());
    const trailwick::plan::BuildPlan plan = plan_test::defaultPlan();
    std::size_t tank = 0;
    while (tank < plan.parts.size() && plan.parts[tank].partId != "fresh-tank-45gal") ++tank;
    ASSERT_LT(tank, plan.parts.size());
    const plan_scene_test::ScenePoints points(plan, plan_test::shippedCatalog(), kWindowWidth, kWindowHeight);
    // Taken by its side that faces the camera (the van is open on that side).
    const auto box = plan.parts[tank].boxM();
    const Vec3 grip{plan.parts[tank].positionM.x, box.max.y - 0.01, plan.parts[tank].positionM.z};
    const auto before = lastPlan();
    ASSERT_TRUE(before && before->on);

    const std::size_t from = app_->lineCount();
    dragInView(point(points.windowPoint(grip)), point(points.windowPoint({grip.x + 0.2, grip.y, grip.z})));
    const auto moved = app_->waitForLine(
        [&](const std::string& line) {
            const auto p = parsePlan(line);
            return p && p->rearKg > before->rearKg + 1;
        },
        kPatience, from);
    ASSERT_TRUE(moved) << trace();
    settle(from);
    const auto after = lastPlan();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->selected, static_cast<int>(tank) + 1) << "the press selected the tank";
    EXPECT_EQ(after->parts, before->parts);
    EXPECT_GT(after->rearKg, before->rearKg + 1);
    EXPECT_LT(after->frontKg, before->frontKg - 1);
    EXPECT_NEAR(after->addedKg, before->addedKg, 0.05) << "moved, not added";
}

INSTANTIATE_TEST_SUITE_P(UiScale, PlanSceneWindow, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param == 1.0 ? std::string("x1") : std::string("x2");
                         });
