// CPU cost of one frame of the window's interface: evaluate the root view,
// lay it out, and turn it into ImGui draw lists (what the GPU then draws).
// Target: under 0.5 ms for the whole frame. Counters: cpu_us per frame and
// of_budget, that time as a fraction of the 0.5 ms budget.
//
// Also: how many frames pass between a key press and the store change and
// between the key press and the views showing it (target: the same frame).

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "Platform/Core/MainQueue.h"
#include "Platform/UI/ImGui/ImGuiFontCache.h"
#include "Platform/UI/ImGui/ImGuiViewRenderer.h"
#include "Platform/UI/UITestHost.h"
#include "Platform/UI/ViewHost.h"
#include "Trailwick3D/FigureTexts.h"
#include "Trailwick3D/TrailwickRootView.h"

namespace ui = orvane::platform::ui;

namespace {

constexpr double kBudgetSeconds = 0.5e-3;

// ImGui without a window: fonts built on the CPU, frames ended without
// submitting to a GPU.
struct HeadlessImGui {
    HeadlessImGui() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 820);
        io.DeltaTime = 1.0f / 60.0f;
        for (ui::Font f : {ui::Font::caption(), ui::Font::caption2()}) {
            for (auto w : {ui::FontWeight::regular, ui::FontWeight::semibold, ui::FontWeight::bold}) {
                fonts.request(f.weighted(w));
                fonts.request(f.weighted(w).monospacedDigit());
            }
        }
        fonts.request(ui::Font::system(19, ui::FontWeight::bold, ui::FontDesign::rounded));
        fonts.request(ui::Font::system(9, ui::FontWeight::bold));
        fonts.rebuildIfNeeded();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~HeadlessImGui() { ImGui::DestroyContext(); }
    ui::ImGuiFontCache fonts;
};

struct Fixture {
    Fixture()
        : view(store),
          queue([] { return orvane::platform::MainQueue::Clock::now(); }),
          host([this](ui::BuildContext& ctx) { return view.body(ctx); }, metrics, queue,
               [] { return 0.0; }, desktop) {
        host.setSize({1280, 820});
        host.update();
    }
    trailwick::TrailwickStore store;
    trailwick::TrailwickRootView view;
    HeadlessImGui imgui;
    ui::ImGuiTextMetrics metrics{imgui.fonts};
    orvane::platform::MainQueue queue;
    ui::NullDesktopServices desktop;
    ui::ViewHost host;
    ui::ImGuiViewRenderer renderer{imgui.fonts};
};

void drawOnce(Fixture& f) {
    ImGui::NewFrame();
    f.renderer.draw(f.host, {});
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
}

// Builds the fonts the last frame asked for, as the window does between frames.
void rebuildFonts(Fixture& f) {
    if (!f.imgui.fonts.rebuildIfNeeded()) return;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
}

// CPU time of the process since `start`, in seconds.
double cpuSecondsSince(std::clock_t start) {
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

void report(benchmark::State& state, std::clock_t start) {
    const double perFrame = cpuSecondsSince(start) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["cpu_us"] = perFrame * 1e6;
    state.counters["of_budget"] = perFrame / kBudgetSeconds;
}

// Evaluate + lay out + draw: the frame after a change the views read.
void BM_RootViewFrame_Rebuild(benchmark::State& state) {
    Fixture f;
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        f.host.invalidate();
        f.host.update();
        drawOnce(f);
    }
    report(state, start);
}

// The common frame: nothing the views read changed, so only drawing runs.
void BM_RootViewFrame_DrawOnly(benchmark::State& state) {
    Fixture f;
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        f.host.update();
        drawOnce(f);
    }
    report(state, start);
}

// Under clouds the watts follow the simulation time: every frame re-evaluates.
void BM_RootViewFrame_CloudsStepping(benchmark::State& state) {
    Fixture f;
    f.store.toggleClouds();
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        f.store.step(1.0f / 60.0f);
        f.host.update();
        drawOnce(f);
    }
    report(state, start);
}

