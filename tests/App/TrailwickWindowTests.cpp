// The app's real window, used as a person uses it: each test starts a
// virtual X display of its own and the app on it, moves the pointer, clicks,
// drags and types through the X server (xdotool), and follows what the app
// did by its diagnostic trace (ORVANE_VERBOSE) and by the screen's pixels.
// Where the controls are comes from laying the root view out with the
// app's own fonts at the window's size.
//
// CTest label "realwindow": `ctest -L realwindow` runs these alone.

#include <gtest/gtest.h>

#include <map>

#include "Platform/Render/FrameGather.h"
#include "Trailwick3D/TrailwickSceneView.h"
#include "tests/App/TrailwickWindowFixture.h"

namespace {

using namespace trailwick_window;

// -----------------------------------------------------------------------------
// Sliders
// -----------------------------------------------------------------------------

TEST_P(TrailwickWindow, ASliderDraggedEndToEndShowsEveryStep) {
    // Pressed at the track's left end, then dragged by hand to past its right
    // end: 4 px moves 50 ms apart, however slowly the app draws.
    const ui::Rect track = layout().slider(0);
    ASSERT_GT(track.width, 100);
    const float y = track.midY();
    const float start = track.x + kKnobRadius - 2, end = track.maxX() + 6;
    std::string drag = pointAt({start, y}) + " mousedown 1";
    for (float x = start; x < end; x += 4) drag += " sleep 0.05 " + moveBy(4, 0);
    drag += " sleep 0.05 mouseup 1";
    const std::size_t from = app_->lineCount();
    xdo(drag);
    const auto full = app_->waitForLine(
        [](const std::string& l) {
            auto b = parseBuild(l);
            return b && b->water == 45;
        },
        kPatience, from);
    ASSERT_TRUE(full) << trace();

    // The press set 0; the drag then went through every gallon in turn, and
    // the banner followed each one.
    std::vector<double> steps;
    for (const auto& b : buildLines(from)) {
        if (steps.empty() || steps.back() != b.water) steps.push_back(b.water);
    }
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), 0) << trace();
    std::vector<double> expected;
    for (int g = 0; g <= 45; ++g) expected.push_back(g);
    EXPECT_EQ(steps, expected) << trace();
    for (int g = 0; g <= 45; ++g) {
        bool shown = false;
        for (const auto& b : buildLines(from)) shown = shown || (b.water == g && b.banner == bannerFor(g));
        EXPECT_TRUE(shown) << "no banner for " << g << " gallons\n" << trace();
    }
    EXPECT_EQ(lastBuild().banner, bannerFor(45));

    // And the window shows it: the label reads 45, the banner the new mass.
    const ScreenImage shown = screenAfter(*full);
    const std::string label = read(shown, layout().text("Water 36g"));
    EXPECT_NE(label.find("45"), std::string::npos) << "label read as \"" << label << "\"";
    const std::string banner = read(shown, layout().text(bannerFor(36)));
    const std::string mass = std::regex_replace(bannerFor(45), std::regex(R"(.* (\d+) kg .*)"), "$1");
    EXPECT_NE(banner.find(mass + " kg"), std::string::npos) << "banner read as \"" << banner << "\"";
}

TEST_P(TrailwickWindow, TheKnobStaysUnderThePointerAsItsLabelGrows) {
    // From 9 to 10 gallons the label gains a digit; the track must not move,
    // or the knob would jump away from the pointer.
    const ui::Rect track = layout().slider(0);
    const float y = track.midY();
    auto knobX = [&](double gallons) {
        return track.x + kKnobRadius + (track.width - 2 * kKnobRadius) * static_cast<float>(gallons / 45.0);
    };
    std::size_t from = app_->lineCount();
    xdo(pointAt({knobX(9), y}) + " click 1");
    ASSERT_TRUE(app_->waitForLine(
        [](const std::string& l) {
            auto b = parseBuild(l);
            return b && b->water == 9;
        },
        kPatience, from))
        << trace();
    // Grab the knob where it is drawn for 9 and drag it by 3 gallons' width.
    from = app_->lineCount();
    const float perGallon = (track.width - 2 * kKnobRadius) / 45;
    std::string drag = pointAt({knobX(9), y}) + " mousedown 1";
    for (int i = 0; i < 6; ++i) drag += " sleep 0.05 " + moveBy(std::round(perGallon / 2), 0);
    drag += " sleep 0.05 mouseup 1";
    xdo(drag);
    ASSERT_TRUE(app_->waitForLine(
        [](const std::string& l) {
            auto b = parseBuild(l);
            return b && b->water >= 11;
        },
        kPatience, from))
        << trace();
    const double reached = lastBuild().water;
    EXPECT_GE(reached, 11);
    EXPECT_LE(reached, 13);
}

