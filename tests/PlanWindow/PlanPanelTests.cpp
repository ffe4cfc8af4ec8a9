// Plan mode in the root view: opened from the title bar and by P, its panel
// beside the dock and the telemetry row at the smallest window, and closed,
// the window exactly as it is without a plan; the panel's states (a search
// that finds nothing, nothing selected, a tank's fill, the warnings in
// order, a refused paste) and the editing keys.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "PlanTestSupport.h"
#include "Platform/UI/UITestHost.h"
#include "Trailwick3D/Plan/PlanCode.h"
#include "Trailwick3D/Plan/PlanReport.h"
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

// Starts a session on the given store and fails the test if the start reported problems. The
// message is evaluated only when the expectation fails, so `front()` is not called on an empty
// list.
std::unique_ptr<PlanSession> startSession(const TrailwickStore& store) {
    std::vector<std::string> problems;
    auto session = trailwick::plan::startPlanSession(plan_test::sourceResources(), store, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    return session;
}

class PlanModeTest : public ::testing::Test {
 protected:
    // Members are initialised in the order they are declared: the session needs the store, the
    // view needs both, and the host's builder calls into the view. Moving a declaration would hand
    // one of them something not yet built.
    PlanModeTest()
        : session(startSession(store)),
          view(store, nullptr, session.get()),
          host(kSmallest, [this](ui::BuildContext& ctx) { return view.body(ctx); }) {}

    // Opens plan mode through the title bar button, as a person would. A failed ASSERT here leaves
    // only this helper, so the calling test goes on.
    void openPlanMode() {
        ASSERT_TRUE(host.press("Plan mode (P)"));
        ASSERT_TRUE(session->planMode());
    }

    /// The index of the first placed part of the catalog's `partId`.
    std::size_t placed(const std::string& partId) {
        for (std::size_t i = 0; i < session->plan().parts.size(); ++i) {
            if (session->plan().parts[i].partId == partId) return i;
        }
        ADD_FAILURE() << "no " << partId << " in the plan";
        // ASSERT cannot be used in a function that returns a value, so a missing part is recorded
        // as a failure and the caller goes on with index 0.
        return 0;
    }
    /// A fridge placed in the middle of the van, with room all round it.
    std::size_t placeFridge() {
        EXPECT_TRUE(session->placeAtFreeSpot("fridge-12v-40l"));
        // Relies on a placed part being appended to the plan, so the last index is the fridge.
        const std::size_t fridge = session->plan().parts.size() - 1;
        // Only x and y are set; the height the placement chose is kept.
        EXPECT_TRUE(session->movePart(fridge, {3.5, 0.0, session->plan().parts[fridge].positionM.z}));
        // The fridge is left unselected, so a test that needs it selected must call `select`
        // itself. The editing keys test depends on this for its steps with nothing selected.
        session->select(std::nullopt);
        // The session was changed directly and not through the window, so the host is told to
        // evaluate the view again before anything is read from it.
        host.host().invalidate();
        host.update();
        return fridge;
    }
    /// Selects a part the way the 3D view does, and shows it.
    void select(std::size_t index) {
        session->select(index);
        host.host().invalidate();
        host.update();
    }

    // Finds the first element of a kind by its identifier, or null when there is none, so tests
    // can also use it to check that a field is absent.
    const ui::Element* withId(ui::ElementKind kind, const std::string& id) {
        for (const auto& found : host.all(kind)) {
            if (found->identifier == id) return found.element;
        }
        return nullptr;
    }
    /// Types `text` into the field whose identity is `id`, as a person
    /// types it: the field's whole text after each key.
    void typeInto(const std::string& id, const std::string& text) {
        // Typing "2.5" sets "2", then "2.", then "2.5", so half-typed text passes through the
        // panel too. The first key replaces whatever the field held before. The field is looked up
        // again for each key because the update after the previous one may have changed the tree.
        for (std::size_t n = 1; n <= text.size(); ++n) {
            const ui::Element* field = withId(ui::ElementKind::textField, id);
            ASSERT_TRUE(field) << id;
            host.host().setText(*field, text.substr(0, n));
            host.update();
        }
    }

    /// The warnings the panel shows, in its order, with their colours.
    std::vector<std::pair<std::string, ui::Color>> shownWarnings() {
        // Walks the tree for elements identified as "warning" and collects every text inside them,
        // in tree order. A caller that compares the count with the session's warnings therefore
        // also requires exactly one text for each warning.
        host.update();
        std::vector<std::pair<std::string, ui::Color>> out;
        ui::forEachElement(host.host().root(), [&](const ui::Element& e) {
            if (e.identifier != "warning") return;
            ui::forEachElement(e, [&](const ui::Element& inner) {
                if (inner.kind == ui::ElementKind::text) out.emplace_back(inner.text, inner.resolvedColor);
            });
        });
        return out;
    }

    // Builds a key press by name. `command` is the flag the tests use for Ctrl, and `characters`
    // is what the key types, left empty for keys such as the arrows.
    static ui::KeyPress named(std::string keyName, bool shift = false, bool command = false,
                              std::string characters = {}) {
        ui::KeyPress press;
        press.keyName = std::move(keyName);
        press.shift = shift;
        press.command = command;
        press.characters = std::move(characters);
        return press;
    }

    TrailwickStore store;
    std::unique_ptr<PlanSession> session;
    TrailwickRootView view;
    ui::UITestHost host;
};

// What a person sees of a view: every element that shows something (a
// text, a symbol, a control, a panel's background), with its frame.
using Seen = std::vector<std::tuple<ui::ElementKind, std::string, float, float, float, float>>;
// Flattens a view into a list that two windows can be compared by, in tree order and with exact
// frames, so a shift of any listed element makes the lists differ. Elements that only lay out
// others are not listed themselves, but their children are.
Seen seen(const ui::Element& root, const std::string& leaveOut = {}) {
    Seen out;
    std::function<void(const ui::Element&)> visit = [&](const ui::Element& e) {
        // Returning here drops the labelled element together with everything inside it, so a
        // button's own text or symbol does not remain in the list.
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
    // The capital is tried as well, so the shortcut does not depend on the letter's case.
    EXPECT_EQ(host.key("P"), ui::KeyResult::handled);
    EXPECT_TRUE(session->planMode());
    ui::KeyPress ctrlP;
    ctrlP.characters = "p";
    ctrlP.keyName = "p";
    ctrlP.command = true;
    // Plan mode is open at this point, so if Ctrl+P were taken for P it would close and the next
    // check would fail.
    host.key(ctrlP);
    EXPECT_TRUE(session->planMode()) << "Ctrl+P is not P";

    ASSERT_TRUE(host.press("Close plan mode (P)"));
    EXPECT_FALSE(session->planMode());
}

TEST_F(PlanModeTest, ClosedItIsTheWindowAsWithoutAPlan) {
    TrailwickStore plainStore;
    // Built without a session, this is the window the closed plan mode is measured against.
    TrailwickRootView plain(plainStore);
    ui::UITestHost plainHost(kSmallest, [&plain](ui::BuildContext& ctx) { return plain.body(ctx); });
    plainHost.update();
    host.update();
    // The plan mode button is the one difference allowed, so it is left out of the first list
    // only.
    EXPECT_EQ(seen(host.host().root(), "Plan mode (P)"), seen(plainHost.host().root()));

    openPlanMode();
    ASSERT_TRUE(host.press("Close plan mode (P)"));
    // Compared again after opening and closing, to catch anything plan mode leaves behind. The
    // label to leave out must match exactly, so this also needs the button to read "Plan mode (P)"
    // again and not "Close plan mode (P)".
    EXPECT_EQ(seen(host.host().root(), "Plan mode (P)"), seen(plainHost.host().root()));
}

TEST_F(PlanModeTest, AtTheSmallestWindowThePanelLeavesTheDockAndTelemetryInSight) {
    openPlanMode();
    const ui::Rect window{0, 0, kSmallest.width, kSmallest.height};
    const auto panelTitle = host.findText("PARTS");
    ASSERT_TRUE(panelTitle);
    ui::Rect panel;
    // The panel has no label to look for, so it is recognised as the ancestor of its title whose
    // width is exactly the panel's. If several match, the last one visited is kept.
    for (const ui::Element* a : panelTitle.ancestors) {
        if (a->frame.width == trailwick::PlanPanel::kWidth) panel = a->frame;
    }
    // Stops the test when no ancestor had the panel's width, since the checks below would mean
    // nothing against an empty rectangle.
    ASSERT_GT(panel.width, 0);
    EXPECT_TRUE(window.contains(panel));
    EXPECT_GT(panel.height, kSmallest.height / 2) << "the panel runs down the window's side";

    const char* mustShow[] = {"Murphy Bed", "Clear Sky", "46% F / 54% R", "488 W", "600Ah"};
    for (const char* text : mustShow) {
        // Beside the panel, not under it (the panel may show the same figure).
        std::optional<ui::FoundElement> beside;
        for (const auto& found : host.findAllText(text)) {
            // Only a text that starts at or beyond the panel's right edge counts; one covered by
            // the panel, or drawn inside it, does not.
            if (found.frame().x >= panel.maxX()) beside = found;
        }
        ASSERT_TRUE(beside) << text;
        EXPECT_TRUE(window.contains(beside->frame())) << text;
        EXPECT_FALSE((*beside)->truncated) << text;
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
    // A second move straight after the first, so that the undo below has two changes to take back
    // at once.
    host.moveSlider(0, 22);
    const auto gallons = trailwick::plan::planFreshWaterGallons(session->plan());
    ASSERT_TRUE(gallons);
    EXPECT_NEAR(*gallons, 22, 1e-9);
    ui::KeyPress undo;
    undo.keyName = "z";
    undo.command = true;
    openPlanMode();
    // One undo has to go from 22 straight to 36. Stopping at 20 would mean that each slider move
    // had become a step of its own.
    ASSERT_EQ(host.key(undo), ui::KeyResult::handled);
    EXPECT_NEAR(*trailwick::plan::planFreshWaterGallons(session->plan()), 36, 1e-9)
        << "the slider's changes in a row are one step";
    // With the single step undone nothing is left, so opening plan mode and starting the session
    // added no steps either.
    EXPECT_FALSE(session->canUndo());
    EXPECT_NEAR(store.waterTankGallons(), 36, 1e-9) << "and undoing it brings the store back";
}

TEST_F(PlanModeTest, ASearchThatFindsNothingSaysSoAndOneThatFindsPlacesByAPress) {
    openPlanMode();
    EXPECT_FALSE(host.findAccessibilityLabel("Place 12 V compressor fridge, 40 L")) << "categories start closed";
    typeInto("partSearch", "zzq");
    EXPECT_TRUE(host.hasText("No part matches \u201Czzq\u201D"));
    EXPECT_FALSE(host.hasText("Fridges"));

    // Replaces the earlier search from its first letter on, so the field goes "f", "fr" and so on,
    // and not "zzqf".
    typeInto("partSearch", "fridge");
    EXPECT_FALSE(host.hasText("No part matches \u201Cfridge\u201D"));
    const auto entry = host.findAccessibilityLabel("Place 12 V compressor fridge, 40 L");
    ASSERT_TRUE(entry);
    EXPECT_TRUE(host.hasText("17.0 kg \u00B7 40 W")) << "its mass and draw";
    EXPECT_FALSE(host.findAccessibilityLabel("Place Fresh-water tank, 20 gal")) << "filtered as typed";

    // Taken before the press, so the figures afterwards can be compared with them.
    const double added = session->figures().addedKg;
    const std::size_t parts = session->plan().parts.size();
    host.press(entry);
    ASSERT_EQ(session->plan().parts.size(), parts + 1);
    // The new part is appended and selected, so the selection equals the old number of parts.
    EXPECT_EQ(session->selection(), parts);
    // The panel numbers parts from 1 while the session counts from 0: a part at index 12 is shown
    // as #13.
    EXPECT_TRUE(host.hasText("#" + std::to_string(parts + 1) + " 12 V compressor fridge, 40 L"));
    EXPECT_TRUE(host.hasText(fmt::format("{:.0f} kg", session->figures().addedKg)));
    // Strictly more than the fridge's own 17 kg, so the placement has to add further mass besides
    // the part itself.
    EXPECT_GT(session->figures().addedKg, added + 17);
}

TEST_F(PlanModeTest, WithNothingSelectedThePanelSaysSoAndShowsEveryCircuit) {
    openPlanMode();
    EXPECT_TRUE(host.hasText("No part selected"));
    EXPECT_FALSE(host.findAccessibilityLabel("Remove the part (Delete)"));
    // Identifiers of the part fields end in a colon and the part's index, so this would be the
    // first position field of part 0.
    EXPECT_EQ(withId(ui::ElementKind::textField, "position0:0"), nullptr);
    const auto& wiring = session->figures().wiring;
    ASSERT_FALSE(wiring.circuits.empty());
    // `{:g}` drops trailing zeros, so a fuse of 200.0 is looked for as "200 A".
    EXPECT_TRUE(host.hasText(fmt::format("{:g} A", wiring.mainFuseA)));
    // Every figure the panel shows is the session's.
    const auto& f = session->figures();
    // The expected texts are formatted from the session's figures, so the test follows a change in
    // the plan's numbers but fails on a change in rounding or wording. The front and rear shares
    // are the exception and are written out.
    for (const std::string& figure : {fmt::format("{:.0f} of {:.0f} kg", f.front.axle.loadKg, f.front.axle.ratingKg),
                                      fmt::format("{:.0f} of {:.0f} kg", f.rear.axle.loadKg, f.rear.axle.ratingKg),
                                      fmt::format("{:.0f} of {:.0f} kg", f.frontUnderBrakingKg, f.front.axle.ratingKg),
                                      fmt::format("{:.2f} m high", f.centreOfGravityM.z),
                                      fmt::format("{:.1f} days", f.freshWaterDays), std::string("46% F / 54% R")}) {
        EXPECT_TRUE(host.hasText(figure)) << figure;
    }
    EXPECT_TRUE(host.hasText("Quick estimate"));
}

TEST_F(PlanModeTest, ATanksFillIsASliderThatMovesTheFiguresAndTheStoreInOneStep) {
    openPlanMode();
    const std::size_t tank = placed("fresh-tank-45gal");
    select(tank);
    const ui::FoundElement slider = host.findAccessibilityLabel("Fill level");
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->kind, ui::ElementKind::slider);
    EXPECT_FALSE(withId(ui::ElementKind::textField, "capacityAh:" + std::to_string(tank))) << "not a bank";
    const double days = session->figures().freshWaterDays;
    const double rear = session->figures().rear.axle.loadKg;
    // The level before the drag, needed again after the undo. The loop below has a variable of the
    // same name that hides this one only inside the loop.
    const double level = session->plan().parts[tank].spec.fillLevel01;
    // Three values in a row stand for one drag, and the undo further down must take back all
    // three. The slider is looked up afresh each time because the tree is updated after each
    // value.
    for (double level : {0.7, 0.5, 0.25}) {
        host.host().setSliderValue(*host.findAccessibilityLabel("Fill level").element, level);
        host.update();
    }
    EXPECT_DOUBLE_EQ(session->plan().parts[tank].spec.fillLevel01, 0.25);
    // Less water means both fewer days and less load on the rear axle, so these two checks show
    // that the figures were worked out again and not just the plan's field changed.
    EXPECT_LT(session->figures().freshWaterDays, days);
    EXPECT_LT(session->figures().rear.axle.loadKg, rear);
    EXPECT_TRUE(host.hasText(fmt::format("{:.1f} days", session->figures().freshWaterDays)));
    EXPECT_NEAR(store.waterTankGallons(), *trailwick::plan::planFreshWaterGallons(session->plan()), 1e-6)
        << "the store's water follows the tank";
    // Only one undo is sent. If each value had been its own step, the level would now be 0.5 and
    // not the one from before the drag.
    ASSERT_EQ(host.key(named("z", false, true)), ui::KeyResult::handled);
    EXPECT_DOUBLE_EQ(session->plan().parts[tank].spec.fillLevel01, level) << "the whole drag was one step";
    EXPECT_NEAR(store.waterTankGallons(), 36, 1e-6);
}

TEST_F(PlanModeTest, WarningsShowWorstFirstInRedAndAmberNamingTheirParts) {
    openPlanMode();
    // Gear stacked at the rear on the right: the rear axle over its rating,
    // one side heavier than the other, two parts in one place.
    trailwick::plan::BuildPlan heavy = session->plan();
    const auto* gear = session->catalog().find("loose-gear-20kg");
    ASSERT_TRUE(gear);
    // 45 pieces of 20 kg make 900 kg at one spot. Each sits 1 cm above the last, from 0.20 m up to
    // 0.64 m, so neighbours overlap while no two share the same position.
    for (int i = 0; i < 45; ++i) {
        heavy.parts.push_back({gear->id, *gear, {6.0, 0.6, 0.2 + 0.01 * i}, 0});
    }
    ASSERT_TRUE(session->replace(heavy));
    host.host().invalidate();
    const auto& warnings = session->figures().warnings;
    ASSERT_GE(warnings.size(), 2u);
    const auto shown = shownWarnings();
    // Asserted before the loop, which reads both lists by the same index.
    ASSERT_EQ(shown.size(), warnings.size());
    bool red = false, amber = false;
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        EXPECT_EQ(shown[i].first, trailwick::plan::warningText(session->plan(), warnings[i])) << i;
        // Red is the default: only being within the buffer and a side imbalance count as amber. A
        // new kind of warning is expected in red unless it is added here.
        const bool severe = warnings[i].kind != trailwick::plan::WarningKind::withinBuffer &&
                            warnings[i].kind != trailwick::plan::WarningKind::sideImbalance;
        EXPECT_EQ(shown[i].second, severe ? ui::Color::red : ui::Color::orange) << shown[i].first;
        red = red || severe;
        amber = amber || !severe;
        // Nothing amber comes before something red.
        if (i > 0 && severe) {
            EXPECT_EQ(shown[i - 1].second, ui::Color::red) << shown[i].first;
        }
    }
    // Both colours must occur, because the order check above would pass without proving anything
    // on a list of one colour.
    EXPECT_TRUE(red);
    EXPECT_TRUE(amber);
    // `rfind` with position 0 matches only at the start of the text, so the warning has to begin
    // with these words.
    EXPECT_EQ(shown.front().first.rfind("Rear axle over its rating", 0), 0u) << shown.front().first;
    bool namesBoth = false;
    for (const auto& [text, colour] : shown)
        namesBoth = namesBoth || text.find("Loose gear, 20 kg and #") != std::string::npos;
    EXPECT_TRUE(namesBoth) << "an overlap names both parts";
}

TEST_F(PlanModeTest, TheEditingKeys) {
    openPlanMode();
    const std::size_t fridge = placeFridge();
    const trailwick::plan::Vec3 start = session->plan().parts[fridge].positionM;
    using K = ui::KeyResult;
    // One key press and the state expected after it. `dx`, `dy` and `turns` are totals since the
    // start and not the effect of the single key, so a row inserted in the middle changes the rows
    // after it.
    struct Step {
        const char* name;
        ui::KeyPress press;
        K expected;
        double dx, dy;  // from the start, cm
        int turns;
        bool selected;
    };
    // R is reported as handled even with nothing selected, because something else takes it, so the
    // result alone does not show that the plan was left alone. The loop compares the whole plan as
    // well.
    const Step steps[] = {
        {"nothing selected: an arrow is not the plan's", named("right"), K::ignored, 0, 0, 0, false},
        {"nothing selected: R is the router's", named("r", false, false, "r"), K::handled, 0, 0, 0, false},
        {"nothing selected: Escape is not the plan's", named("escape", false, false, "\x1b"), K::ignored, 0, 0, 0,
         false},
    };
    const trailwick::plan::BuildPlan before = session->plan();
    for (const Step& s : steps) {
        EXPECT_EQ(host.key(s.press), s.expected) << s.name;
        EXPECT_EQ(session->plan(), before) << s.name;
    }

    select(fridge);
    // Right adds to y and down adds to x, where x grows rearward. In cm the part goes from (0, 0)
    // to (0, 1), (1, 1), (-9, 1) and (-9, -9), then stays there while it turns. The undo after two
    // turns goes back to one, so each turn is its own step, and the part stays selected through
    // undo and redo.
    const Step selectedSteps[] = {
        {"right nudges 1 cm to the right", named("right"), K::handled, 0, 1, 0, true},
        {"down nudges 1 cm rearward", named("down"), K::handled, 1, 1, 0, true},
        {"Shift+up nudges 10 cm forward", named("up", true), K::handled, -9, 1, 0, true},
        {"Shift+left nudges 10 cm to the left", named("left", true), K::handled, -9, -9, 0, true},
        {"R turns it a quarter", named("r", false, false, "r"), K::handled, -9, -9, 1, true},
        {"Shift+R too", named("r", true, false, "R"), K::handled, -9, -9, 2, true},
        {"Ctrl+Z undoes the turn", named("z", false, true), K::handled, -9, -9, 1, true},
        {"Ctrl+Shift+Z redoes it", named("z", true, true), K::handled, -9, -9, 2, true},
        {"Ctrl+Z, then Ctrl+Y redoes", named("z", false, true), K::handled, -9, -9, 1, true},
        {"Ctrl+Y", named("y", false, true), K::handled, -9, -9, 2, true},
        {"Escape deselects", named("escape", false, false, "\x1b"), K::handled, -9, -9, 2, false},
    };
    for (const Step& s : selectedSteps) {
        EXPECT_EQ(host.key(s.press), s.expected) << s.name;
        const auto& part = session->plan().parts[fridge];
        // The table is in centimetres and the plan in metres, hence the division by 100.
        EXPECT_NEAR(part.positionM.x, start.x + s.dx / 100, 1e-9) << s.name;
        EXPECT_NEAR(part.positionM.y, start.y + s.dy / 100, 1e-9) << s.name;
        EXPECT_EQ(part.quarterTurns, s.turns) << s.name;
        EXPECT_EQ(session->selection().has_value(), s.selected) << s.name;
    }
    EXPECT_EQ(host.key(named("right")), K::ignored) << "deselected, the arrows are not the plan's";

    // Escape was the last step of the table, so the fridge has to be selected again before it can
    // be deleted.
    select(fridge);
    const std::size_t parts = session->plan().parts.size();
    EXPECT_EQ(host.key(named("delete")), K::handled);
    EXPECT_EQ(session->plan().parts.size(), parts - 1);
    // Deleting must clear the selection, since the fridge was the last part and its index is now
    // past the end of the list.
    EXPECT_FALSE(session->selection());
    EXPECT_EQ(host.key(named("z", false, true)), K::handled);
    EXPECT_EQ(session->plan().parts.size(), parts) << "Ctrl+Z brings it back";

    ASSERT_TRUE(host.press("Close plan mode (P)"));
    // Selected on purpose after closing: the arrow is then ignored because plan mode is closed,
    // and not because nothing is selected. The same goes for Ctrl+Z, which still has earlier edits
    // it could undo.
    session->select(fridge);
    EXPECT_EQ(host.key(named("right")), K::ignored) << "plan mode closed: the keys are today's";
    EXPECT_EQ(host.key(named("z", false, true)), K::ignored);
}

TEST_F(PlanModeTest, ANudgeStopsAtTheCargoAreasEdge) {
    openPlanMode();
    const std::size_t fridge = placeFridge();
    select(fridge);
    // 40 nudges of 10 cm ask for 4 m from the middle of the van, so the part has to meet the edge
    // well before the last one.
    for (int i = 0; i < 40; ++i) host.key(named("left", true));
    const auto& part = session->plan().parts[fridge];
    // The position is the part's centre and y is 0 in the middle, so the limit is half the width
    // to the left, less half the part. In a cargo area 1.80 m wide, a part 0.40 m across would
    // stop at -0.70.
    const double wall = -session->plan().profile.cargoWidthM / 2 + part.placedSizeM().y / 2;
    // The part may rest up to 6 mm short of the wall, but the next check allows nothing beyond it
    // except rounding error.
    EXPECT_NEAR(part.positionM.y, wall, 0.006) << "against the wall, on the grid";
    EXPECT_GE(part.positionM.y, wall - 1e-9) << "and never through it";
}

TEST_F(PlanModeTest, TypedPositionsAndFiguresChangeThePlanAsTheyAreTyped) {
    openPlanMode();
    const std::size_t fridge = placeFridge();
    select(fridge);
    const std::string at = ":" + std::to_string(fridge);
    typeInto("position0" + at, "2.5");
    EXPECT_DOUBLE_EQ(session->plan().parts[fridge].positionM.x, 2.5);
    typeInto("drawW" + at, "55");
    EXPECT_DOUBLE_EQ(session->plan().parts[fridge].spec.drawW, 55);
    // Follows a valid 55, so a field that read this as zero or went back to the catalog's figure
    // would be noticed.
    typeInto("drawW" + at, "x");
    EXPECT_DOUBLE_EQ(session->plan().parts[fridge].spec.drawW, 55) << "what is not a number changes nothing";
    // Typing "55" passes through 5 on the way, yet one undo returns to 40. The "x" must not have
    // made a step either, or this undo would leave the draw at 55.
    ASSERT_TRUE(session->undo()) << "the draw typed, one step";
    EXPECT_DOUBLE_EQ(session->plan().parts[fridge].spec.drawW, 40);
    ASSERT_TRUE(session->undo()) << "the position typed, one step";
    // `placeFridge` put the part at 3.5; the check asks only that the typed 2.5 is gone.
    EXPECT_NE(session->plan().parts[fridge].positionM.x, 2.5);
}

TEST_F(PlanModeTest, ABanksCapacityReachesTheStoreAndAClampIsSaid) {
    openPlanMode();
    const std::size_t bank = placed("lfp-bank");
    select(bank);
    // Typed a digit at a time, so the bank is briefly 1, 15 and 150 Ah before it passes what the
    // store can hold.
    typeInto("capacityAh:" + std::to_string(bank), "1500");
    EXPECT_DOUBLE_EQ(session->plan().parts[bank].spec.capacityAh, 1500);
    EXPECT_EQ(store.batteryAh(), 1000) << "the store's slider holds 1000 Ah at most";
    EXPECT_TRUE(host.hasText("The plan's 1500 Ah bank shows as 1000 Ah, the slider's most"));
    EXPECT_DOUBLE_EQ(session->plan().parts[bank].spec.capacityAh, 1500) << "the plan keeps its own figure";
    // Compared exactly, unlike the other water checks: a value taken through the plan and back
    // could differ in its last digits, and an edit to the bank must not send the water that way.
    EXPECT_EQ(store.waterTankGallons(), 36) << "the water, which the edit did not change, stays exactly the store's";

    // The water slider moved afterwards leaves the plan's bank as it is.
    const std::size_t water = host.all(ui::ElementKind::slider).size() - 2;  // the dock's two come last
    host.moveSlider(water, 20);
    ASSERT_EQ(store.waterTankGallons(), 20);
    EXPECT_NEAR(*trailwick::plan::planFreshWaterGallons(session->plan()), 20, 1e-9);
    // The store still holds the limited 1000 Ah. Moving the water must not write that back over
    // the plan's 1500.
    EXPECT_DOUBLE_EQ(session->plan().parts[bank].spec.capacityAh, 1500);
}

TEST_F(PlanModeTest, APlanCodeCopiesAndAPasteThatDoesNotVerifyIsRefused) {
    openPlanMode();
    ASSERT_TRUE(host.press("Copy plan code"));
    const std::string code = host.desktop().clipboard;
    EXPECT_EQ(code.rfind("TW3P1-", 0), 0u);
    EXPECT_TRUE(host.hasText(fmt::format("The plan's code is on the clipboard ({} characters)", code.size())));

    const trailwick::plan::BuildPlan before = session->plan();
    std::string damaged = code;
    // Changes one character a little past the middle, well after the prefix. Choosing B where
    // there was an A, and A otherwise, makes sure that the code really differs.
    damaged[damaged.size() / 2 + 10] = damaged[damaged.size() / 2 + 10] == 'A' ? 'B' : 'A';
    // Three ways to be wrong: one character changed, the end cut off, and a code with a different
    // prefix.
    for (const std::string& bad : {damaged, code.substr(0, code.size() - 5), std::string("OV3D-0000-AAAA")}) {
        host.desktop().clipboard = bad;
        ASSERT_TRUE(host.press("Paste plan code"));
        trailwick::plan::PlanCode::Problem problem;
        // Decoding the same text here gives the message the panel is expected to show, so the test
        // does not repeat the wording of each refusal.
        EXPECT_FALSE(trailwick::plan::PlanCode::decode(bad, session->catalog(), problem));
        EXPECT_TRUE(host.hasText(problem.message)) << problem.message;
        EXPECT_EQ(session->plan(), before) << "the plan is untouched";
    }

    // The plan is made to differ from the copied one first. Otherwise the comparison after the
    // paste would pass even if pasting did nothing.
    ASSERT_TRUE(session->removePart(0));
    host.desktop().clipboard = code;
    ASSERT_TRUE(host.press("Paste plan code"));
    EXPECT_EQ(session->plan(), before);
    EXPECT_TRUE(host.hasText(fmt::format("Pasted a plan of {} parts (Ctrl+Z takes it back)", before.parts.size())));
}

TEST_F(PlanModeTest, TheTopButtonTurnsTheTopViewOnAndOff) {
    openPlanMode();
    ASSERT_TRUE(host.press("Top view"));
    EXPECT_TRUE(session->topView());
    // The button is found by its new label, so this press also checks that the label changed when
    // the top view came on.
    ASSERT_TRUE(host.press("Back to the scene camera"));
    EXPECT_FALSE(session->topView());
}

TEST(ArrowAxes, EachArrowMovesAlongTheVansAxisNearestToItOnScreen) {
    using trailwick::ArrowAxes;
    using trailwick::plan::Vec3;
    // A camera's three directions and the arrows they should give. The first two numbers of
    // `expected` are the x and y step of the right arrow, the last two those of the up arrow.
    struct Row {
        const char* name;
        Vec3 right, up, forward;  // the camera's, in the van's frame
        ArrowAxes expected;
    };
    const double s = std::sqrt(0.5);
    // In the van's frame x grows toward the rear and y toward the right side. The right arrow
    // takes the stronger of x and y in the camera's right: (0.78, 0.64) gives x. The up arrow does
    // the same with the camera's up, so (0, -0.3, 0.95) gives -y however large its vertical part
    // is. Where up is purely vertical, the forward direction is used. The last row has no
    // horizontal part in any direction and falls back to the default.
    const Row rows[] = {
        // From above, the front on the left and the right side at the top.
        {"the top view", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, 0, 1}},
        // From the right side, a little above: the front on the screen's right.
        {"the scene camera", {-1, 0, 0}, {0, -0.3, 0.95}, {0, -0.95, -0.3}, {-1, 0, 0, -1}},
        {"level with the floor: up is the way it looks", {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {-1, 0, 0, -1}},
        {"from behind", {0, 1, 0}, {-0.3, 0, 0.95}, {-0.95, 0, -0.3}, {0, 1, -1, 0}},
        {"nearer the length than the width", {s * 1.1, s * 0.9, 0}, {-0.1, 0.3, 0.9}, {0, 1, 0}, {1, 0, 0, 1}},
        {"no camera to speak of keeps the default", {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, ArrowAxes{}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(trailwick::arrowAxesFor(row.right, row.up, row.forward), row.expected) << row.name;
    }
}

TEST_F(PlanModeTest, TheArrowsFollowTheViewTheRootViewIsGiven) {
    // These axes differ from the ones the editing keys test sees, where right moves the part along
    // y, so the checks below fail if the view does not ask this function.
    view.arrowAxes = [] { return trailwick::ArrowAxes{1, 0, 0, 1}; };  // the top view's
    openPlanMode();
    const std::size_t fridge = placeFridge();
    select(fridge);
    const trailwick::plan::Vec3 start = session->plan().parts[fridge].positionM;
    host.key(named("right"));
    host.key(named("up"));
    // The steps are the usual 1 cm; only the axis each arrow moves along has changed.
    EXPECT_NEAR(session->plan().parts[fridge].positionM.x, start.x + 0.01, 1e-9) << "right: rearward";
    EXPECT_NEAR(session->plan().parts[fridge].positionM.y, start.y + 0.01, 1e-9) << "up: to the right side";
}
