#pragma once
// What the real-window tests share: a virtual display with the app on it at
// one pixel per point or at two (each test runs at both), where the root
// view's controls are, what the app traces, and reading the screen with the
// text recogniser. Positions are in window points; the fixture turns them
// into the display's pixels.

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <cmath>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"
#include "OrvaneNextKit/Shell/OrvaneNextControlPill.h"
#include "Platform/Canvas/Canvas.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/Settings.h"
#include "Platform/Ocr/TextRecognizer.h"
#include "Platform/Speech/SpeechSynthesizer.h"
#include "Platform/UI/ImGui/ImGuiFontCache.h"
#include "Platform/UI/UITestHost.h"
#include "Platform/UI/ViewHost.h"
#include "Trailwick3D/TrailwickRootView.h"
#include "Trailwick3D/TrailwickStore.h"
#include "tests/App/RealWindowSession.h"
#include "tests/Stores/Support/TempFolder.h"

namespace trailwick_window {

using orvane::testing::AppUnderTest;
using orvane::testing::ScreenImage;
using orvane::testing::VirtualDisplay;
namespace ui = orvane::platform::ui;

constexpr int kWindowWidth = 960, kWindowHeight = 680;
// On a busy machine the app may draw only a few frames a second; waits are
// for events, these are only the point at which a test gives up.
constexpr double kPatience = 90;

// -----------------------------------------------------------------------------
// What the app traces
// -----------------------------------------------------------------------------

struct BuildLine {
    bool bedDown = false;
    double water = 0;
    double battery = 0;
    bool cloudy = false;
    std::string banner;
};

inline std::optional<BuildLine> parseBuild(const std::string& line) {
    static const std::regex pattern(
        R"re(trailwick3d: build bed (up|down), water ([0-9.]+) gal, battery ([0-9.]+) Ah, (clear sky|cloud deck), banner "(.*)")re");
    std::smatch m;
    if (!std::regex_search(line, m, pattern)) return std::nullopt;
    return BuildLine{m[1] == "down", std::stod(m[2]), std::stod(m[3]), m[4] == "cloud deck", m[5]};
}

struct CameraLine {
    bool scene = true;
    double pitchDeg = 0, yawDeg = 0, distance = 0;
    double eye[3] = {0, 0, 0};  // world metres
};

inline std::optional<CameraLine> parseCamera(const std::string& line) {
    if (line.find("trailwick3d: camera scene") != std::string::npos) return CameraLine{};
    static const std::regex pattern(
        R"(trailwick3d: camera pitch (-?[0-9.]+) deg, yaw (-?[0-9.]+) deg, distance ([0-9.]+) m, eye (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+))");
    std::smatch m;
    if (!std::regex_search(line, m, pattern)) return std::nullopt;
    return CameraLine{
        false, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), {std::stod(m[4]), std::stod(m[5]), std::stod(m[6])}};
}

// The sheet a frame showed: its key (empty when none), its height, and how
// far its list is scrolled of how far it goes (points).
struct SheetLine {
    std::string key;
    bool large = false;
    double scroll = 0, end = 0;
};

inline std::optional<SheetLine> parseSheet(const std::string& line) {
    if (line.find("trailwick3d: sheet none") != std::string::npos) return SheetLine{};
    static const std::regex pattern(
        R"(trailwick3d: sheet (\S+), detent (large|medium), scroll ([0-9]+) of ([0-9]+))");
    std::smatch m;
    if (!std::regex_search(line, m, pattern)) return std::nullopt;
    return SheetLine{m[1], m[2] == "large", std::stod(m[3]), std::stod(m[4])};
}

inline auto isBuild = [](const std::string& line) { return parseBuild(line).has_value(); };
inline auto isCamera = [](const std::string& line) { return parseCamera(line).has_value(); };