// -----------------------------------------------------------------------------
// Clicks and keys faster than the frames
// -----------------------------------------------------------------------------

TEST_P(TrailwickWindow, EveryClickCounts) {
    const ui::Rect bed = layout().button("Murphy Bed");
    struct Row {
        const char* name;
        int clicks;
    };
    const Row rows[] = {{"two clicks", 2}, {"six clicks", 6}};
    for (const Row& row : rows) {
        const std::size_t from = app_->lineCount();
        const bool before = lastBuild().bedDown;
        xdo(pointAt({bed.midX(), bed.midY()}) + " click --repeat " + std::to_string(row.clicks) + " --delay 100 1");
        ASSERT_TRUE(waitForChanges(from, row.clicks,
                                   [](const BuildLine& a, const BuildLine& b) { return a.bedDown != b.bedDown; }))
            << row.name << "\n"
            << trace();
        EXPECT_EQ(lastBuild().bedDown, before) << row.name;  // an even number of toggles
    }
}

// -----------------------------------------------------------------------------
// The control pill
// -----------------------------------------------------------------------------

// Where the pill's microphone button is, and where the voice sheet it opens
// puts "Fill water tank": the root view with its pill laid out at the
// window's size, its sheet opened the way the test will open it.
struct VoiceSheetLayout {
    ui::Rect microphone;
    ui::Rect fillWaterTank;
};

VoiceSheetLayout voiceSheetLayout() {
    OffscreenRootView view;
    ui::ViewHost& host = view.host();
    auto settle = [&view] { view.settle(); };
    VoiceSheetLayout out;
    const ui::Element* mic = nullptr;
    const std::string micLabel(
        orvane::OrvaneNextControlPill::accessibilityLabel(orvane::OrvaneNextControlPill::Sheet::voice));
    ui::forEachElement(host.root(), [&](const ui::Element& e) {
        if (!mic && e.accessibilityLabel == micLabel) mic = &e;
    });
    if (!mic) return out;
    out.microphone = mic->frame;
    host.press(*mic);
    settle();
    if (const ui::Element* sheet = host.sheet()) {
        ui::forEachElement(*sheet, [&](const ui::Element& e) {
            if (e.kind != ui::ElementKind::button) return;
            ui::forEachElement(e, [&](const ui::Element& inner) {
                if (inner.kind == ui::ElementKind::text && inner.text == "Fill water tank") out.fillWaterTank = e.frame;
            });
        });
    }
    return out;
}

TEST_P(TrailwickWindow, TheMicrophoneOpensTheVoiceSheetAndAQuickCommandFillsTheTank) {
    const VoiceSheetLayout where = voiceSheetLayout();
    ASSERT_GT(where.microphone.width, 0) << "no microphone button on the pill";
    ASSERT_GT(where.fillWaterTank.width, 0) << "no \"Fill water tank\" in the voice sheet";
    const double before = lastBuild().water;

    std::size_t from = app_->lineCount();
    xdo(pointAt({where.microphone.midX(), where.microphone.midY()}) + " click 1");
    // The sheet is drawn over the window: wait for it before pressing in it.
    const auto opened = waitForSheet(from, [](const SheetLine& s) { return s.key == "voice"; });
    ASSERT_TRUE(opened) << "the voice sheet did not open\n" << trace();
    const ScreenImage withSheet = screenAfter(*opened);
    EXPECT_NE(read(withSheet, where.fillWaterTank).find("water"), std::string::npos) << "the voice sheet did not open";

    from = app_->lineCount();
    xdo(pointAt({where.fillWaterTank.midX(), where.fillWaterTank.midY()}) + " click 1");
    ASSERT_TRUE(waitForChanges(from, 1, [](const BuildLine& a, const BuildLine& b) { return a.water != b.water; }))
        << trace();
    EXPECT_NE(lastBuild().water, before);

    // The sheet has closed and the dock's water figure no longer shows the
    // old level (a lone small digit is too little for the recogniser to read
    // reliably; the trace above has the new one).
    const auto closed = waitForSheet(from, [](const SheetLine& s) { return s.key.empty(); });
    ASSERT_TRUE(closed) << "the voice sheet stayed\n" << trace();
    const ScreenImage shown = screenAfter(*closed);
    const std::string label = read(shown, layout().text("Water 36g"));
    EXPECT_NE(label.find("Water"), std::string::npos) << "water label read as \"" << label << "\"";
    EXPECT_EQ(label.find("36"), std::string::npos) << "water label read as \"" << label << "\"";
}

