// CPU cost of one frame of the window's interface after a change of the plan
// (a part moved, as every step of a drag makes one), with plan mode open
// (the panel evaluated, laid out and drawn with the rest) against the same
// frame with plan mode closed, measured in the same run: counters closed_us,
// open_us per frame, open_over_closed, and open_of_budget against the
// interface's 0.5 ms frame budget.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Core/MainQueue.h"
#include "Platform/UI/ImGui/ImGuiFontCache.h"
#include "Platform/UI/ImGui/ImGuiViewRenderer.h"
#include "Platform/UI/ViewHost.h"
#include "Trailwick3D/PlanWindow/PlanSessionStart.h"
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
        io.DisplaySize = ImVec2(960, 680);
        io.DeltaTime = 1.0f / 60.0f;
    }
    ~HeadlessImGui() { ImGui::DestroyContext(); }
    void buildFonts() {
        if (!fonts.rebuildIfNeeded() && ImGui::GetIO().Fonts->IsBuilt()) return;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ui::ImGuiFontCache fonts;
};

struct Fixture {
    Fixture() {
        std::vector<std::string> problems;
        session = trailwick::plan::startPlanSession(trailwick::plan::PlanResources::standard(), store, problems);
        if (!session) return;
        view = std::make_unique<trailwick::TrailwickRootView>(store, nullptr, session.get());
        host = std::make_unique<ui::ViewHost>([this](ui::BuildContext& ctx) { return view->body(ctx); }, metrics, queue,
                                              [] { return 0.0; }, desktop);
        host->setSize({960, 680});
        // Both states' fonts in the atlas before anything is timed.
        for (bool open : {true, false}) {
            session->setPlanMode(open);
            for (int i = 0; i < 3; ++i) frame();
        }
    }
    /// A part moved one step, then the frame that shows it.
    void frame() {
        const auto& part = session->plan().parts[0];
        step = -step;
        session->movePart(0, {part.positionM.x + step, part.positionM.y, part.positionM.z});
        host->invalidate();  // as the window does when the plan's revision moves
        host->update();
        imgui.buildFonts();
        ImGui::NewFrame();
        renderer.draw(*host, {});
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    }

    trailwick::TrailwickStore store;
    std::unique_ptr<trailwick::plan::PlanSession> session;
    std::unique_ptr<trailwick::TrailwickRootView> view;
    HeadlessImGui imgui;
    ui::ImGuiTextMetrics metrics{imgui.fonts};
    orvane::platform::MainQueue queue{[] { return orvane::platform::MainQueue::Clock::now(); }};
    ui::NullDesktopServices desktop;
    std::unique_ptr<ui::ViewHost> host;
    ui::ImGuiViewRenderer renderer{imgui.fonts};
    double step = 0.01;
};

double cpuSeconds(std::clock_t from) { return static_cast<double>(std::clock() - from) / CLOCKS_PER_SEC; }

// Each iteration: a batch of frames closed, then the same batch open.
void BM_FrameAfterAPlanChange_OpenAgainstClosed(benchmark::State& state) {
    Fixture f;
    if (!f.session) {
        state.SkipWithError("the plan's data could not be read");
        return;
    }
    constexpr int kBatch = 50;
    double closed = 0, open = 0;
    for (auto _ : state) {
        f.session->setPlanMode(false);
        std::clock_t start = std::clock();
        for (int i = 0; i < kBatch; ++i) f.frame();
        closed += cpuSeconds(start);
        f.session->setPlanMode(true);
        start = std::clock();
        for (int i = 0; i < kBatch; ++i) f.frame();
        open += cpuSeconds(start);
    }
    const double frames = static_cast<double>(state.iterations()) * kBatch;
    state.counters["closed_us"] = closed / frames * 1e6;
    state.counters["open_us"] = open / frames * 1e6;
    state.counters["open_over_closed"] = closed > 0 ? open / closed : 0;
    state.counters["open_of_budget"] = open / frames / kBudgetSeconds;
}

}  // namespace

BENCHMARK(BM_FrameAfterAPlanChange_OpenAgainstClosed)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
