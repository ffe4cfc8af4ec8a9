// Plan mode's 3D view in the app's real window, used as a person uses it
// (xdotool through the X server of a virtual display of the test's own):
// the wiring runs show in the window once plan mode is on; dragging the
// fresh tank rearward in the view raises the panel's rear axle figure and
// lowers the front one; a fridge dragged from the panel into the van lands there, and the
// panel's added mass, read by text recognition, grows by it; a part dragged
// onto another turns red and the panel's warning names both.
//
// Where the parts are drawn comes from the app's own scene built here
// without drawing (ScenePoints); where the panel's controls are, from the
// root view laid out here in plan mode with the window's fonts (PlanLayout),
// brought to the state the test brings the window to. CTest label
// "realwindow".

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include <optional>
#include <regex>
#include <string>

#include "PlanTestSupport.h"
#include "Trailwick3D/Plan/PlanReport.h"
#include "Trailwick3D/PlanWindow/PlanSessionStart.h"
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

// The root view with the app's plan in plan mode, laid out at the window's
// size with the window's fonts: where the panel's controls are.
class PlanLayout {
public:
    PlanLayout() {
        std::vector<std::string> problems;
        session_ = trailwick::plan::startPlanSession(trailwick::plan::PlanResources::standard(), store_, problems);
        EXPECT_TRUE(session_) << ::testing::PrintToString(problems);
        session_->setPlanMode(true);
        root_.emplace(store_, nullptr, session_.get());
        host_.emplace([this](ui::BuildContext& ctx) { return root_->body(ctx); }, metrics_, queue_,
                      [] { return 0.0; }, desktop_);
        host_->setSize({kWindowWidth, kWindowHeight});
        settle();
    }
    trailwick::plan::PlanSession& session() { return *session_; }
    ui::ViewHost& host() { return *host_; }
    void settle() {
        host_->invalidate();
        host_->update();
        while (fonts_.rebuildIfNeeded()) {
            host_->invalidate();
            host_->update();
        }
    }
    const ui::Element* find(const std::function<bool(const ui::Element&)>& match) const {
        const ui::Element* out = nullptr;
        ui::forEachElement(host_->root(), [&](const ui::Element& e) {
            if (!out && match(e)) out = &e;
        });
        return out;
    }
    const ui::Element* labelled(const std::string& label) const {
        return find([&](const ui::Element& e) { return e.accessibilityLabel == label; });
    }
    const ui::Element* identified(const std::string& id) const {
        return find([&](const ui::Element& e) { return e.identifier == id; });
    }
    /// The figure beside `label` in its row (the row's last text).
    const ui::Element* figureBeside(const std::string& label) const {
        const ui::Element* row = find([&](const ui::Element& e) {
            return e.kind == ui::ElementKind::hstack && !e.children.empty() && e.children.front().text == label;
        });
        return row ? &row->children.back() : nullptr;
    }
    const ui::Element& list() const {
        const ui::Element* e = find([](const ui::Element& e) { return e.kind == ui::ElementKind::list; });
        EXPECT_TRUE(e);
        return *e;
    }
    /// Scrolls the panel by `steps` wheel steps down, as the window does.
    void scroll(int steps) {
        host_->scrollList(list().id, static_cast<float>(steps) * kWheelStepPoints);
        settle();
    }
    static constexpr float kWheelStepPoints = 40;

private:
    bool context_ = (ImGui::GetCurrentContext() || ImGui::CreateContext(), true);
    ui::ImGuiFontCache fonts_;
    ui::ImGuiTextMetrics metrics_{fonts_};
    ui::RecordingDesktop desktop_;
    orvane::platform::MainQueue queue_;
    trailwick::TrailwickStore store_;
    std::unique_ptr<trailwick::plan::PlanSession> session_;
    std::optional<trailwick::TrailwickRootView> root_;
    std::optional<ui::ViewHost> host_;
};