TEST_P(TrailwickWindow, EveryKeyPressCountsWithItsOwnTime) {
    xdo(pointAt({kWindowWidth / 2.0f, kWindowHeight / 2.0f}));  // keys go to the window under the pointer
    struct Row {
        const char* name;
        std::string keys;
        int bedToggles;
    };
    // The router still ignores a press within 0.14 s of the last accepted one.
    // The gaps stay far from that limit on either side: the X server stamps
    // each press when it handles it, so a busy machine stretches or squeezes
    // the gaps xdotool leaves by tens of milliseconds.
    const Row rows[] = {
        {"five spaces 400 ms apart", "key --delay 400 space space space space space", 5},
        {"three spaces 400 ms apart", "key --delay 400 space space space", 3},
        {"three spaces sent at once", "key --delay 0 space space space", 1},
    };
    for (const Row& row : rows) {
        const std::size_t from = app_->lineCount();
        // "2" afterwards marks the end: the cloud change comes after every
        // toggle the spaces made. The pause first keeps this row's keys
        // clear of the last row's presses of the same keys, which the router
        // would otherwise still hold inside their 0.14 s; the app has seen
        // those already, so the gap can only grow.
        xdo("sleep 0.4 " + row.keys + " key 2");
        ASSERT_TRUE(waitForChanges(from, 1, [](const BuildLine& a, const BuildLine& b) { return a.cloudy != b.cloudy; }))
            << row.name << "\n"
            << trace();
        int toggles = 0;
        BuildLine previous = lastBuildBefore(from);
        for (const auto& b : buildLines(from)) {
            toggles += previous.bedDown != b.bedDown;
            previous = b;
        }
        EXPECT_EQ(toggles, row.bedToggles) << row.name << "\n" << trace();
    }
}

TEST_P(TrailwickWindow, OnlyTheCharactersTypedMapToShortcuts) {
    xdo(pointAt({kWindowWidth / 2.0f, kWindowHeight / 2.0f}));
    struct Row {
        const char* name;
        std::string keys;
        bool cyclesWater;
    };
    const Row rows[] = {
        {"Shift+1 types !", "key shift+1", false},
        {"the keypad without Num Lock types nothing", "key KP_End", false},
        {"1 cycles the water", "key 1", true},
        {"the keypad's 1 with Num Lock types 1", "key KP_1", true},
    };
    for (const Row& row : rows) {
        const std::size_t from = app_->lineCount();
        const double water = lastBuild().water;
        // "2" marks the end; the pause keeps it clear of the last row's "2",
        // which the router would otherwise still hold inside its 0.14 s.
        xdo("sleep 0.4 " + row.keys + " key 2");
        ASSERT_TRUE(waitForChanges(from, 1, [](const BuildLine& a, const BuildLine& b) { return a.cloudy != b.cloudy; }))
            << row.name << "\n"
            << trace();
        EXPECT_EQ(lastBuild().water != water, row.cyclesWater) << row.name << "\n" << trace();
    }
}