// The banner the store composes for a build with `gallons` of water and the
// other values at their start.
inline std::string bannerFor(double gallons) {
    trailwick::TrailwickStore store;
    store.setWaterTankGallons(gallons);
    store.refreshStatus();
    return store.statusBanner();
}

// -----------------------------------------------------------------------------
// Where the controls are
// -----------------------------------------------------------------------------

// The root view laid out at the window's size with the fonts the window
// draws with, so these frames are the window's own.
class WindowLayout {
 public:
    /// `startNotice`: what the root view says from the start (a link refused).
    explicit WindowLayout(const std::string& startNotice = {}) {
        if (!ImGui::GetCurrentContext()) ImGui::CreateContext();
        ui::ImGuiFontCache fonts;
        ui::ImGuiTextMetrics metrics(fonts);
        ui::RecordingDesktop desktop;
        orvane::platform::MainQueue queue;
        trailwick::TrailwickStore store;
        trailwick::TrailwickRootView root(store);
        root.startNotice = startNotice;
        ui::ViewHost host([&root](ui::BuildContext& ctx) { return root.body(ctx); }, metrics, queue, [] { return 0.0; },
                          desktop);
        host.setSize({kWindowWidth, kWindowHeight});
        host.update();
        while (fonts.rebuildIfNeeded()) {
            host.invalidate();
            host.update();
        }
        std::vector<const ui::Element*> inButtons;
        ui::forEachElement(host.root(), [&](const ui::Element& e) {
            if (e.kind == ui::ElementKind::slider) sliders_.push_back(e.frame);
            if (e.kind != ui::ElementKind::button) return;
            ui::forEachElement(e, [&](const ui::Element& inner) {
                if (inner.kind != ui::ElementKind::text) return;
                buttons_.emplace_back(inner.text, e.frame);
                inButtons.push_back(&inner);
            });
        });
        ui::forEachElement(host.root(), [&](const ui::Element& e) {
            if (e.kind == ui::ElementKind::text &&
                std::find(inButtons.begin(), inButtons.end(), &e) == inButtons.end()) {
                texts_.emplace_back(e.text, e.frame);
            }
        });
    }

    ui::Rect button(const std::string& title) const {
        for (const auto& [text, frame] : buttons_) {
            if (text == title) return frame;
        }
        ADD_FAILURE() << "no button " << title;
        return {};
    }
    /// Sliders in the order they are laid out: water, battery.
    ui::Rect slider(std::size_t index) const { return index < sliders_.size() ? sliders_[index] : ui::Rect{}; }
    /// A text outside the buttons, by what it shows at start.
    ui::Rect text(const std::string& shown) const {
        for (const auto& [text, frame] : texts_) {
            if (text == shown) return frame;
        }
        ADD_FAILURE() << "no text " << shown;
        return {};
    }

 private:
    std::vector<std::pair<std::string, ui::Rect>> buttons_;
    std::vector<std::pair<std::string, ui::Rect>> texts_;
    std::vector<ui::Rect> sliders_;
};

// What the window shows in `r` (window points, the window's origin in
// pixels, `scale` pixels per point), read by the text recogniser from the
// screen enlarged to four pixels per point.
inline std::string readText(const ScreenImage& screen, ui::Point origin, ui::Rect r, double scale = 1) {
    const int kScale = std::max(1, static_cast<int>(std::lround(4 / scale)));
    const int x0 = static_cast<int>(origin.x + r.x * scale) - 4, y0 = static_cast<int>(origin.y + r.y * scale) - 4;
    const int w = static_cast<int>(r.width * scale) + 8, h = static_cast<int>(r.height * scale) + 8;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * kScale) * h * kScale * 4);
    for (int y = 0; y < h * kScale; ++y) {
        for (int x = 0; x < w * kScale; ++x) {
            const auto p = screen.at(x0 + x / kScale, y0 + y / kScale);
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * w * kScale + x) * 4];
            out[0] = static_cast<std::uint8_t>(p.r);
            out[1] = static_cast<std::uint8_t>(p.g);
            out[2] = static_cast<std::uint8_t>(p.b);
            out[3] = 255;
        }
    }
    const auto image = orvane::platform::CanvasImage::fromRGBA(rgba, w * kScale, h * kScale, false);
    if (!image) return {};
    orvane::platform::TextRecognitionOptions options;
    options.minimumTextHeight = 0;
    const auto result = orvane::platform::sharedTextRecognizer().recognize(*image, options);
    std::string read;
    for (const auto& line : result.lines) read += line.text + " ";
    return read;
}