// The root view with the kit's control pill and its voice sheet open: what
// a frame costs while a person uses a sheet; compare with
// BM_RootViewFrame_Rebuild of the same run, the root view alone.
void BM_PillAndOpenSheetFrame_Rebuild(benchmark::State& state) {
    Fixture f;
    f.view.installControlPill();
    f.host.invalidate();
    f.host.update();
    const ui::Element* mic = nullptr;
    ui::forEachElement(f.host.root(), [&](const ui::Element& e) {
        if (!mic && e.accessibilityLabel == "Hands-Free Offline Voice") mic = &e;
    });
    if (!mic) {
        state.SkipWithError("no control pill in the root view");
        return;
    }
    f.host.press(*mic);
    f.host.update();
    if (!f.host.sheet()) {
        state.SkipWithError("the voice sheet did not open");
        return;
    }
    // The sheet's fonts join the atlas after its first frame, as in the window.
    drawOnce(f);
    rebuildFonts(f);

    const std::clock_t start = std::clock();
    for (auto _ : state) {
        f.host.invalidate();
        f.host.update();
        drawOnce(f);
    }
    report(state, start);
}

// Evaluate + lay out alone (no ImGui), the baseline the draw adds to.
void BM_RootViewEvaluateAndLayout(benchmark::State& state) {
    trailwick::TrailwickStore store;
    trailwick::TrailwickRootView view(store);
    ui::UITestHost host({1280, 820}, [&view](ui::BuildContext& ctx) { return view.body(ctx); });
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        host.host().invalidate();
        host.host().update();
    }
    report(state, start);
}

// Frames from a key press until the store changed and until the views show
// it. The window loop handles events, then updates and draws, so a press
// seen in frame N is drawn in frame N when the views re-evaluate then.
void BM_KeyPressToStoreLatency(benchmark::State& state) {
    Fixture f;
    double clock = 1000;
    f.view.wallClock = [&clock] { return clock; };
    double storeFrames = 0, viewFrames = 0, presses = 0;
    for (auto _ : state) {
        clock += 1.0;
        const double before = f.store.waterTankGallons();
        ui::KeyPress press;
        press.characters = "1";
        f.host.key(press);  // event handling of frame N
        int frame = 0;
        int storeAt = -1, viewAt = -1;
        while ((storeAt < 0 || viewAt < 0) && frame < 10) {
            if (storeAt < 0 && f.store.waterTankGallons() != before) storeAt = frame;
            f.host.update();  // update of frame N+frame, then drawing
            bool shown = false;
            const std::string expected = trailwick::waterText(f.store.waterTankGallons());
            ui::forEachElement(f.host.root(), [&](const ui::Element& e) { shown = shown || e.text == expected; });
            if (viewAt < 0 && shown && storeAt >= 0) viewAt = frame;
            drawOnce(f);
            ++frame;
        }
        storeFrames += storeAt;
        viewFrames += viewAt;
        ++presses;
    }
    state.counters["storeFrames"] = storeFrames / presses;
    state.counters["viewFrames"] = viewFrames / presses;
}

}  // namespace

BENCHMARK(BM_RootViewEvaluateAndLayout);
BENCHMARK(BM_RootViewFrame_Rebuild);
BENCHMARK(BM_RootViewFrame_DrawOnly);
BENCHMARK(BM_RootViewFrame_CloudsStepping);
BENCHMARK(BM_PillAndOpenSheetFrame_Rebuild);
BENCHMARK(BM_KeyPressToStoreLatency);

int main(int argc, char** argv) {
    // The pill records visits in the studio profile: keep them out of the
    // user's own stores.
    char folder[] = "/tmp/orvane-bench-XXXXXX";
    if (mkdtemp(folder) != nullptr) {
        setenv("XDG_DATA_HOME", folder, 1);
        setenv("XDG_CONFIG_HOME", folder, 1);
        setenv("ORVANE_CLOUD_KV", "embedded", 1);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
