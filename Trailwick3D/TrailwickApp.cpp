// The application entry: one store for the process. Without arguments it
// opens the window with the van scene; `--headless` steps the store without
// a window and prints every figure; `--screenshot` renders the van scene
// without a display and writes a PNG.

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "Platform/Core/MainQueue.h"
#include "Platform/Image/PngFile.h"
#include "Platform/Render/EglHeadlessContext.h"
#include "Trailwick3D/TrailwickSceneView.h"

#include "Trailwick3D/TrailwickStore.h"

namespace {

constexpr float kFrameStep = 1.0f / 60.0f;

void usage(std::FILE* out) {
    std::fputs(
        "usage: trailwick3d [--headless | --screenshot FILE [--size WxH]] [--frames N]\n"
        "  (no mode)          open the window with the van scene\n"
        "  --headless         build the van model, step it N frames of 1/60 s and print every figure\n"
        "  --screenshot FILE  render N frames of the van scene without a display and write the last as PNG\n"
        "  --size WxH         screenshot size in pixels (default 960x680)\n"
        "  --frames N         frames to step (default 180 headless, 60 for a screenshot)\n",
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

// ---------------------------------------------------------------------------
// Screenshot: the van scene without a display (EGL, Mesa's software
// rasteriser when there is no GPU), N frames of 1/60 s, the last one saved.
// ---------------------------------------------------------------------------

int runScreenshot(trailwick::TrailwickStore& store, const std::string& path, int width, int height, int frames) {
    std::string error;
    auto context = orvane::platform::EglHeadlessContext::create(&error);
    if (!context) {
        std::fprintf(stderr, "trailwick3d: cannot render without a display: %s\n", error.c_str());
        return 1;
    }
    auto& queue = orvane::platform::MainQueue::main();
    trailwick::TrailwickSceneView sceneView(store);
    trailwick::TrailwickSceneView::Context viewContext;
    auto view = sceneView.makeSCNView(viewContext);
    bool drawn = false;
    for (int i = 0; i < std::max(frames, 1); ++i) {
        drawn = view->drawFrame(static_cast<double>(i + 1) / 60.0, width, height);
        if (!drawn) break;
        queue.drain();
    }
    if (!drawn) {
        std::fprintf(stderr, "trailwick3d: the renderer could not draw on '%s'\n", context->rendererName().c_str());
        return 1;
    }
    const orvane::platform::RgbaImage image = view->snapshot();
    view.reset();
    if (!orvane::platform::writePng(image, path, &error)) {
        std::fprintf(stderr, "trailwick3d: cannot write '%s': %s\n", path.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Window: SDL2 with an OpenGL core context; the scene draws every frame,
// the main queue is drained after it, space / 1 / 2 drive the build.
// ---------------------------------------------------------------------------

constexpr int kMinWindowWidth = 960;
constexpr int kMinWindowHeight = 680;

orvane::platform::MouseButton mouseButtonFrom(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_RIGHT: return orvane::platform::MouseButton::right;
        case SDL_BUTTON_MIDDLE: return orvane::platform::MouseButton::middle;
        default: return orvane::platform::MouseButton::left;
    }
}

void handleBuildKey(trailwick::TrailwickStore& store, SDL_Keycode key) {
    switch (key) {
        case SDLK_SPACE: store.toggleMurphyBed(); break;
        case SDLK_1: store.cycleWaterTank(); break;
        case SDLK_2: store.toggleClouds(); break;
        default: break;
    }
}

int runWindow(trailwick::TrailwickStore& store) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "trailwick3d: no display (%s); try --headless or --screenshot FILE\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow("Trailwick 3D", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1180, 760,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext glContext = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (glContext == nullptr) {
        std::fprintf(stderr, "trailwick3d: cannot open an OpenGL 3.3 window: %s\n", SDL_GetError());
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_SetWindowMinimumSize(window, kMinWindowWidth, kMinWindowHeight);
    const bool vsync = SDL_GL_SetSwapInterval(1) == 0;

    auto& queue = orvane::platform::MainQueue::main();
    trailwick::TrailwickSceneView sceneView(store);
    trailwick::TrailwickSceneView::Context viewContext;
    auto view = sceneView.makeSCNView(viewContext);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto framePeriod = std::chrono::microseconds(1'000'000 / std::max(view->preferredFramesPerSecond, 1));
    bool running = true;
    while (running) {
        const auto frameStart = Clock::now();
        int windowW = 1, windowH = 1, pixelW = 1, pixelH = 1;
        SDL_GetWindowSize(window, &windowW, &windowH);
        SDL_GL_GetDrawableSize(window, &pixelW, &pixelH);
        // Mouse positions come in window points; the camera works in pixels.
        const float toPixels = static_cast<float>(pixelH) / static_cast<float>(std::max(windowH, 1));
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
                case SDL_QUIT: running = false; break;
                case SDL_KEYDOWN:
                    if (event.key.repeat == 0) handleBuildKey(store, event.key.keysym.sym);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    view->mouseDown(mouseButtonFrom(event.button.button),
                                    {event.button.x * toPixels, event.button.y * toPixels},
                                    {.shift = (SDL_GetModState() & KMOD_SHIFT) != 0}, event.button.clicks);
                    break;
                case SDL_MOUSEBUTTONUP: view->mouseUp(mouseButtonFrom(event.button.button)); break;
                case SDL_MOUSEMOTION: view->mouseMoved({event.motion.x * toPixels, event.motion.y * toPixels}); break;
                case SDL_MOUSEWHEEL: view->scrollWheel(event.wheel.preciseY); break;
                default: break;
            }
        }
        if (view->wantsFrame()) {
            const double time = std::chrono::duration<double>(Clock::now() - start).count();
            if (view->drawFrame(time, pixelW, pixelH)) view->present(0, 0, 0, pixelW, pixelH);
            SDL_GL_SwapWindow(window);
        }
        queue.drain();
        // Without vertical sync the loop paces itself to the preferred rate.
        if (!vsync) {
            const auto spent = Clock::now() - frameStart;
            if (spent < framePeriod) {
                SDL_Delay(static_cast<Uint32>(std::chrono::duration_cast<std::chrono::milliseconds>(framePeriod - spent).count()));
            }
        }
    }
    view.reset();
    viewContext.coordinator.reset();
    SDL_GL_DeleteContext(glContext);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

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

}  // namespace

int main(int argc, char** argv) {
    enum class Mode { window, headless, screenshot };
    Mode mode = Mode::window;
    std::optional<int> frames;
    std::string screenshotPath;
    int width = 960, height = 680;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") {
            mode = Mode::headless;
        } else if (arg == "--screenshot" && i + 1 < argc) {
            mode = Mode::screenshot;
            screenshotPath = argv[++i];
        } else if (arg == "--size" && i + 1 < argc) {
            if (!parseSize(argv[++i], width, height)) {
                std::fprintf(stderr, "trailwick3d: --size needs WxH, each from 16 to 8192 pixels\n");
                return 2;
            }
        } else if (arg == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 0 || n > 10'000'000) {
                std::fprintf(stderr, "trailwick3d: --frames needs a whole number from 0 to 10000000\n");
                return 2;
            }
            frames = static_cast<int>(n);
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
    switch (mode) {
        case Mode::headless:
            for (int i = 0; i < frames.value_or(180); ++i) store.step(kFrameStep);
            printFigures(store);
            return 0;
        case Mode::screenshot: return runScreenshot(store, screenshotPath, width, height, frames.value_or(60));
        case Mode::window: return runWindow(store);
    }
    return 0;
}