// The renderer's slider knob: its centre travels between the track's ends
// inset by its radius.
constexpr float kKnobRadius = 8.5f;

inline std::string xy(float x, float y) {
    return std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y));
}

// -----------------------------------------------------------------------------
// The fixture: a display, the app on it, its window
// -----------------------------------------------------------------------------

/// The parameter: pixels per point (the app's --scale).
class TrailwickWindow : public ::testing::TestWithParam<double> {
 protected:
    double scale() const { return GetParam(); }
    /// `points` as whole pixels, for xdotool.
    std::string px(float points) const { return std::to_string(std::lround(points * scale())); }
    /// A relative pointer move of (dx, dy) points.
    std::string moveBy(float dx, float dy) const { return "mousemove_relative -- " + px(dx) + " " + px(dy); }
    /// What the window shows in `r`.
    std::string read(const ScreenImage& screen, ui::Rect r) const {
        return readText(screen, windowOrigin(), r, scale());
    }

    void SetUp() override {
        display_ = std::make_unique<VirtualDisplay>(2000, 1500);
        ASSERT_TRUE(display_->running()) << display_->error();
        ASSERT_NO_FATAL_FAILURE(startApp());
    }

    /// The app at the test's size and scale, with `more` arguments.
    void startApp(const std::vector<std::string>& more = {}) {
        std::vector<std::string> arguments{"--size", std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight),
                                           "--scale", std::to_string(scale())};
        arguments.insert(arguments.end(), more.begin(), more.end());
        app_ = std::make_unique<AppUnderTest>(*display_, arguments);
        ASSERT_TRUE(app_->started());
        const auto ready = app_->waitForLine(contains("trailwick3d: window ready"), kPatience);
        ASSERT_TRUE(ready) << trace();
        readyLine_ = *ready;
        std::istringstream found(display_->xdotoolOutput("search --sync --name '^Trailwick 3D$'"));
        found >> windowId_;
        ASSERT_NE(windowId_, 0u);
    }

    static std::function<bool(const std::string&)> contains(std::string text) {
        return [text](const std::string& line) { return line.find(text) != std::string::npos; };
    }

    std::string trace() const {
        std::string out;
        if (app_) {
            for (const auto& line : app_->lines()) out += line + "\n";
        }
        return out;
    }

    /// Runs xdotool commands; "%W" stands for the app's window.
    void xdo(std::string commands) {
        for (std::size_t at; (at = commands.find("%W")) != std::string::npos;) {
            commands.replace(at, 2, std::to_string(windowId_));
        }
        EXPECT_EQ(display_->xdotool(commands), 0) << commands;
    }
    /// Moves the pointer to a point of the window.
    std::string pointAt(ui::Point p) const {
        return "mousemove --window " + std::to_string(windowId_) + " " + xy(p.x * scale(), p.y * scale());
    }

    ui::Point windowOrigin() const {
        std::istringstream shell(display_->xdotoolOutput("getwindowgeometry --shell " + std::to_string(windowId_)));
        ui::Point origin;
        for (std::string line; std::getline(shell, line);) {
            if (line.rfind("X=", 0) == 0) origin.x = std::stof(line.substr(2));
            if (line.rfind("Y=", 0) == 0) origin.y = std::stof(line.substr(2));
        }
        return origin;
    }

    std::vector<BuildLine> buildLines(std::size_t from = 0) const {
        std::vector<BuildLine> out;
        const auto lines = app_->lines();
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (auto b = parseBuild(lines[i])) out.push_back(*b);
        }
        return out;
    }
    std::vector<CameraLine> cameraLines(std::size_t from = 0) const {
        std::vector<CameraLine> out;
        const auto lines = app_->lines();
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (auto c = parseCamera(lines[i])) out.push_back(*c);
        }
        return out;
    }
    BuildLine lastBuild() const {
        const auto all = buildLines();
        return all.empty() ? BuildLine{} : all.back();
    }

    /// Waits until the app has traced `count` build changes from line `from`
    /// on that satisfy `changed` against the line before each.
    bool waitForChanges(std::size_t from, std::size_t count,
                        const std::function<bool(const BuildLine&, const BuildLine&)>& changed) {
        const BuildLine before = lastBuildBefore(from);
        auto counted = [&] {
            BuildLine previous = before;
            std::size_t n = 0;
            for (const auto& b : buildLines(from)) {
                if (changed(previous, b)) ++n;
                previous = b;
            }
            return n;
        };
        return app_->waitForLine([&](const std::string&) { return counted() >= count; }, kPatience, from).has_value() ||
               counted() >= count;
    }
    BuildLine lastBuildBefore(std::size_t index) const {
        BuildLine last;
        const auto lines = app_->lines();
        for (std::size_t i = 0; i < index && i < lines.size(); ++i) {
            if (auto b = parseBuild(lines[i])) last = *b;
        }
        return last;
    }

    /// The index of the last line the app traced that satisfies `match`.
    std::optional<std::size_t> lastLine(const std::function<bool(const std::string&)>& match) const {
        const auto lines = app_->lines();
        for (std::size_t i = lines.size(); i-- > 0;) {
            if (match(lines[i])) return i;
        }
        return std::nullopt;
    }

    /// Waits for a frame from line `from` on to show a sheet `match` accepts,
    /// and then for the window to come to rest: that sheet's layout is the
    /// one drawn, with its fonts, and no frame to come will move it. The
    /// index of the sheet's line.
    std::optional<std::size_t> waitForSheet(std::size_t from, const std::function<bool(const SheetLine&)>& match) {
        const auto shown = app_->waitForLine(
            [&](const std::string& line) {
                const auto s = parseSheet(line);
                return s && match(*s);
            },
            kPatience, from);
        if (!shown || !app_->waitForLine(contains("trailwick3d: interface at rest"), kPatience, *shown + 1)) {
            return std::nullopt;
        }
        return shown;
    }
    /// The sheet the last frame showed.
    SheetLine lastSheet() const {
        const auto at = lastLine([](const std::string& l) { return parseSheet(l).has_value(); });
        return at ? *parseSheet(app_->lines()[*at]) : SheetLine{};
    }

    /// The screen once what the app traced at line `event` is on it: the
    /// pointer parked outside the window, the app at rest since, and the
    /// picture settled (the app's last frame may reach the X server after
    /// its line reaches the test).
    ScreenImage screenAfter(std::size_t event) {
        xdo("mousemove 2 2");
        EXPECT_TRUE(app_->waitForLine(contains("trailwick3d: interface at rest, pointer outside the window"),
                                      kPatience, event + 1))
            << "the window did not come to rest\n"
            << trace();
        return settledScreen();
    }
    /// The screen as the app first shows it, at rest.
    ScreenImage firstScreen() { return screenAfter(readyLine_); }

    /// The screen once the window has stopped changing (a few frames alike),
    /// with the pointer parked outside the window. Only a still picture: what
    /// it should show is waited for first (screenAfter).
    ScreenImage settledScreen() {
        xdo("mousemove 2 2");
        const ui::Point o = windowOrigin();
        ScreenImage last = display_->capture();
        int alike = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kPatience));
        while (alike < 4 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ScreenImage now = display_->capture();
            const double d = ScreenImage::meanDifference(last, now, static_cast<int>(o.x), static_cast<int>(o.y),
                                                         windowPixels().first, windowPixels().second);
            alike = d < 0.05 ? alike + 1 : 0;
            last = std::move(now);
        }
        return last;
    }
    /// The brightness (r + g + b) of the window's pixel at `point` (in points).
    int brightnessAt(const ScreenImage& screen, ui::Point point) const {
        const ui::Point o = windowOrigin();
        const auto p = screen.at(static_cast<int>(o.x + point.x * scale()), static_cast<int>(o.y + point.y * scale()));
        return p.r + p.g + p.b;
    }
    /// Waits for the next frames to show at `point` what `seen` looks for;
    /// the last brightness read either way.
    int waitForBrightness(ui::Point point, const std::function<bool(int)>& seen) {
        int now = brightnessAt(display_->capture(), point);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kPatience));
        while (!seen(now) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            now = brightnessAt(display_->capture(), point);
        }
        return now;
    }
    double windowDifference(const ScreenImage& a, const ScreenImage& b) const {
        const ui::Point o = windowOrigin();
        return ScreenImage::meanDifference(a, b, static_cast<int>(o.x), static_cast<int>(o.y), windowPixels().first,
                                           windowPixels().second);
    }

    std::pair<int, int> windowPixels() const {
        return {static_cast<int>(std::lround(kWindowWidth * scale())),
                static_cast<int>(std::lround(kWindowHeight * scale()))};
    }

    const WindowLayout& layout() {
        static const WindowLayout shared;
        return shared;
    }

    std::unique_ptr<VirtualDisplay> display_;
    std::unique_ptr<AppUnderTest> app_;
    unsigned long windowId_ = 0;
    std::size_t readyLine_ = 0;  // the app's "window ready"
};


