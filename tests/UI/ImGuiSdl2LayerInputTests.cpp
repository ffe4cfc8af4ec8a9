// Pointer input through the window's interface layer: each press, release
// and held move is applied as it comes, with no frame drawn in between, so
// nothing faster than the frame rate is lost; what the interface leaves goes
// to the hosted 3D view, and a drag from a drag source is handed to the 3D
// view it passes over. Runs offscreen when there is no display.

#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Core/MainQueue.h"
#include "Platform/UI/ImGui/ImGuiSdl2Layer.h"
#include "Platform/Window/Sdl2DesktopServices.h"
#include "Platform/Window/Window.h"

namespace platform = orvane::platform;
namespace ui = orvane::platform::ui;
using ui::items;

namespace {

// Stands in for the 3D view: remembers what reached it.
class RecordingScene final : public ui::SceneHost {
public:
    bool prepare(ui::Rect, ui::Size, ui::Size) override { return false; }
    void draw() override {}
    void pointer(const ui::PointerEvent& e) override { events.push_back(e); }
    void drag(const ui::SceneDrag& d) override { drags.push_back(d); }
    std::string hoverLabel() const override { return label; }
    // Kept in order of arrival, so tests can index them; a test with several parts clears the list
    // between them.
    std::vector<ui::PointerEvent> events;
    std::vector<ui::SceneDrag> drags;
    std::string label;
};

// Fields not set here keep their defaults, so a wheel event still needs its scrollY from the
// caller.
ui::PointerEvent pointerAt(ui::PointerEvent::Kind kind, ui::Point p, int clickCount = 1) {
    ui::PointerEvent e;
    e.kind = kind;
    e.position = p;
    e.clickCount = clickCount;
    return e;
}

class LayerInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::WindowConfig config;
        config.width = 960;
        config.height = 680;
        const char* display = std::getenv("DISPLAY");
        // An empty DISPLAY counts as no display, just like an unset one.
        config.offscreen = !(display && *display);
        std::string error;
        window = platform::Window::open(config, error);
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, so it
        // has to cope with pointers that were never filled.
        ASSERT_TRUE(window) << error;
        desktop = std::make_unique<platform::Sdl2DesktopServices>(*window, queue.link());
        layer = std::make_unique<ui::ImGuiSdl2Layer>(
            [this](ui::BuildContext&) {
                // The binding reads and writes the fixture's own field, so a test sees a new value
                // as soon as the slider sets it, without drawing a frame.
                ui::Binding<double> value{[this] { return gallons; }, [this](const double& v) { gallons = v; }};
                // The scene lies behind the controls and fills what they leave. The spacer takes
                // up the rest of the column's height, which keeps the controls near the top and
                // the lower part of the window free for the scene tests.
                return ui::zstack(
                    ui::Alignment::center(),
                    items(ui::hosted3D(scene),
                          ui::vstack(10, ui::HorizontalAlignment::center,
                                     items(ui::button(ui::text("Tap").frameFixed(200, 40), [this] { ++taps; })
                                               .dragSource("fridge-12v-65l"),
                                           ui::slider(std::move(value), 0, 45, 1).frameFixed(450, std::nullopt),
                                           ui::textField("Code", {[this] { return typed; },
                                                                  [this](const std::string& t) { typed = t; }})
                                               .frameFixed(300, std::nullopt),
                                           ui::spacer()))));
            },
            queue, *desktop);
        ui::ImGuiSdl2LayerConfig lc;
        lc.sdlWindow = window->nativeWindow();
        lc.glContext = window->nativeContext();
        ASSERT_TRUE(layer->start(lc, error)) << error;
        frame();
        frame();  // fonts built, layout settled
        // The rectangles are copied once, after layout has settled, and the tests aim at them from
        // then on. This relies on there being one control of each kind and on no test moving them;
        // a second button would overwrite the first one's frame.
        ui::forEachElement(layer->host().root(), [this](const ui::Element& e) {
            if (e.kind == ui::ElementKind::button) button = e.frame;
            if (e.kind == ui::ElementKind::slider) slider = e.frame;
            if (e.kind == ui::ElementKind::textField) field = e.frame;
        });
    }
    void TearDown() override {
        // The layer goes first because it was started on this window's native handle and GL
        // context.
        layer.reset();
        window.reset();
    }
    void frame() {
        // The first size matches the window's configured 960 by 680 and is the space pointer
        // positions are given in; the second is the framebuffer's size in pixels, which can be
        // larger on a high-density display.
        layer->frame({960, 680}, {static_cast<float>(window->framebufferWidth()),
                                  static_cast<float>(window->framebufferHeight())});
        window->present();
    }

    platform::MainQueue queue;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::Sdl2DesktopServices> desktop;
    // The view builder captures the fixture and uses members declared below this one, such as
    // scene and taps. TearDown resets the layer before those members are destroyed.
    std::unique_ptr<ui::ImGuiSdl2Layer> layer;
    RecordingScene scene;
    int taps = 0;
    // The cancelled drag test compares against this starting value, so the two must change
    // together.
    double gallons = 36;
    std::string typed;
    ui::Rect button, slider, field;
};

}  // namespace

