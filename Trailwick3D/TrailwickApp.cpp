// The application entry: one store for the process and one window whose
// content is the root view over the van scene. `--headless` steps the model
// without a window and prints every figure; `--screenshot FILE` renders the
// window, interface included (offscreen when there is no display), and saves
// its content as a PNG.

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/Settings.h"
#include "Platform/Files/OutputFile.h"
#include "Platform/Text/PrintableText.h"
#include "Platform/UI/ImGui/ImGuiSdl2Layer.h"
#include "Platform/UI/Render/SceneViewHost.h"
#include "Platform/Window/Sdl2DesktopServices.h"
#include "Platform/Window/Window.h"
#include "Trailwick3D/BuildSheet/BuildSheetCommand.h"
#include "Trailwick3D/BuildSheet/PlanSheetCommand.h"
#include "Trailwick3D/Plan/PlanCommand.h"
#include "Trailwick3D/TrailwickRootView.h"
#include "Trailwick3D/TrailwickSceneView.h"
#include "Trailwick3D/TrailwickStore.h"

namespace {

constexpr float kFrameStep = 1.0f / 60.0f;

void usage(std::FILE* out) {
    std::fputs(
        "usage: trailwick3d [--headless | --screenshot FILE] [--sheet NAME] [--size WxH] [--scale S] [--frames N]\n"
        "                   [LINK]\n"
        "  (no mode)          open the window with the van scene\n"
        "  --headless         build the van model, step it N frames of 1/60 s and print every figure\n"
        "  --screenshot FILE  render N frames of the window (offscreen without a display) and save a PNG\n"
        "                     ('-': to standard output)\n"
        "  --sheet NAME       open the control pill's sheet NAME at start: voice, reel, share, hub or pass\n"
        "  --size WxH         window size in points (default 1280x820; at least 960x680)\n"
        "  --scale S          interface scale in pixels per point, 0.5 to 4 (default: the uiScale setting,\n"
        "                     else the desktop's GDK_SCALE, Xft.dpi or display density)\n"
        "  --frames N         frames to step (default 180 headless, 60 for a screenshot)\n"
        "  LINK               a share link to import at start (orvane-3d://blueprint?code=...)\n",
        out);
    std::fputs(trailwick::BuildSheetCommand::usage().c_str(), out);
    std::fputs(trailwick::plan::PlanCommand::usage().c_str(), out);
    std::fputs(trailwick::PlanSheetCommand::usage().c_str(), out);
}

// The build sheet's inputs from the settings file, for the plan's ratings,
// seasons and water use; problems with them are the sheet's to report.
trailwick::BuildSheetInputs sheetInputsFromSettings() {
    trailwick::BuildSheetInputs inputs;
    inputs.applySettings(orvane::platform::Settings::current());
    return inputs;
}

void printFigures(const trailwick::TrailwickStore& store) {
    fmt::print("{}\n", store.statusBanner());
    fmt::print("murphyBedDown        {}\n", store.murphyBedDown());
    fmt::print("waterTankGallons     {}\n", store.waterTankGallons());
    fmt::print("batteryAh            {}\n", store.batteryAh());
    fmt::print("solarCloudCover      {}\n", store.solarCloudCover());
    fmt::print("sunElevationDeg      {}\n", store.sunElevationDeg());
    fmt::print("simTime              {:.4f} s\n", store.simTime());
    fmt::print("bed angleRad         {:.4f}\n", store.murphyBedSpring().angleRad);
    fmt::print("bed angularVelocity  {:.4f}\n", store.murphyBedSpring().angularVelocity);
    fmt::print("bed vaporBurst01     {:.4f}\n", store.murphyBedSpring().vaporBurst01);
    fmt::print("load currentLoadKg   {:.2f}\n", store.loadPhysics().currentLoadKg);
    fmt::print("smoothedSagMeters    {:.5f}\n", store.loadPhysics().smoothedSagMeters);
    fmt::print("waterMassKg          {:.3f}\n", store.waterMassKg());
    fmt::print("batteryMassKg        {:.3f}\n", store.batteryMassKg());
    fmt::print("totalBuildMassKg     {:.2f}\n", store.totalBuildMassKg());
    fmt::print("axle front/rear      {}/{}\n", store.frontAxlePercent(), store.rearAxlePercent());
    fmt::print("isAxleBalanced       {}\n", store.isAxleBalanced());
    fmt::print("liveSolarWatts       {}\n", store.liveSolarWatts());
    fmt::print("offGridDays          {:.2f}\n", store.offGridDays());
}

// -----------------------------------------------------------------------------
// Deep links
// -----------------------------------------------------------------------------

// Imports a share link given on the command line: a blueprint link whose code
// verifies is applied to the store; anything else is reported and the app
// opens as usual. A portal link only opens the app.
bool importLinkAtStart(trailwick::TrailwickStore& store, const std::string& link) {
    if (link.rfind("trailwick3d://", 0) == 0) return true;  // portal link: just open
    if (link.rfind("orvane-3d://blueprint?", 0) == 0) {
        // The codec verifies the hash; anything that does not verify is refused whole.
        if (auto blueprint = orvane::OrvaneUGCShareCodec::decode(link)) {
            store.applyBlueprint(*blueprint);
            return true;
        }
        // The link came from a browser or a message: shown, never obeyed by the terminal.
        std::fprintf(stderr, "trailwick3d: cannot import '%s': the share code does not verify; opening without it\n",
                     orvane::platform::printableText(link).c_str());
        return false;
    }
    std::fprintf(stderr, "trailwick3d: '%s' is not a share link; opening without it\n",
                 orvane::platform::printableText(link).c_str());
    return false;
}

// -----------------------------------------------------------------------------
// The window
// -----------------------------------------------------------------------------

struct WindowOptions {
    std::string screenshotPath;  // empty: interactive
    std::optional<orvane::OrvaneNextControlPill::Sheet> sheet;  // presented at start
    int frames = 60;
    int width = 1280, height = 820;
    double scale = 0;  // pixels per point; 0: the uiScale setting, else the desktop's
};

bool parseSize(const char* text, int& width, int& height) {
    char* end = nullptr;
    const long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X')) return false;
    const char* rest = end + 1;
    const long h = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0') return false;
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

orvane::platform::ui::KeyPress keyPressOf(const orvane::platform::WindowEvent& e) {
    orvane::platform::ui::KeyPress press;
    press.characters = e.characters;
    press.command = e.command;
    press.time = e.time;
    using Phase = orvane::platform::ui::KeyPress::Phase;
    press.phase = e.kind == orvane::platform::WindowEvent::Kind::keyUp ? Phase::up
                  : e.isRepeat                                          ? Phase::repeat
                                                                        : Phase::down;
    return press;
}

orvane::platform::ui::PointerEvent pointerEventOf(const orvane::platform::WindowEvent& e) {
    namespace ui = orvane::platform::ui;
    using Kind = orvane::platform::WindowEvent::Kind;
    ui::PointerEvent p;
    p.kind = e.kind == Kind::pointerDown ? ui::PointerEvent::Kind::down
             : e.kind == Kind::pointerUp ? ui::PointerEvent::Kind::up
             : e.kind == Kind::scroll    ? ui::PointerEvent::Kind::scroll
                                         : ui::PointerEvent::Kind::move;
    p.position = {e.x, e.y};
    p.button = e.button;
    p.clickCount = std::max(e.clickCount, 1);
    p.shift = e.shift;
    p.control = e.control;
    p.scrollY = e.scrollY;
    p.time = e.time;
    return p;
}

// The van scene hosted under the interface. Made once the window's GL
// context exists and destroyed while it is still current.
class VanSceneHost {
public:
    /// `adaptQuality`: a moving picture is drawn at lower cost where the
    /// driver rasterises on the processor.
    VanSceneHost(trailwick::TrailwickStore& store, bool adaptQuality)
        : sceneView_(store),
          view_(sceneView_.makeSCNView(context_)),
          host_(*view_, [start = std::chrono::steady_clock::now()] {
              return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          }) {
        host_.onUpdate = [this] { sceneView_.updateNSView(*view_, context_); };
        view_->qualityAdaptation = adaptQuality ? orvane::platform::QualityAdaptation::onCpuRasterizer
                                                : orvane::platform::QualityAdaptation::never;
    }
    orvane::platform::ui::SceneHost& host() { return host_; }
    const orvane::platform::OrbitCameraControl& camera() const { return view_->cameraControl(); }
    bool wantsFrame() const { return view_->wantsFrame(); }
    bool sceneAtRest() const { return view_->isPictureAtRest(); }
    int preferredFramesPerSecond() const { return view_->preferredFramesPerSecond; }

private:
    trailwick::TrailwickSceneView sceneView_;
    trailwick::TrailwickSceneView::Context context_;
    std::unique_ptr<orvane::platform::SceneView> view_;
    orvane::platform::ui::SceneViewHost host_;
};

std::string sheetNames() {
    std::string names;
    for (auto sheet : orvane::allCases<orvane::OrvaneNextControlPill::Sheet>()) {
        if (!names.empty()) names += ", ";
        names += orvane::rawValue(sheet);
    }
    return names;
}

// Opens a sheet the way a person does: by pressing its button on the pill.
bool pressPillButton(orvane::platform::ui::ViewHost& host, orvane::OrvaneNextControlPill::Sheet sheet) {
    const std::string_view label = orvane::OrvaneNextControlPill::accessibilityLabel(sheet);
    const orvane::platform::ui::Element* target = nullptr;
    orvane::platform::ui::forEachElement(host.root(), [&](const orvane::platform::ui::Element& e) {
        if (!target && e.accessibilityLabel == label) target = &e;
    });
    if (!target) return false;
    host.press(*target);
    return true;
}

// With diagnostics on (ORVANE_VERBOSE), what the user changes is written to
// stderr as it happens: the build's values with the banner, the camera, and
// whether the 3D picture is at rest (drawn at full quality and unchanged) or
// moving. A session driven from outside (the window tests, the benchmarks)
// follows the app by it.
class ChangeTrace {
public:
    ChangeTrace(const trailwick::TrailwickStore& store, const VanSceneHost& van)
        : store_(store), van_(van), enabled_(orvane::platform::Settings::current().verbose) {}

    void ready() {
        if (enabled_ && !ready_) orvane::platform::diagnostic("trailwick3d: window ready");
        ready_ = true;
    }

    /// Writes what changed since the last call.
    /// The build comes last: a driver that ends its input with a build
    /// change (a key) has every camera line of that input once it sees it.
    void note() {
        if (!enabled_) return;
        const auto& c = van_.camera();
        const std::string camera =
            c.isActive() ? fmt::format("trailwick3d: camera pitch {:.2f} deg, yaw {:.2f} deg, distance {:.3f} m",
                                       c.pitchDeg(), c.yawDeg(), c.distance())
                         : std::string("trailwick3d: camera scene");
        if (camera != camera_) orvane::platform::diagnostic(camera_ = camera);
        if (van_.sceneAtRest() != atRest_) {
            atRest_ = !atRest_;
            orvane::platform::diagnostic(atRest_ ? "trailwick3d: scene at rest" : "trailwick3d: scene moving");
        }
        const std::string build =
            fmt::format("trailwick3d: build bed {}, water {} gal, battery {} Ah, {}, banner \"{}\"",
                        store_.murphyBedDown() ? "down" : "up", store_.waterTankGallons(), store_.batteryAh(),
                        store_.solarCloudCover() ? "cloud deck" : "clear sky", store_.statusBanner());
        if (build != build_) orvane::platform::diagnostic(build_ = build);
    }

private:
    const trailwick::TrailwickStore& store_;
    const VanSceneHost& van_;
    bool enabled_;
    bool ready_ = false;
    bool atRest_ = false;
    std::string build_, camera_;
};

int runWindow(trailwick::TrailwickStore& store, const WindowOptions& options) {
    namespace platform = orvane::platform;
    namespace ui = orvane::platform::ui;
    const bool capturing = !options.screenshotPath.empty();

    platform::WindowConfig config;
    config.title = "Trailwick 3D";
    config.width = options.width;
    config.height = options.height;
    config.minimumWidth = static_cast<int>(trailwick::TrailwickRootView::kMinimumWidth);
    config.minimumHeight = static_cast<int>(trailwick::TrailwickRootView::kMinimumHeight);
    config.offscreen = capturing && !hasDisplay();
    config.scale = options.scale > 0 ? options.scale : orvane::platform::Settings::current().uiScale;
    config.iconPath = (trailwick::SceneResources::standard().directory / "trailwick3d.png").string();
    std::string error;
    auto window = platform::Window::open(config, error);
    if (!window && capturing && !config.offscreen) {
        config.offscreen = true;  // a display that cannot give us GL: render offscreen
        window = platform::Window::open(config, error);
    }
    if (!window) {
        std::fprintf(stderr, "trailwick3d: %s\n", error.c_str());
        return 1;
    }

    platform::Sdl2DesktopServices desktop(*window);
    // A screenshot is always of the full-quality picture.
    VanSceneHost van(store, !capturing && orvane::platform::Settings::current().adaptiveQuality);
    ui::SceneHost* scene = &van.host();
    trailwick::TrailwickRootView root(store, scene);
    root.installControlPill();
    ChangeTrace trace(store, van);
    auto& queue = platform::MainQueue::main();
    ui::ImGuiSdl2Layer layer([&root](ui::BuildContext& ctx) { return root.body(ctx); }, queue, desktop);
    ui::ImGuiSdl2LayerConfig layerConfig;
    layerConfig.sdlWindow = window->nativeWindow();
    layerConfig.glContext = window->nativeContext();
    layerConfig.backdrop = trailwick::TrailwickRootView::kSceneBackdrop;
    if (!layer.start(layerConfig, error)) {
        std::fprintf(stderr, "trailwick3d: %s\n", error.c_str());
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    const auto framePeriod = std::chrono::microseconds(1'000'000 / std::max(van.preferredFramesPerSecond(), 1));
    // Frames run on a steady tick at the preferred rate; between ticks the
    // loop sleeps until an event arrives or the next tick is due (a swap
    // interval the driver accepts need not block: a CPU rasteriser on a
    // virtual display returns at once). A frame whose picture and interface
    // did not change is not drawn or presented at all.
    auto nextTick = Clock::now();
    bool contentLost = true;
    for (int frame = 0;;) {
        const ui::Size windowSize{static_cast<float>(window->width()), static_cast<float>(window->height())};
        layer.setSize(windowSize);
        // Every event is handled in the order it happened, each with its own
        // time, however long the last frame took.
        for (const auto& e : window->poll([&layer](const void* native) { layer.processNativeEvent(native); })) {
            using Kind = platform::WindowEvent::Kind;
            switch (e.kind) {
                case Kind::quit:
                    return 0;
                case Kind::keyDown:
                    if (e.control && e.keyName == "q") return 0;  // Ctrl+Q quits, as on every desktop
                    [[fallthrough]];
                case Kind::keyUp:
                    if (!layer.wantsTextInput()) layer.host().key(keyPressOf(e));
                    break;
                case Kind::pointerDown:
                case Kind::pointerUp:
                case Kind::pointerMove:
                case Kind::scroll:
                    layer.pointer(pointerEventOf(e));
                    break;
                case Kind::resized:
                case Kind::exposed:
                    contentLost = true;
                    break;
                default:
                    break;
            }
            // The views catch up with each event before the next one, so
            // that what reacts to a change (the banner) sees every step.
            layer.host().update();
            trace.note();
        }
        const auto now = Clock::now();
        if (!capturing && now < nextTick) {
            window->waitForEvent(std::chrono::duration<double>(nextTick - now).count());
            continue;
        }
        // A late frame does not make the next ones hurry to catch up.
        nextTick = std::max(nextTick + framePeriod, now);
        // The scene's frame callback posts the simulation step; it runs here,
        // on the main thread, before the views read the store.
        queue.drain();
        // Both sizes are read here, together, after the events: the window's
        // from before them and the framebuffer's from after would disagree
        // across a resize, and that frame would run at a scale of their ratio
        // (its font atlas and scene targets built for it, then again for the
        // real one at the next frame).
        const ui::Size frameSize{static_cast<float>(window->width()), static_cast<float>(window->height())};
        const ui::Size framebufferSize{static_cast<float>(window->framebufferWidth()),
                                       static_cast<float>(window->framebufferHeight())};
        const bool drawn = layer.frame(frameSize, framebufferSize, !capturing && !contentLost);
        if (frame == 0 && options.sheet && !pressPillButton(layer.host(), *options.sheet)) {
            std::fprintf(stderr, "trailwick3d: the control pill is not in the window\n");
            return 1;
        }
        trace.note();
        if (capturing && frame + 1 >= options.frames) {
            if (!platform::writePng(window->capture(), options.screenshotPath, error,
                                    platform::Dash::isStandardOutput)) {
                std::fprintf(stderr, "trailwick3d: %s\n", error.c_str());
                return 1;
            }
            return 0;
        }
        if (drawn) {
        window->present();
            contentLost = false;
        }
        trace.ready();
        ++frame;
    }
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 180;
    bool framesGiven = false;
    bool headless = false;
    std::string screenshotPath;
    std::optional<orvane::OrvaneNextControlPill::Sheet> sheet;
    std::string link;
    int width = 1280, height = 820;
    double scale = 0;
    trailwick::BuildSheetCommand buildSheet;
    trailwick::plan::PlanCommand planCommand;
    trailwick::PlanSheetCommand planSheet;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string sheetError;
        if (buildSheet.takeArgument(argc, argv, i, sheetError) || planCommand.takeArgument(argc, argv, i, sheetError) ||
            planSheet.takeArgument(argc, argv, i, sheetError)) {
            if (sheetError.empty()) continue;
            std::fprintf(stderr, "trailwick3d: %s\n", sheetError.c_str());
            return 2;
        }
        if (arg == "--headless") {
            headless = true;
        } else if (arg == "--screenshot" && i + 1 < argc) {
            screenshotPath = argv[++i];
        } else if (arg == "--sheet" && i + 1 < argc) {
            const std::string name = argv[++i];
            sheet = orvane::fromRaw<orvane::OrvaneNextControlPill::Sheet>(name);
            if (!sheet) {
                std::fprintf(stderr, "trailwick3d: unknown sheet '%s'; the sheets are %s\n",
                             orvane::platform::printableText(name).c_str(), sheetNames().c_str());
                return 2;
            }
        } else if (arg == "--size" && i + 1 < argc) {
            if (!parseSize(argv[++i], width, height)) {
                std::fprintf(stderr, "trailwick3d: --size needs WxH, each from 16 to 8192 points\n");
                return 2;
            }
        } else if (arg == "--scale" && i + 1 < argc) {
            char* end = nullptr;
            scale = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(scale >= orvane::platform::Settings::kMinimumUiScale &&
                                   scale <= orvane::platform::Settings::kMaximumUiScale)) {
                std::fprintf(stderr, "trailwick3d: --scale needs a number from 0.5 to 4\n");
                return 2;
            }
        } else if (arg.find("://") != std::string::npos && link.empty()) {
            link = arg;
        } else if (arg == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 0 || n > 10'000'000) {
                std::fprintf(stderr, "trailwick3d: --frames needs a whole number from 0 to 10000000\n");
                return 2;
            }
            frames = static_cast<int>(n);
            framesGiven = true;
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "trailwick3d: unknown argument '%s'\n", orvane::platform::printableText(arg).c_str());
            usage(stderr);
            return 2;
        }
    }

    for (const std::string& problem : {buildSheet.commandLineProblem(), planCommand.commandLineProblem(),
                                       planSheet.commandLineProblem(planCommand)}) {
        if (problem.empty()) continue;
        std::fprintf(stderr, "trailwick3d: %s\n", problem.c_str());
        return 2;
    }
    // With a plan, the sheet is the plan's; the store is not needed.
    if (planSheet.requested(buildSheet, planCommand)) {
        return planSheet.run(buildSheet, planCommand, sheetInputsFromSettings(),
                             trailwick::plan::PlanResources::standard());
    }
    if (planCommand.runsAlone()) {
        return planCommand.run(sheetInputsFromSettings(), trailwick::plan::PlanResources::standard());
    }

    orvane::platform::Settings::current();  // says once what a damaged settings file holds
    trailwick::TrailwickStore store;
    const bool linkApplied = link.empty() || importLinkAtStart(store, link);
    // A plan opened at start sets the water and bank as a person's edit would.
    if (planCommand.opensPlan() &&
        planCommand.openAtStart(store, sheetInputsFromSettings(), trailwick::plan::PlanResources::standard()) != 0) {
        return 1;
    }
    if (buildSheet.requested()) {
        // A sheet of the default build in place of the shared one would mislead.
        if (!linkApplied) {
            std::fputs("trailwick3d: no build sheet written\n", stderr);
            return 1;
        }
        return buildSheet.run(store, orvane::platform::Settings::current());
    }
    if (headless) {
        for (int i = 0; i < frames; ++i) store.step(kFrameStep);
        printFigures(store);
        return 0;
    }
    // A path that cannot take the picture is refused before the window opens.
    if (!screenshotPath.empty()) {
        if (auto why = orvane::platform::whyNotWritable(screenshotPath, orvane::platform::Dash::isStandardOutput)) {
            std::fprintf(stderr, "trailwick3d: cannot write %s: %s\n", screenshotPath.c_str(), why->c_str());
            return 1;
        }
    }
    WindowOptions options;
    options.screenshotPath = screenshotPath;
    options.sheet = sheet;
    if (framesGiven) options.frames = std::max(frames, 1);
    options.width = width;
    options.height = height;
    options.scale = scale;
    return runWindow(store, options);
}