/// The root view with the control pill in a view host of the window's size,
/// laid out as the real window lays it out (same fonts and metrics): where a
/// test finds the things it points at.
class OffscreenRootView {
public:
    OffscreenRootView() {
        services_.graph = &graph_;
        services_.makeVoiceDirector = [this](orvane::OrvaneAppID app, orvane::VoiceAppDomain domain) {
            return std::make_unique<orvane::OrvaneOfflineVoiceDirector>(
                app, domain, orvane::platform::makeNullSpeechSynthesizer(), graph_);
        };
        root_.installControlPill(services_);
        host_.emplace([this](ui::BuildContext& ctx) { return root_.body(ctx); }, metrics_, queue_, [] { return 0.0; },
                      desktop_);
        host_->setSize({kWindowWidth, kWindowHeight});
        settle();
    }

    ui::ViewHost& host() { return *host_; }
    /// Lays the view out again until the fonts it asked for are in the atlas.
    void settle() {
        host_->update();
        while (fonts_.rebuildIfNeeded()) {
            host_->invalidate();
            host_->update();
        }
    }

private:
    static bool imguiContext() {
        if (!ImGui::GetCurrentContext()) ImGui::CreateContext();
        return true;
    }

    bool context_ = imguiContext();
    orvane::testing::ScopedSettingsEnvironment environment_;  // the pill records its visit here
    orvane::OrvanePortfolioGraph graph_{std::nullopt, orvane::platform::currentStores(),
                                        orvane::platform::Settings::current().makerPrefix};
    ui::ImGuiFontCache fonts_;
    ui::ImGuiTextMetrics metrics_{fonts_};
    ui::RecordingDesktop desktop_;
    orvane::platform::MainQueue queue_;
    trailwick::TrailwickStore store_;
    trailwick::TrailwickRootView root_{store_};
    orvane::OrvaneNextControlPill::Services services_;
    std::optional<ui::ViewHost> host_;
};

}  // namespace trailwick_window