TEST_F(LayerInputTest, ClicksBetweenTwoFramesAllCount) {
    const ui::Point p{button.midX(), button.midY()};
    for (int i = 0; i < 6; ++i) {
        // No frame is drawn inside the loop. If presses were only sampled once a frame, the six
        // pairs would merge and taps would fall short of 6.
        layer->pointer(pointerAt(ui::PointerEvent::Kind::down, p));
        layer->pointer(pointerAt(ui::PointerEvent::Kind::up, p));
    }
    EXPECT_EQ(taps, 6);
    // A press that slides off the button before its release is no click.
    layer->pointer(pointerAt(ui::PointerEvent::Kind::down, p));
    // The button is 40 high and the press is at its middle, so 200 further down is well outside
    // it.
    layer->pointer(pointerAt(ui::PointerEvent::Kind::move, {p.x, p.y + 200}));
    layer->pointer(pointerAt(ui::PointerEvent::Kind::up, {p.x, p.y + 200}));
    EXPECT_EQ(taps, 6);
    EXPECT_TRUE(scene.events.empty()) << "the interface kept them all";
}

TEST_F(LayerInputTest, AHeldBackSpaceRepeatsOnlyAsTheDesktopRepeatsIt) {
    typed = "ABCDEFGH";
    // The text was changed behind the field's back; a frame lets the field take it up before it
    // gets the focus.
    frame();
    const ui::Point p{field.midX(), field.midY()};
    // The click gives the field the keyboard focus, and the frame after it lets the layer report
    // that it wants text.
    layer->pointer(pointerAt(ui::PointerEvent::Kind::down, p));
    layer->pointer(pointerAt(ui::PointerEvent::Kind::up, p));
    frame();
    ASSERT_TRUE(layer->wantsTextInput());
    // Each key change takes two calls: the native event carries the key itself, and the call to
    // key tells the layer whether it went down or up.
    auto backSpace = [this](bool down, bool repeat) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
        e.key.keysym.sym = SDLK_BACKSPACE;
        layer->processNativeEvent(&e);
        layer->key(down);
    };
    backSpace(true, false);
    // A slow frame while the key is down (a busy machine) repeats nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // The 400 ms pause is longer than ImGui's default delay before a held key repeats, so a repeat
    // timed by ImGui would delete more than the H here.
    frame();
    EXPECT_EQ(typed, "ABCDEFG");
    // The desktop's own repeat does.
    backSpace(true, true);
    // The repeat and the release both arrive before the next frame, and the repeat must still
    // delete its one letter, the G.
    backSpace(false, false);
    frame();
    EXPECT_EQ(typed, "ABCDEF");
}

TEST_F(LayerInputTest, ASliderFollowsEveryMoveBetweenFrames) {
    const float y = slider.midY();
    // The end lies 4 past the slider's right edge so that the last moves reach the maximum. The
    // sweep goes 4 at a time, while 45 steps over a width of 450 are about 10 apart, so no step
    // can be jumped over.
    const float start = slider.x + 4, end = slider.maxX() + 4;
    layer->pointer(pointerAt(ui::PointerEvent::Kind::down, {start, y}));  // the track's end: 0 at once
    // Read after the press, so the list begins with 0 and not with the initial 36.
    std::vector<double> seen{gallons};
    for (float x = start; x <= end; x += 4) {
        layer->pointer(pointerAt(ui::PointerEvent::Kind::move, {x, y}));
        // Several moves fall within one step; only a changed value is noted, which leaves one
        // entry per step.
        if (gallons != seen.back()) seen.push_back(gallons);
    }
    layer->pointer(pointerAt(ui::PointerEvent::Kind::up, {end, y}));
    std::vector<double> everyStep;
    for (int g = 0; g <= 45; ++g) everyStep.push_back(g);
    // Whole-list equality also catches a value that is skipped, comes twice or goes backwards.
    EXPECT_EQ(seen, everyStep);
}