// What text recognition is compared on: letters and digits, lower case.
std::string comparable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
    }
    return out;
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
    /// How many of 7 × 7 pixels 2 points apart around `at` (window points)
    /// are red in hue (however dimly lit: a face in shadow is dark).
    int redAround(const ScreenImage& screen, orvane::Float2 at) const {
        const ui::Point o = windowOrigin();
        int red = 0;
        for (float dy = -6; dy <= 6; dy += 2) {
            for (float dx = -6; dx <= 6; dx += 2) {
                const auto p = screen.at(static_cast<int>(o.x + (at.x + dx) * scale()),
                                         static_cast<int>(o.y + (at.y + dy) * scale()));
                red += p.r >= 20 && p.r > 2.5 * std::max(p.g, p.b) ? 1 : 0;
            }
        }
        return red;
    }
    /// Waits for a plan line from line `from` on that satisfies `seen`.
    std::optional<PlanLine> waitForPlan(std::size_t from, const std::function<bool(const PlanLine&)>& seen) {
        const auto at = app_->waitForLine(
            [&](const std::string& line) {
                const auto p = parsePlan(line);
                return p && seen(*p);
            },
            kPatience, from);
        return at ? parsePlan(app_->lines()[*at]) : std::nullopt;
    }
    /// Scrolls the window's panel and `layout` alike so that `e` stands a
    /// third of the way down the panel.
    void scrollToShow(PlanLayout& layout, const std::function<const ui::Element*()>& e) {
        const ui::Rect list = layout.list().frame;
        const int steps = static_cast<int>((e()->frame.y - list.y - list.height / 3) / PlanLayout::kWheelStepPoints);
        if (steps <= 0) return;
        xdo(pointAt({list.midX(), list.midY()}) + " click --repeat " + std::to_string(steps) + " --delay 60 5");
        layout.scroll(steps);
    }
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

    // The panel's axle figures in sight, read before the move.
    PlanLayout layout;
    scrollToShow(layout, [&] { return layout.figureBeside("Rear axle"); });
    const ui::Element* front = layout.figureBeside("Front axle");
    const ui::Element* rear = layout.figureBeside("Rear axle");
    ASSERT_TRUE(front && rear);
    ASSERT_TRUE(layout.list().frame.contains(front->frame) && layout.list().frame.contains(rear->frame));
    auto axleKg = [&](const ScreenImage& screen, const ui::Element* figure) {
        // "1435 of 2000 kg": the load is the first number.
        static const std::regex load(R"((\d{3,5})\s*of)");
        const std::string seen = read(screen, figure->frame);
        std::smatch m;
        EXPECT_TRUE(std::regex_search(seen, m, load)) << "read \"" << seen << "\"";
        return m.empty() ? -1 : std::stoi(m[1]);
    };
    const ScreenImage unmoved = settledScreen();
    const int frontBefore = axleKg(unmoved, front), rearBefore = axleKg(unmoved, rear);
    const auto before = lastPlan();
    ASSERT_TRUE(before && before->on);
    EXPECT_EQ(frontBefore, std::lround(before->frontKg));
    EXPECT_EQ(rearBefore, std::lround(before->rearKg));

    // Taken by its side that faces the camera (the van is open on that side).
    const auto box = plan.parts[tank].boxM();
    const Vec3 grip{plan.parts[tank].positionM.x, box.max.y - 0.01, plan.parts[tank].positionM.z};
    std::size_t from = app_->lineCount();
    dragInView(point(points.windowPoint(grip)), point(points.windowPoint({grip.x + 0.2, grip.y, grip.z})));
    const auto moved = waitForPlan(from, [&](const PlanLine& p) { return p.rearKg > before->rearKg + 1; });
    ASSERT_TRUE(moved) << trace();
    settle(from);
    const auto after = lastPlan();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->selected, static_cast<int>(tank) + 1) << "the press selected the tank";
    EXPECT_EQ(after->parts, before->parts);
    EXPECT_GT(after->rearKg, before->rearKg + 1);
    EXPECT_LT(after->frontKg, before->frontKg - 1);
    EXPECT_NEAR(after->addedKg, before->addedKg, 0.05) << "moved, not added";

    // Escape lets the tank go, so the panel is laid out as it was before; its
    // figures, read again, have moved with the tank.
    from = app_->lineCount();
    xdo(pointAt({kWindowWidth * 0.7f, kWindowHeight * 0.3f}) + " key Escape");
    ASSERT_TRUE(waitForPlan(from, [](const PlanLine& p) { return p.selected == 0; })) << trace();
    const ScreenImage afterwards = settledScreen();
    const int frontAfter = axleKg(afterwards, front), rearAfter = axleKg(afterwards, rear);
    EXPECT_GT(rearAfter, rearBefore) << "the rear axle's figure rose";
    EXPECT_LT(frontAfter, frontBefore) << "the front axle's figure fell";
    EXPECT_EQ(rearAfter, std::lround(after->rearKg));
    EXPECT_EQ(frontAfter, std::lround(after->frontKg));
}

