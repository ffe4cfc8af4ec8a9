// The application entry: one store for the process and one window whose
// content is the root view. `--headless` steps the model without a window and
// prints every figure; `--screenshot FILE` renders the window (offscreen when
// there is no display) and saves its content as a PNG.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "Platform/Core/MainQueue.h"
#include "Platform/UI/ImGui/ImGuiSdl2Layer.h"
#include "Platform/Window/Sdl2DesktopServices.h"
#include "Platform/Window/Window.h"
#include "Trailwick3D/TrailwickRootView.h"
#include "Trailwick3D/TrailwickStore.h"

namespace {

constexpr float kFrameStep = 1.0f / 60.0f;

// Until a scene view drives the simulation from its frame callback, the
// window loop steps the model once per drawn frame.
void stepModelWithoutScene(trailwick::TrailwickStore& store) { store.step(kFrameStep); }

void usage(std::FILE* out) {
    std::fputs(
        "usage: trailwick3d [--headless [--frames N]] [--screenshot FILE [--frames N]] [LINK]\n"
        "  (no option)        open the window\n"
        "  --headless         build the van model, step it N frames of 1/60 s and print every figure\n"
        "  --screenshot FILE  render N frames of the window (offscreen without a display) and save a PNG\n"
        "  --frames N         number of frames to step (default 180; 3 with --screenshot)\n"
        "  LINK               a share link to import at start (orvane-3d://blueprint?code=...)\n",
        out);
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

// Imports a share link given on the command line. Share codes are decoded by
// the blueprint codec, which this build does not carry yet: a blueprint link
// is reported and the app opens as usual.
bool importLinkAtStart(trailwick::TrailwickStore& /*store*/, const std::string& link) {
    if (link.rfind("trailwick3d://", 0) == 0) return true;  // portal link: just open
    if (link.rfind("orvane-3d://blueprint?", 0) == 0) {
        std::fprintf(stderr, "trailwick3d: cannot import '%s': share codes are not supported by this build\n",
                     link.c_str());
        return false;
    }
    std::fprintf(stderr, "trailwick3d: '%s' is not a share link; opening without it\n", link.c_str());
    return false;
}

// -----------------------------------------------------------------------------
// The window
// -----------------------------------------------------------------------------

struct WindowOptions {
    std::string screenshotPath;  // empty: interactive
    int frames = 3;
};

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

orvane::platform::ui::KeyPress keyPressOf(const orvane::platform::WindowEvent& e) {
    orvane::platform::ui::KeyPress press;
    press.characters = e.characters;
    press.command = e.command;
    using Phase = orvane::platform::ui::KeyPress::Phase;
    press.phase = e.kind == orvane::platform::WindowEvent::Kind::keyUp ? Phase::up
                  : e.isRepeat                                          ? Phase::repeat
                                                                        : Phase::down;
    return press;
}

// Pointer events go to the hosted 3D view unless they land on the interface;
// a drag that began on the view stays with it until the button is released.
class PointerRouter {
public:
    void route(const orvane::platform::WindowEvent& e, orvane::platform::ui::ViewHost& host,
               orvane::platform::ui::SceneHost* scene) {
        namespace ui = orvane::platform::ui;
        using Kind = orvane::platform::WindowEvent::Kind;
        if (!scene) return;
        ui::PointerEvent p;
        p.position = {e.x, e.y};
        p.button = e.button;
        p.shift = e.shift;
        p.control = e.control;
        p.scrollY = e.scrollY;
        const bool overInterface = host.hitsInterface(p.position);
        switch (e.kind) {
            case Kind::pointerDown:
                if (overInterface) return;
                dragging_ = true;
                p.kind = ui::PointerEvent::Kind::down;
                break;
            case Kind::pointerMove:
                if (!dragging_ && overInterface) return;
                p.kind = ui::PointerEvent::Kind::move;
                break;
            case Kind::pointerUp:
                if (!dragging_) return;
                dragging_ = false;
                p.kind = ui::PointerEvent::Kind::up;
                break;
            case Kind::scroll:
                if (overInterface) return;
                p.kind = ui::PointerEvent::Kind::scroll;
                break;
            default: return;
        }
        scene->pointer(p);
    }

private:
    bool dragging_ = false;
};

// The 3D view under the interface. None yet: the window shows the scene's
// background colour until the van scene view is wired in here.
orvane::platform::ui::SceneHost* sceneHostForWindow() { return nullptr; }

int runWindow(trailwick::TrailwickStore& store, const WindowOptions& options) {
    namespace platform = orvane::platform;
    namespace ui = orvane::platform::ui;
    const bool capturing = !options.screenshotPath.empty();

    platform::WindowConfig config;
    config.title = "Trailwick 3D";
    config.width = 1280;
    config.height = 820;
    config.minimumWidth = static_cast<int>(trailwick::TrailwickRootView::kMinimumWidth);
    config.minimumHeight = static_cast<int>(trailwick::TrailwickRootView::kMinimumHeight);
    config.offscreen = capturing && !hasDisplay();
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
    orvane::platform::ui::SceneHost* scene = sceneHostForWindow();
    trailwick::TrailwickRootView root(store, scene);
    PointerRouter pointers;
    auto& queue = platform::MainQueue::main();
    ui::ImGuiSdl2Layer layer([&root](ui::BuildContext& ctx) { return root.body(ctx); }, queue, desktop);
    ui::ImGuiSdl2LayerConfig layerConfig;
    layerConfig.sdlWindow = window->nativeWindow();
    layerConfig.glContext = window->nativeContext();
    if (!layer.start(layerConfig, error)) {
        std::fprintf(stderr, "trailwick3d: %s\n", error.c_str());
        return 1;
    }

    for (int frame = 0;; ++frame) {
        for (const auto& e : window->poll([&layer](const void* native) { layer.processNativeEvent(native); })) {
            using Kind = platform::WindowEvent::Kind;
            switch (e.kind) {
                case Kind::quit: return 0;
                case Kind::keyDown:
                case Kind::keyUp:
                    if (!layer.wantsTextInput()) layer.host().key(keyPressOf(e));
                    break;
                default: pointers.route(e, layer.host(), scene); break;
            }
        }
        queue.drain();
        stepModelWithoutScene(store);
        layer.frame({static_cast<float>(window->width()), static_cast<float>(window->height())},
                    {static_cast<float>(window->framebufferWidth()), static_cast<float>(window->framebufferHeight())});
        if (capturing && frame + 1 >= options.frames) {
            if (!platform::writePng(window->capture(), options.screenshotPath, error)) {
                std::fprintf(stderr, "trailwick3d: %s\n", error.c_str());
                return 1;
            }
            return 0;
        }
        window->present();
    }
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 180;
    bool framesGiven = false;
    bool headless = false;
    std::string screenshotPath;
    std::string link;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") {
            headless = true;
        } else if (arg == "--screenshot" && i + 1 < argc) {
            screenshotPath = argv[++i];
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
            std::fprintf(stderr, "trailwick3d: unknown argument '%s'\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }

    trailwick::TrailwickStore store;
    if (!link.empty()) importLinkAtStart(store, link);
    if (headless) {
        for (int i = 0; i < frames; ++i) store.step(kFrameStep);
        printFigures(store);
        return 0;
    }
    WindowOptions options;
    options.screenshotPath = screenshotPath;
    if (framesGiven) options.frames = std::max(frames, 1);
    return runWindow(store, options);
}
