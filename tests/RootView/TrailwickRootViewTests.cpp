/*
 * Drives the root view through a headless host at the minimum window size, with a real store
 * behind it, and checks what is shown against what the store holds. Presses, slider moves and keys
 * go in through the host, change the store, and come back as new texts, colours and frames. The
 * fixture replaces the view's wall clock with a number that the tests set, which makes the key
 * debounce repeatable. Every fixture test starts from a new store: bed down, 36 gallons, 600 Ah,
 * clear sky.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/UITestHost.h"
#include "Trailwick3D/FigureTexts.h"
#include "Trailwick3D/TrailwickRootView.h"
#include "Trailwick3D/TrailwickStore.h"

namespace ui = orvane::platform::ui;
using trailwick::TrailwickRootView;
using trailwick::TrailwickStore;
using ui::Color;
using ui::KeyPress;
using ui::KeyResult;

namespace {

class RootViewTest : public ::testing::Test {
protected:
    // The view is built on the store, and the host's lambda calls the view, so the members are
    // declared in that order. The clock lambda reads the member at each call; a test moves time by
    // assigning to it.
    RootViewTest()
        : view(store),
          host({TrailwickRootView::kMinimumWidth, TrailwickRootView::kMinimumHeight},
               [this](ui::BuildContext& ctx) { return view.body(ctx); }) {
        view.wallClock = [this] { return clock; };
    }

    std::string banner() { return store.statusBanner(); }

    // Returns null when the title is found on no button. The pointer leads into the host's element
    // tree, so the tests use it at once and look it up again after an action.
    const ui::Element* buttonTitled(const std::string& title) {
        // The button, not the slider caption that may show the same text.
        for (const auto& found : host.findAllText(title)) {
            if (found.control() && found.control()->kind == ui::ElementKind::button) return found.control();
        }
        return nullptr;
    }

    // Takes the colour from the search result of the button's caption. A missing button gives
    // nullopt, which equals no colour, so a comparison fails instead of crashing.
    std::optional<Color> buttonBackground(const std::string& title) {
        for (const auto& found : host.findAllText(title)) {
            if (found.control() && found.control()->kind == ui::ElementKind::button) return found.backgroundColor();
        }
        return std::nullopt;
    }

    TrailwickStore store;
    double clock = 1000.0;
    TrailwickRootView view;
    ui::UITestHost host;
};

}  // namespace

TEST_F(RootViewTest, StartShowsEveryFigureInItsColour) {
    struct Row {
        const char* text;
        Color color;
    };
    const Row rows[] = {
        {"Trailwick 3D", Color::white},
        {"Axle 46/54 \u00B7 502 kg Build \u00B7 488W MPPT", Color::orange},
        {"12.8d Off-Grid", Color::yellow},
        {"46% F / 54% R", Color::mint},
        {"488 W", Color::yellow},
        {"AXLE SPLIT", Color::white.opacity(0.72f)},
        {"ROOF MPPT", Color::white.opacity(0.72f)},
        {"600Ah", Color::orange},
    };
    for (const auto& row : rows) {
        const auto found = host.findText(row.text);
        ASSERT_TRUE(found) << row.text;
        EXPECT_EQ(found.color(), row.color) << row.text;
    }
    EXPECT_EQ(host.findText("Trailwick 3D")->resolvedFont, ui::Font::system(19, ui::FontWeight::bold, ui::FontDesign::rounded));

    // "Water 36g" appears twice: on the button and as the cyan slider caption.
    const auto water = host.findAllText("Water 36g");
    ASSERT_EQ(water.size(), 2u);
    EXPECT_TRUE(water[0].control() != nullptr || water[1].control() != nullptr);
    for (const auto& w : water) {
        // The text that has no control around it is the caption next to the slider; the one on the
        // button has the button's own colour and is checked elsewhere.
        if (!w.control()) {
            EXPECT_EQ(w.color(), Color::cyan);
        }
    }
}

TEST_F(RootViewTest, BuildButtonsShowTheirActiveState) {
    struct Row {
        const char* title;
        bool active;
    };
    const Row rows[] = {{"Murphy Bed", true}, {"Water 36g", true}, {"Clear Sky", false}};
    for (const auto& row : rows) {
        ASSERT_NE(buttonTitled(row.title), nullptr) << row.title;
        EXPECT_EQ(buttonBackground(row.title), row.active ? Color::orange : Color::white.opacity(0.14f)) << row.title;
        for (const auto& found : host.findAllText(row.title)) {
            if (found.control()) {
                EXPECT_EQ(found.color(), row.active ? Color::black : Color::white) << row.title;
            }
        }
    }
    // The clear-sky button carries the sun symbol (as does the badge).
    int suns = 0;
    // The comparison yields 0 or 1, so the sum is the number of sun symbols: one on the button and
    // one in the badge.
    for (const auto& s : host.all(ui::ElementKind::symbol)) suns += s->text == "sun.max.fill";
    EXPECT_EQ(suns, 2);
    EXPECT_TRUE(host.findSymbol("bed.double.fill"));
    EXPECT_TRUE(host.findSymbol("drop.fill"));
}

TEST_F(RootViewTest, WaterButtonCyclesBetweenEightAndFortyTwo) {
    // The title is part of the state: after the press the same button is called "Water 8g", and
    // the next press must look for that name. The cycle runs 36, 8, 42, and 8 gallons counts as
    // inactive.
    ASSERT_TRUE(host.press("Water 36g"));
    ASSERT_NE(buttonTitled("Water 8g"), nullptr);
    EXPECT_EQ(buttonBackground("Water 8g"), Color::white.opacity(0.14f));
    EXPECT_EQ(host.findAllText("Water 8g").size(), 2u);  // the slider caption follows

    ASSERT_TRUE(host.press("Water 8g"));
    ASSERT_NE(buttonTitled("Water 42g"), nullptr);
    EXPECT_EQ(buttonBackground("Water 42g"), Color::orange);
}

TEST_F(RootViewTest, CloudButtonSwapsTitleAndSymbol) {
    ASSERT_TRUE(host.press("Clear Sky"));
    ASSERT_NE(buttonTitled("Cloud Deck"), nullptr);
    EXPECT_TRUE(host.findSymbol("cloud.sun.fill"));
    EXPECT_EQ(buttonBackground("Cloud Deck"), Color::orange);
    ASSERT_TRUE(host.press("Murphy Bed"));
    EXPECT_FALSE(store.murphyBedDown());
    EXPECT_EQ(buttonBackground("Murphy Bed"), Color::white.opacity(0.14f));
}

TEST_F(RootViewTest, BatterySliderStepsByHundredAndRefreshesTheBanner) {
    struct Row {
        const char* name;
        double dragTo;
        double expectedAh;
        const char* caption;
    };
    // Values snap to steps of 100 and are held between 200 and 1000. The 850 row fixes the tie: it
    // goes up to 900, where rounding to the even step would give 800.
    const Row rows[] = {
        {"up to a step", 730, 700, "700Ah"},
        {"half a step rounds away", 850, 900, "900Ah"},
        {"beyond the top", 1234, 1000, "1000Ah"},
        {"below the bottom", 10, 200, "200Ah"},
        {"back to start", 600, 600, "600Ah"},
    };
    for (const auto& row : rows) {
        host.moveSlider(1, row.dragTo);
        EXPECT_EQ(store.batteryAh(), row.expectedAh) << row.name;
        EXPECT_TRUE(host.hasText(row.caption)) << row.name;
        // A new store given the expected value directly supplies the banner to compare with. It is
        // refreshed by hand, so equality shows that moving the slider also refreshes the status,
        // not just the battery value.
        TrailwickStore reference;
        reference.setBatteryAh(row.expectedAh);
        reference.refreshStatus();
        EXPECT_EQ(banner(), reference.statusBanner()) << row.name;
        EXPECT_TRUE(host.hasText(banner())) << row.name;
    }
}

TEST_F(RootViewTest, WaterSliderStepsByOneAndRefreshesTheBanner) {
    host.moveSlider(0, 12.4);
    EXPECT_EQ(store.waterTankGallons(), 12.0);
    EXPECT_TRUE(host.hasText("Water 12g"));
    TrailwickStore reference;
    reference.setWaterTankGallons(12);
    reference.refreshStatus();
    EXPECT_EQ(banner(), reference.statusBanner());
    // The slider reaches 45, further than the 42 at which the button's cycle ends.
    host.moveSlider(0, 99);
    EXPECT_EQ(store.waterTankGallons(), 45.0);
}

TEST_F(RootViewTest, KeyDispatchTable) {
    struct Step {
        const char* name;
        std::string key;
        KeyPress::Phase phase;
        double at;
        KeyResult expected;
        bool bedDown, cloudy;
        double gallons;
    };
    using P = KeyPress::Phase;
    // Times are offsets from 1000 s. Space is accepted at 0.0, ignored at 0.1 and accepted at 0.2,
    // so the 0.14 s run from the last accepted press; counted from the ignored one, 0.1 s would be
    // too short. The repeat at 0.5 leaves no mark either, or the step at 0.2 would fail. Different
    // keys at 1.0 do not block each other, so the interval is kept per key, with "r" and "R"
    // sharing one.
    const Step steps[] = {
        {"space toggles the bed", " ", P::down, 0.0, KeyResult::handled, false, false, 36},
        {"space again within 0.14 s passes on", " ", P::down, 0.1, KeyResult::ignored, false, false, 36},
        {"holding space does not repeat", " ", P::repeat, 0.5, KeyResult::ignored, false, false, 36},
        {"space after the interval", " ", P::down, 0.2, KeyResult::handled, true, false, 36},
        {"1 cycles the water", "1", P::down, 1.0, KeyResult::handled, true, false, 8},
        {"2 toggles the clouds", "2", P::down, 1.0, KeyResult::handled, true, true, 8},
        {"r is consumed", "r", P::down, 1.0, KeyResult::handled, true, true, 8},
        {"R counts as r (debounced)", "R", P::down, 1.05, KeyResult::ignored, true, true, 8},
        {"V counts as v", "V", P::down, 1.0, KeyResult::handled, true, true, 8},
        {"m is consumed", "m", P::down, 1.0, KeyResult::handled, true, true, 8},
        {"t is consumed", "t", P::down, 1.0, KeyResult::handled, true, true, 8},
        {"3 is consumed", "3", P::down, 1.0, KeyResult::handled, true, true, 8},
        {"4 is consumed", "4", P::down, 1.0, KeyResult::handled, true, true, 8},
        {"other keys pass on", "x", P::down, 1.0, KeyResult::ignored, true, true, 8},
        {"1 again later cycles up", "1", P::down, 2.0, KeyResult::handled, true, true, 42},
        {"key-up is not handled", "1", P::up, 3.0, KeyResult::ignored, true, true, 42},
    };
    for (const auto& s : steps) {
        // Set before the key is sent, as the debounce reads the time while handling it.
        clock = 1000.0 + s.at;
        EXPECT_EQ(host.key(s.key, s.phase), s.expected) << s.name;
        EXPECT_EQ(store.murphyBedDown(), s.bedDown) << s.name;
        EXPECT_EQ(store.solarCloudCover(), s.cloudy) << s.name;
        EXPECT_EQ(store.waterTankGallons(), s.gallons) << s.name;
    }
    EXPECT_NE(buttonTitled("Cloud Deck"), nullptr);
}

TEST_F(RootViewTest, ReevaluatesOnlyWhenAReadPropertyChanges) {
    auto& h = host.host();
    const auto start = h.evaluationCount();
    // Ten steps come before a single update, so one changed property that the view reads would be
    // enough to raise the count.
    for (int i = 0; i < 10; ++i) store.step(1.0f / 60.0f);
    host.update();
    EXPECT_EQ(h.evaluationCount(), start) << "clear sky: stepping changes nothing shown";

    store.toggleClouds();
    host.update();
    const auto cloudy = h.evaluationCount();
    EXPECT_GT(cloudy, start);
    // Here each step gets its own update, since several changes before one update would not show
    // that each step leads to an evaluation. Exactly one per step is expected.
    for (int i = 0; i < 3; ++i) {
        store.step(1.0f / 60.0f);
        host.update();
    }
    EXPECT_EQ(h.evaluationCount(), cloudy + 3) << "under clouds the watts follow the simulation time";
}

TEST_F(RootViewTest, LayoutAtTheMinimumWindowSize) {
    const ui::Rect window{0, 0, TrailwickRootView::kMinimumWidth, TrailwickRootView::kMinimumHeight};
    const auto title = host.findText("Trailwick 3D").frame();
    const auto badge = host.findText("12.8d Off-Grid").frame();
    const auto axle = host.findText("46% F / 54% R").frame();
    const auto bed = buttonTitled("Murphy Bed")->frame;
    const auto water = buttonTitled("Water 36g")->frame;
    const auto sky = buttonTitled("Clear Sky")->frame;
    for (const auto& r : {title, badge, axle, bed, water, sky}) EXPECT_TRUE(window.contains(r));
    // Top bar above the telemetry row above the dock; badge at the right.
    EXPECT_LT(title.maxY(), axle.y);
    EXPECT_LT(axle.maxY(), bed.y);
    EXPECT_GT(badge.x, window.width * 0.75f);
    EXPECT_GT(bed.y, window.height * 0.75f);
    // The three dock buttons share the width equally.
    EXPECT_NEAR(bed.width, water.width, 0.5f);
    EXPECT_NEAR(water.width, sky.width, 0.5f);
    EXPECT_GT(bed.width, 250.0f);
    // Sliders take what the captions leave.
    const auto sliders = host.all(ui::ElementKind::slider);
    ASSERT_EQ(sliders.size(), 2u);
    EXPECT_NEAR(sliders[0].frame().width, sliders[1].frame().width, 1.0f);
    EXPECT_GT(sliders[0].frame().width, 300.0f);
    // The tints tell which slider is which: index 0 is water, in the cyan of its caption, and
    // index 1 is the battery, in orange. The moveSlider calls in the other tests rely on this
    // order.
    EXPECT_EQ(sliders[0]->resolvedTint, Color::cyan);
    EXPECT_EQ(sliders[1]->resolvedTint, Color::orange);
    EXPECT_TRUE(host.host().prefersDarkScheme());
}

TEST(RootViewText, Formats) {
    EXPECT_EQ(trailwick::offGridBadgeText(12.84), "12.8d Off-Grid");
    EXPECT_EQ(trailwick::offGridBadgeText(14.0), "14.0d Off-Grid");
    // Gallons are cut off, not rounded: 41.99 shows as 41, where rounding would give 42.
    EXPECT_EQ(trailwick::waterText(41.99), "Water 41g");
    EXPECT_EQ(trailwick::waterText(0.0), "Water 0g");
}

TEST_F(RootViewTest, KeysAreDebouncedByTheTimeTheyWerePressed) {
    // Presses that waited together for a slow frame reach the view at one
    // wall-clock moment; each carries the time it was pressed.
    struct Row {
        const char* name;
        double spacing;
        int presses;
        int toggles;
    };
    // Against the 0.14 s interval, 150 ms lets all five presses through. At 100 ms the second
    // press is too early, but the third comes 0.2 s after the first, the last one accepted, which
    // gives two toggles.
    const Row rows[] = {
        {"five presses 150 ms apart", 0.15, 5, 5},
        {"three presses 100 ms apart", 0.10, 3, 2},
    };
    double t = 5000;
    for (const Row& row : rows) {
        // Ten seconds between the rows keep the last press of one row from blocking the first of
        // the next.
        t += 10;
        int toggles = 0;
        for (int i = 0; i < row.presses; ++i) {
            KeyPress press;
            press.characters = " ";
            // The fixture's clock stays at 1000 throughout. If the view used it instead of this
            // time, every press after the first would look simultaneous and be dropped.
            press.time = t + i * row.spacing;
            const bool before = store.murphyBedDown();
            host.host().key(press);
            toggles += store.murphyBedDown() != before;
        }
        EXPECT_EQ(toggles, row.toggles) << row.name;
    }
}

TEST_F(RootViewTest, SlidersStayPutWhileTheirLabelsChange) {
    // The captions keep the width of their widest value, so a knob being
    // dragged does not slide away from the pointer.
    auto frames = [this] {
        std::vector<ui::Rect> out;
        for (const auto& s : host.all(ui::ElementKind::slider)) out.push_back(s.frame());
        return out;
    };
    // Starts from the shortest captions, one digit and three digits. Going to 10 and 1000 adds a
    // digit to each, which would shrink the sliders if the captions took just the width they need.
    host.moveSlider(0, 9);
    host.moveSlider(1, 200);
    const auto narrow = frames();
    host.moveSlider(0, 10);
    EXPECT_EQ(frames(), narrow) << "Water 9g to Water 10g";
    host.moveSlider(1, 1000);
    EXPECT_EQ(frames(), narrow) << "200Ah to 1000Ah";
}