TEST_F(LayerInputTest, WhatTheInterfaceLeavesGoesToTheScene) {
    using Kind = ui::PointerEvent::Kind;
    // The widest control is 450, so the centred column starts near x = 255 in a window 960 wide; x
    // = 100 is clear of it.
    const ui::Point open{100, 600};
    // A double-click on the scene reaches it with its click count.
    layer->pointer(pointerAt(Kind::down, open, 1));
    layer->pointer(pointerAt(Kind::up, open));
    layer->pointer(pointerAt(Kind::down, open, 2));
    layer->pointer(pointerAt(Kind::up, open));
    ASSERT_EQ(scene.events.size(), 4u);
    // The order is down, up, down, up, so index 2 is the second press.
    EXPECT_EQ(scene.events[2].clickCount, 2);

    // A drag that begins on the scene stays with it across the button and
    // presses nothing there.
    scene.events.clear();
    layer->pointer(pointerAt(Kind::down, open));
    layer->pointer(pointerAt(Kind::move, {button.midX(), button.midY()}));
    layer->pointer(pointerAt(Kind::up, {button.midX(), button.midY()}));
    // All three events arrive, although the last two are over the button: the press decides who
    // gets the rest of the gesture.
    EXPECT_EQ(scene.events.size(), 3u);
    EXPECT_EQ(taps, 0);

    // The wheel over the scene turns its camera; over the interface it does not.
    scene.events.clear();
    ui::PointerEvent wheel = pointerAt(Kind::scroll, open);
    wheel.scrollY = 1;
    layer->pointer(wheel);
    // Only the position differs from the first wheel event, so the single recorded event shows
    // that position decides where the wheel goes.
    wheel.position = {button.midX(), button.midY()};
    layer->pointer(wheel);
    ASSERT_EQ(scene.events.size(), 1u);
    EXPECT_EQ(scene.events[0].kind, Kind::scroll);
}

TEST_F(LayerInputTest, APointerThatLeftTheWindowIsOverNothing) {
    using Kind = ui::PointerEvent::Kind;
    const ui::Point over{button.midX(), button.midY()};
    auto windowEvent = [this](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        layer->processNativeEvent(&e);
    };
    layer->pointer(pointerAt(Kind::move, over));
    EXPECT_TRUE(layer->pointerInWindow());
    // SDL's last move, to the window's corner, is handled after its leave.
    windowEvent(SDL_WINDOWEVENT_LEAVE);
    // The position (0, 0) is itself inside the window, so the layer cannot judge by coordinates
    // alone; after a leave, a move must not count as a return until an enter event comes.
    layer->pointer(pointerAt(Kind::move, {0, 0}));
    EXPECT_FALSE(layer->pointerInWindow());
    windowEvent(SDL_WINDOWEVENT_ENTER);
    layer->pointer(pointerAt(Kind::move, over));
    EXPECT_TRUE(layer->pointerInWindow());
}

TEST_F(LayerInputTest, TheLayerIsAtRestOnceAFrameChangesNothing) {
    using Kind = ui::PointerEvent::Kind;
    // Passing true makes the layer draw only if something changed, and the result tells whether it
    // did.
    auto frameIfChanged = [this] {
        return layer->frame({960, 680}, {static_cast<float>(window->framebufferWidth()),
                                         static_cast<float>(window->framebufferHeight())},
                            true);
    };
    // The result is ignored because something may still be pending from SetUp; the next call is
    // the one that must find nothing to do.
    frameIfChanged();
    EXPECT_FALSE(frameIfChanged());
    EXPECT_TRUE(layer->atRest());
    // The button lights under the pointer: that frame is drawn, the next not.
    layer->pointer(pointerAt(Kind::move, {button.midX(), button.midY()}));
    EXPECT_TRUE(frameIfChanged());
    // Having just drawn is not rest: it takes a further frame that finds no change.
    EXPECT_FALSE(layer->atRest());
    EXPECT_FALSE(frameIfChanged());
    EXPECT_TRUE(layer->atRest());
    // The views asked to evaluate again: something is still to come.
    layer->host().invalidate();
    EXPECT_FALSE(layer->atRest());
}