TEST_P(TrailwickWindow, ClicksLandWithTheWindowInTheTopLeftCorner) {
    xdo("windowmove %W 0 0");
    for (int i = 0; i < 100 && (windowOrigin().x != 0 || windowOrigin().y != 0); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(windowOrigin().x, 0);
    ASSERT_EQ(windowOrigin().y, 0);
    const ui::Rect bed = layout().button("Murphy Bed");
    const ui::Rect water = layout().button("Water 36g");
    const std::size_t from = app_->lineCount();
    xdo(pointAt({bed.midX(), bed.midY()}) + " click 1 sleep 0.3 " + pointAt({water.x + 20, water.midY()}) + " click 1");
    ASSERT_TRUE(waitForChanges(from, 1, [](const BuildLine& a, const BuildLine& b) { return a.water != b.water; }))
        << trace();
    EXPECT_FALSE(lastBuild().bedDown);
    EXPECT_EQ(lastBuild().water, 8);
}

// -----------------------------------------------------------------------------
// The camera
// -----------------------------------------------------------------------------

TEST_P(TrailwickWindow, DoubleClickReturnsToTheSceneCamera) {
    const ScreenImage first = firstScreen();
    const ui::Point centre{kWindowWidth * 0.5f, kWindowHeight * 0.45f};
    struct Row {
        const char* name;
        std::string gesture;
        int clickGapMs;
    };
    std::string orbit = pointAt(centre) + " mousedown 1";
    for (int i = 0; i < 8; ++i) orbit += " sleep 0.04 " + moveBy(18, 4);
    orbit += " mouseup 1";
    const Row rows[] = {
        {"after orbiting, clicks 30 ms apart", orbit, 30},
        // A slow double-click, well inside the 0.5 s limit even when a busy
        // server stretches the gap.
        {"after zooming, clicks 200 ms apart", pointAt(centre) + " click --repeat 4 --delay 40 4", 200},
    };
    for (const Row& row : rows) {
        std::size_t from = app_->lineCount();
        xdo(row.gesture);
        const auto moving = app_->waitForLine(
            [](const std::string& l) {
                auto c = parseCamera(l);
                return c && !c->scene;
            },
            kPatience, from);
        ASSERT_TRUE(moving) << row.name << "\n" << trace();
        const ScreenImage moved = screenAfter(*lastLine(isCamera));
        EXPECT_GT(windowDifference(first, moved), 2.0) << row.name << ": the camera did not move the picture";

        from = app_->lineCount();
        xdo(pointAt(centre) + " click --repeat 2 --delay " + std::to_string(row.clickGapMs) + " 1");
        const auto back = app_->waitForLine(contains("trailwick3d: camera scene"), kPatience, from);
        ASSERT_TRUE(back) << row.name << "\n" << trace();
        const ScreenImage home = screenAfter(*back);
        EXPECT_LT(windowDifference(first, home), 0.5) << row.name << ": not back to the first frame";
    }
}

TEST_P(TrailwickWindow, OrbitAndZoomStayWithinTheirLimits) {
    const ui::Point centre{kWindowWidth * 0.5f, kWindowHeight * 0.45f};
    // Upwards far past the horizon, then downwards far past the top.
    std::string up = pointAt(centre) + " mousedown 1";
    for (int i = 0; i < 30; ++i) up += " sleep 0.02 " + moveBy(0, -20);
    up += " mouseup 1";
    std::string down = pointAt(centre) + " mousedown 1";
    for (int i = 0; i < 30; ++i) down += " sleep 0.02 " + moveBy(0, 20);
    down += " mouseup 1";
    std::size_t from = app_->lineCount();
    xdo(up);
    ASSERT_TRUE(app_->waitForLine(
        [](const std::string& l) {
            auto c = parseCamera(l);
            return c && !c->scene && c->pitchDeg <= 5.001;
        },
        kPatience, from))
        << trace();
    for (const auto& c : cameraLines(from)) EXPECT_GE(c.pitchDeg, 4.999) << "under the ground";
    from = app_->lineCount();
    xdo(down);
    ASSERT_TRUE(app_->waitForLine(
        [](const std::string& l) {
            auto c = parseCamera(l);
            return c && c->pitchDeg >= 87.999;
        },
        kPatience, from))
        << trace();
    for (const auto& c : cameraLines(from)) EXPECT_LE(c.pitchDeg, 88.001);

    // Zoom in as far as it goes: it stops outside the van, however long the wheel turns.
    xdo(pointAt(centre) + " click --repeat 20 --delay 10 5");  // back to a low orbit first
    from = app_->lineCount();
    // "2" marks the end of the wheel's events: the X server hands them on in
    // order, and the app writes a frame's camera before its build.
    xdo(pointAt(centre) + " click --repeat 60 --delay 10 4 key 2");
    ASSERT_TRUE(waitForChanges(from, 1, [](const BuildLine& a, const BuildLine& b) { return a.cloudy != b.cloudy; }))
        << trace();
    auto lines = cameraLines(from);
    ASSERT_FALSE(lines.empty());
    const double closest = lines.back().distance;
    EXPECT_GE(closest, 1.0) << "inside the van";
    for (const auto& c : lines) EXPECT_GE(c.distance, closest - 1e-3);

    // Zoom out as far as it goes: it stops where the van is still in the picture.
    from = app_->lineCount();
    xdo(pointAt(centre) + " click --repeat 120 --delay 5 5 key 2");
    ASSERT_TRUE(waitForChanges(from, 1, [](const BuildLine& a, const BuildLine& b) { return a.cloudy != b.cloudy; }))
        << trace();
    lines = cameraLines(from);
    ASSERT_FALSE(lines.empty());
    const double farthest = lines.back().distance;
    EXPECT_LT(farthest, 80);
    EXPECT_GT(farthest, 30);
    // The scene is still there: plenty of the window is neither backdrop nor sky.
    const ScreenImage far = screenAfter(*lastLine(isBuild));
    const ui::Point o = windowOrigin();
    const ScreenImage::Pixel sky{51, 87, 128};
    int scenePixels = 0;
    for (int y = 150; y < kWindowHeight - 150; ++y) {
        for (int x = 0; x < kWindowWidth; ++x) {
            const auto p = far.at(static_cast<int>(o.x + x * scale()), static_cast<int>(o.y + y * scale()));
            scenePixels += std::abs(p.r - sky.r) + std::abs(p.g - sky.g) + std::abs(p.b - sky.b) > 60;
        }
    }
    EXPECT_GT(scenePixels, 2000) << "the scene vanished";
}

// The van's drawn objects as boxes in the world: each child of the scene's
// root with everything under it (the van's shell, its bed and gauge are one).
std::vector<std::pair<orvane::Float3, orvane::Float3>> drawnObjects() {
    trailwick::TrailwickStore store;
    orvane::platform::MainQueue queue;
    trailwick::TrailwickSceneView sceneView(store);
    trailwick::TrailwickSceneView::Context context{
        sceneView.makeCoordinator(trailwick::SceneResources::standard(), queue)};
    const auto view = sceneView.makeSCNView(context);
    const auto gather = orvane::platform::gatherScene(*view->scene);
    std::map<std::size_t, std::pair<orvane::Float3, orvane::Float3>> boxes;
    for (const auto& item : gather.items) {
        for (const orvane::Float3& p : item.geometry->makeMesh().positions) {
            const orvane::Float3 world(item.worldTransform * orvane::Float4(p, 1));
            auto [box, added] = boxes.try_emplace(item.object, world, world);
            box->second.first = glm::min(box->second.first, world);
            box->second.second = glm::max(box->second.second, world);
        }
    }
    std::vector<std::pair<orvane::Float3, orvane::Float3>> out;
    for (const auto& [object, box] : boxes) out.push_back(box);
    return out;
}

// The user's sequence, end to end. The van's shell is one mesh whose own box,
// grown by the orbit's clearance, already holds the eye out, so this holds
// even without the whole-object boxes; a shell of separate panels is where
// those matter, and the camera tests' AVanMadeOfPanelsIsKeptOutOfWhole is
// the one that fails without them.
TEST_P(TrailwickWindow, ZoomedInAndOrbitedTheEyeStaysOutsideTheVan) {
    const auto objects = drawnObjects();
    ASSERT_GE(objects.size(), 2u) << "the ground and the van at least";
    const ui::Point centre{kWindowWidth * 0.5f, kWindowHeight * 0.45f};
    // Back to the scene's camera, forty notches in, then 160 points to the right.
    std::string gesture = pointAt(centre) + " click --repeat 2 --delay 30 1 sleep 0.3 click --repeat 40 --delay 30 4";
    gesture += " mousedown 1";
    for (int i = 0; i < 16; ++i) gesture += " sleep 0.03 " + moveBy(10, 0);
    gesture += " mouseup 1";
    const std::size_t from = app_->lineCount();
    xdo(gesture);
    xdo("key 2");  // marks the end of the gesture's events
    ASSERT_TRUE(waitForChanges(from, 1, [](const BuildLine& a, const BuildLine& b) { return a.cloudy != b.cloudy; }))
        << trace();
    const auto lines = cameraLines(from);
    ASSERT_GT(lines.size(), 10u) << trace();
    for (const auto& c : lines) {
        if (c.scene) continue;
        const orvane::Float3 eye(c.eye[0], c.eye[1], c.eye[2]);
        for (const auto& [lower, upper] : objects) {
            const bool inside = glm::all(glm::greaterThan(eye, lower)) && glm::all(glm::lessThan(eye, upper));
            EXPECT_FALSE(inside) << "eye " << eye.x << " " << eye.y << " " << eye.z << " inside the object from "
                                 << lower.x << " " << lower.y << " " << lower.z << " to " << upper.x << " " << upper.y
                                 << " " << upper.z << " at pitch " << c.pitchDeg << ", yaw " << c.yawDeg
                                 << ", distance " << c.distance;
        }
    }
}

// -----------------------------------------------------------------------------
// Desktop habits
// -----------------------------------------------------------------------------

TEST_P(TrailwickWindow, AJunkLinkAtStartIsSaidInTheWindow) {
    const std::string link = "orvane-3d://blueprint?code=OV3D-00000000-AAAA";
    app_.reset();
    ASSERT_NO_FATAL_FAILURE(startApp({link}));
    const WindowLayout withNotice("cannot import '" + link + "': the share code does not verify; opened without it");
    const ui::Rect notice =
        withNotice.button("cannot import '" + link + "': the share code does not verify; opened without it");
    const std::string read = this->read(firstScreen(), notice);
    EXPECT_NE(read.find("cannot import"), std::string::npos) << "the notice read as \"" << read << "\"";
}

TEST_P(TrailwickWindow, AHoverHighlightGoesWhenThePointerLeavesTheWindow) {
    const ui::Rect bed = layout().button("Murphy Bed");
    const ui::Point probe{bed.x + 12, bed.midY()};  // on the button's fill, clear of its label
    auto brightness = [&](const ScreenImage& s) { return brightnessAt(s, probe); };
    auto waitFor = [&](const std::function<bool(int)>& seen) { return waitForBrightness(probe, seen); };
    const int idle = brightness(firstScreen());
    // Moved off, the pointer's last position (which SDL reports with the
    // crossing) is outside the window. Covered by another window while it
    // stays still, the window only hears that the pointer left: its last
    // position is still over the button.
    const ui::Point o = windowOrigin();
    const int pointerX = static_cast<int>(o.x + bed.midX() * scale());
    const int pointerY = static_cast<int>(o.y + bed.midY() * scale());
    struct Row {
        const char* name;
        std::function<std::unique_ptr<orvane::testing::CoveringWindow>()> leave;
    };
    const Row rows[] = {
        {"moved off the window in one move",
         [&] {
             xdo("mousemove 2 2");
             return nullptr;
         }},
        {"another window raised under the still pointer",
         [&] {
             return std::make_unique<orvane::testing::CoveringWindow>(*display_, pointerX - 12, pointerY - 12, 24, 24);
         }},
    };
    for (const Row& row : rows) {
        xdo(pointAt({bed.midX(), bed.midY()}));
        ASSERT_GT(waitFor([&](int b) { return b > idle + 20; }), idle + 20) << row.name << ": no hover highlight";
        const auto cover = row.leave();
        if (cover) {
            ASSERT_TRUE(cover->shown()) << row.name;
        }
        EXPECT_LT(waitFor([&](int b) { return b < idle + 5; }), idle + 5) << row.name << ": the highlight stayed";
    }
}

TEST_P(TrailwickWindow, ButtonsShowHoverAndPressAndTheWindowHasItsIcon) {
    const ui::Rect bed = layout().button("Murphy Bed");
    const ui::Point probe{bed.x + 12, bed.midY()};  // on the button's fill, clear of its label
    auto brightness = [&](const ScreenImage& s) { return brightnessAt(s, probe); };
    auto waitFor = [&](const std::function<bool(int)>& seen) { return waitForBrightness(probe, seen); };
    const int idle = brightness(firstScreen());
    xdo(pointAt({bed.midX(), bed.midY()}));
    const int hovered = waitFor([&](int b) { return b > idle + 20; });
    xdo("mousedown 1");
    const int pressed = waitFor([&](int b) { return b < idle - 20; });
    const std::size_t from = app_->lineCount();
    xdo("mouseup 1");
    EXPECT_GT(hovered, idle + 20) << "no hover highlight";
    EXPECT_LT(pressed, idle - 20) << "no pressed state";
    EXPECT_TRUE(waitForChanges(from, 1, [](const BuildLine& a, const BuildLine& b) { return a.bedDown != b.bedDown; }))
        << trace();

    const auto icon = display_->iconSize(windowId_);
    ASSERT_TRUE(icon) << "the window carries no icon";
    EXPECT_GE(icon->first, 32);
    EXPECT_EQ(icon->first, icon->second);
}

TEST_P(TrailwickWindow, CtrlQAndTheWindowManagersCloseEndTheApp) {
    xdo(pointAt({kWindowWidth / 2.0f, kWindowHeight / 2.0f}) + " key ctrl+q");
    EXPECT_EQ(app_->waitForExit(kPatience), 0) << trace();

    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_TRUE(display_->requestClose(windowId_));
    EXPECT_EQ(app_->waitForExit(kPatience), 0) << trace();
}

// Every window test at one pixel per point and at two.
INSTANTIATE_TEST_SUITE_P(UiScale, TrailwickWindow, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "x" + std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