TEST_P(PlanSceneWindow, AFridgeDraggedFromThePanelLandsInTheVanAndTheAddedMassGrowsByIt) {
    ASSERT_NO_FATAL_FAILURE(openPlanMode());
    PlanLayout layout;
    // Found the way a person finds it: by typing into the search.
    const ui::Element* search = layout.identified("partSearch");
    ASSERT_TRUE(search);
    xdo(pointAt({search->frame.midX(), search->frame.midY()}) + " click 1");
    xdo("type --delay 120 fridge");
    layout.host().setText(*search, "fridge");
    layout.settle();
    const ui::Element* entry = layout.labelled("Place 12 V compressor fridge, 65 L");
    ASSERT_TRUE(entry);
    const auto before = lastPlan();
    ASSERT_TRUE(before);

    // Onto the free floor between the galley and the sliding door.
    const Vec3 floor{3.9, 0.3, 0};
    const plan_scene_test::ScenePoints points(plan_test::defaultPlan(), plan_test::shippedCatalog(), kWindowWidth,
                                              kWindowHeight);
    const std::size_t from = app_->lineCount();
    dragInView({entry->frame.midX(), entry->frame.midY()}, point(points.windowPoint(floor)));
    const auto placed = waitForPlan(from, [&](const PlanLine& p) { return p.parts == before->parts + 1; });
    ASSERT_TRUE(placed) << trace();
    EXPECT_EQ(placed->selected, before->parts + 1) << "it lands selected";
    EXPECT_GT(placed->addedKg, before->addedKg + 22.9) << "the fridge's 23 kg, and its circuit's copper";
    settle(from);

    // The same in the layout, then the figure read where the panel shows it.
    ASSERT_TRUE(layout.session().addPart("fridge-12v-65l", {floor.x, floor.y, 0.425}));
    layout.settle();
    scrollToShow(layout, [&] { return layout.figureBeside("Added mass"); });
    const ui::Element* added = layout.figureBeside("Added mass");
    ASSERT_TRUE(added);
    const std::string seen = read(settledScreen(), added->frame);
    EXPECT_EQ(comparable(seen), comparable(fmt::format("{:.0f} kg", placed->addedKg)))
        << "read \"" << seen << "\"";
}

TEST_P(PlanSceneWindow, APartDraggedOntoAnotherTurnsRedAndItsWarningNamesBoth) {
    ASSERT_NO_FATAL_FAILURE(openPlanMode());
    const trailwick::plan::BuildPlan plan = plan_test::defaultPlan();
    auto indexOf = [&](const std::string& id) {
        std::size_t i = 0;
        while (i < plan.parts.size() && plan.parts[i].partId != id) ++i;
        return i;
    };
    const std::size_t fridge = indexOf("fridge-12v-65l"), galley = indexOf("galley-run-1200");
    ASSERT_LT(fridge, plan.parts.size());
    ASSERT_LT(galley, plan.parts.size());
    const plan_scene_test::ScenePoints points(plan, plan_test::shippedCatalog(), kWindowWidth, kWindowHeight);
    // By its side that faces the camera, half a metre rearward: into the galley.
    const auto& part = plan.parts[fridge];
    const Vec3 grip{part.positionM.x, part.boxM().max.y - 0.01, part.positionM.z};
    const Vec3 to{grip.x + 0.5, grip.y, grip.z};
    const auto before = lastPlan();
    ASSERT_TRUE(before);
    const orvane::Float2 face = points.windowPoint({to.x, to.y + 0.005, to.z});
    const ScreenImage unmoved = settledScreen();
    const std::size_t from = app_->lineCount();
    dragInView(point(points.windowPoint(grip)), point(points.windowPoint(to)));
    ASSERT_TRUE(waitForPlan(from, [&](const PlanLine& p) {
        return p.selected == static_cast<int>(fridge) + 1 && p.rearKg > before->rearKg + 1;
    })) << trace();
    settle(from);

    EXPECT_LT(redAround(unmoved, face), 10) << "not red before the move";
    const int red = redAround(settledScreen(), face);
    EXPECT_GT(red, 49 / 2) << "red where the fridge now stands: " << red << " of 49";

    // The panel's warning about the two, read where it shows.
    PlanLayout layout;
    ASSERT_TRUE(layout.session().movePart(fridge, {to.x, part.positionM.y, part.positionM.z}));
    layout.session().select(fridge);
    layout.settle();
    const auto& session = layout.session();
    std::string named;
    for (const auto& w : session.figures().warnings) {
        if (w.kind != trailwick::plan::WarningKind::overlap) continue;
        named = trailwick::plan::warningText(session.plan(), w);
    }
    ASSERT_FALSE(named.empty()) << "the move makes an overlap";
    EXPECT_NE(named.find(plan.parts[fridge].spec.name), std::string::npos) << named;
    EXPECT_NE(named.find(plan.parts[galley].spec.name), std::string::npos) << named;
    auto warning = [&] {
        return layout.find([&](const ui::Element& e) {
            return e.identifier == "warning" && [&] {
                bool has = false;
                ui::forEachElement(e, [&](const ui::Element& t) { has = has || t.text == named; });
                return has;
            }();
        });
    };
    ASSERT_TRUE(warning()) << named;
    scrollToShow(layout, warning);
    // Each name by its first words (the recogniser may slip on a small word
    // further on, where a wrapped line ends).
    const std::string seen = comparable(read(settledScreen(), warning()->frame));
    for (const std::size_t p : {fridge, galley}) {
        const std::string name = comparable(plan.parts[p].spec.name).substr(0, 16);
        EXPECT_NE(seen.find(name), std::string::npos) << name << " in " << seen;
    }
}

INSTANTIATE_TEST_SUITE_P(UiScale, PlanSceneWindow, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param == 1.0 ? std::string("x1") : std::string("x2");
                         });