TEST_F(LayerInputTest, ADragFromADragSourceLandsInTheSceneAndPressesNothing) {
    using Kind = ui::PointerEvent::Kind;
    using Drag = ui::SceneDrag::Kind;
    const ui::Point onButton{button.midX(), button.midY()};
    const ui::Point open{100, 600};
    layer->pointer(pointerAt(Kind::down, onButton));
    // A shift of 2 stays below the distance that turns a press into a drag, while the later shift
    // of 40 exceeds it yet stays on the button, which reaches 100 to either side of its middle.
    layer->pointer(pointerAt(Kind::move, {onButton.x + 2, onButton.y}));
    EXPECT_TRUE(scene.drags.empty()) << "a press that barely moves is not a drag yet";
    layer->pointer(pointerAt(Kind::move, {onButton.x + 40, onButton.y}));  // still over the interface
    layer->pointer(pointerAt(Kind::move, open));
    layer->pointer(pointerAt(Kind::move, {open.x + 10, open.y}));
    layer->pointer(pointerAt(Kind::up, {open.x + 10, open.y}));
    // Five events follow the press, but only the two moves over the scene and the release there
    // are reported; the moves on the button tell the scene nothing.
    ASSERT_EQ(scene.drags.size(), 3u);
    EXPECT_EQ(scene.drags[0].kind, Drag::over);
    EXPECT_EQ(scene.drags[0].payload, "fridge-12v-65l");
    EXPECT_FLOAT_EQ(scene.drags[0].position.x, open.x);
    EXPECT_EQ(scene.drags[1].kind, Drag::over);
    EXPECT_EQ(scene.drags[2].kind, Drag::drop);
    EXPECT_FLOAT_EQ(scene.drags[2].position.x, open.x + 10);
    EXPECT_EQ(taps, 0) << "the element was let go unpressed";
    EXPECT_TRUE(scene.events.empty()) << "a drag from the interface is not a pointer event of the scene";

    // The button still presses, and the interface works as before.
    layer->pointer(pointerAt(Kind::down, onButton));
    // A finished drag must leave no state behind that would swallow the next ordinary click.
    layer->pointer(pointerAt(Kind::up, onButton));
    EXPECT_EQ(taps, 1);
}

TEST_F(LayerInputTest, ADragReleasedOverTheInterfaceIsCancelled) {
    using Kind = ui::PointerEvent::Kind;
    using Drag = ui::SceneDrag::Kind;
    const ui::Point onButton{button.midX(), button.midY()};
    layer->pointer(pointerAt(Kind::down, onButton));
    // One long move both starts the drag and enters the scene, which gives the first of the three
    // records.
    layer->pointer(pointerAt(Kind::move, {100, 600}));
    layer->pointer(pointerAt(Kind::move, {slider.midX(), slider.midY()}));
    layer->pointer(pointerAt(Kind::up, {slider.midX(), slider.midY()}));
    ASSERT_EQ(scene.drags.size(), 3u);
    EXPECT_EQ(scene.drags[1].kind, Drag::out) << "off the scene, the drag goes on";
    EXPECT_EQ(scene.drags[2].kind, Drag::cancel);
    // A press at the slider's middle would set it to about half of 45, so an unchanged 36 shows
    // that the release was not passed on to it.
    EXPECT_EQ(gallons, 36) << "the slider under the release was not moved";
    EXPECT_EQ(taps, 0);
}

TEST_F(LayerInputTest, TheSceneHearsOfAFreePointerMovingOverIt) {
    using Kind = ui::PointerEvent::Kind;
    // No button is down in this test, so these are hover moves and no press has claimed them.
    layer->pointer(pointerAt(Kind::move, {100, 600}));
    layer->pointer(pointerAt(Kind::move, {button.midX(), button.midY()}));
    ASSERT_EQ(scene.events.size(), 1u) << "only the move over the scene itself";
    EXPECT_EQ(scene.events[0].kind, Kind::move);
}

TEST_F(LayerInputTest, TheScenesLabelIsShownBesideThePointerOnlyOverTheScene) {
    using Kind = ui::PointerEvent::Kind;
    // Counts the vertices of the last rendered frame, which makes extra drawn text measurable
    // without reading pixels; before the first render there is no draw data and the count is 0.
    auto verticesDrawn = [] {
        const ImDrawData* data = ImGui::GetDrawData();
        return data ? data->TotalVtxCount : 0;
    };
    layer->pointer(pointerAt(Kind::move, {100, 600}));
    frame();
    // Taken with the pointer already over the scene, so the label is the only thing that differs
    // in the next frame.
    const int plain = verticesDrawn();
    scene.label = "Fridge";
    frame();
    EXPECT_GT(verticesDrawn(), plain) << "the label is drawn over the scene";
    layer->pointer(pointerAt(Kind::move, {button.midX(), button.midY()}));
    frame();
    // The label is still set here while the button is lit. Clearing it must not change the count,
    // which shows that it was not being drawn.
    const int overButton = verticesDrawn();
    scene.label.clear();
    frame();
    EXPECT_EQ(verticesDrawn(), overButton) << "over the interface, no label";
}
