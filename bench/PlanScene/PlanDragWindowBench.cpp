// Dragging a part through a plan of 200 parts in the real window, against
// orbiting the camera in the same window, in the same run: both as the
// frames per second the window presents while the pointer moves (the app
// says its frame rate with diagnostics on). Target: the part drag keeps the
// orbit's frame rate (a ratio of 1 or more; only a changed picture is drawn
// and a moving one at lower cost where the driver rasterises on the
// processor). The figures follow the part in the same frame by
// construction: the session recomputes them in the move itself, before the
// frame is drawn; the count of figure changes the app traced during the
// drag is printed beside it.
//
// The app runs on a virtual X display of its own (Xvfb: Mesa's CPU
// rasteriser), driven by xdotool through the X server. `load1` is the
// machine's load average taken right after each drag: the figures are only
// comparable between runs on an equally quiet machine (this one is shared
// by several builds).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Trailwick3D/Plan/DefaultPlan.h"
#include "Trailwick3D/Plan/PlanFile.h"
#include "Trailwick3D/Plan/PlanResources.h"
#include "tests/App/RealWindowSession.h"
#include "tests/PlanScene/ScenePoints.h"

namespace {

using orvane::testing::AppUnderTest;
using orvane::testing::VirtualDisplay;
using namespace trailwick::plan;

constexpr double kPatience = 180;
constexpr int kWidth = 960, kHeight = 680;
constexpr int kDragMoves = 240;  // one every 15 ms: about 4 s of dragging

PlanResources resources() {
    PlanResources r;
    r.partsDirectory = std::string(PLAN_DATA_DIR) + "/parts";
    r.profilesDirectory = std::string(PLAN_DATA_DIR) + "/profiles";
    r.wiringDirectory = std::string(PLAN_DATA_DIR) + "/wiring";
    return r;
}

/// The default plan filled up to `count` parts: every catalog part in turn,
/// in a grid through the cargo area, overlapping (so the checks and the red
/// tints have work to do).
BuildPlan planOf(std::size_t count, const PartsCatalog& catalog) {
    std::string error;
    BuildPlan plan = *makeDefaultPlan(*resources().loadProfile(kDefaultProfileId, error), catalog, error);
    for (std::size_t i = 0; plan.parts.size() < count; ++i) {
        const PartSpec& spec = catalog.parts()[i % catalog.parts().size()];
        const double x = 1.8 + 0.25 * static_cast<double>(i % 18);
        const double y = -0.7 + 0.35 * static_cast<double>((i / 18) % 5);
        const double z = spec.zone == Zone::roof ? 2.2 : spec.sizeM.z / 2 + 0.3 * static_cast<double>((i / 90) % 3);
        plan.parts.push_back({spec.id, spec, {x, y, z}, static_cast<int>(i % 4)});
    }
    return plan;
}

double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

auto contains(std::string text) {
    return [text](const std::string& line) { return line.find(text) != std::string::npos; };
}

/// Frames and seconds of every "presented N frames in T s" line from `from` on.
std::pair<int, double> presentedSince(const AppUnderTest& app, std::size_t from) {
    static const std::regex pattern(R"(presented (\d+) frames in ([0-9.]+) s)");
    const auto lines = app.lines();
    int frames = 0;
    double seconds = 0;
    for (std::size_t i = from; i < lines.size(); ++i) {
        std::smatch m;
        if (!std::regex_search(lines[i], m, pattern)) continue;
        frames += std::stoi(m[1]);
        seconds += std::stod(m[2]);
    }
    return {frames, seconds};
}

std::size_t countSince(const AppUnderTest& app, std::size_t from, const std::string& text) {
    const auto lines = app.lines();
    std::size_t n = 0;
    for (std::size_t i = from; i < lines.size(); ++i) n += lines[i].find(text) != std::string::npos ? 1 : 0;
    return n;
}

/// Presses at `from` (window points), moves back and forth by ±`reach`
/// points across for `kDragMoves` moves, and lets go.
void drag(const VirtualDisplay& display, const std::string& window, orvane::Float2 from, float reach) {
    auto at = [&](float x, float y) {
        return "mousemove --window " + window + " " + std::to_string(std::lround(x)) + " " +
               std::to_string(std::lround(y));
    };
    display.xdotool(at(from.x, from.y) + " mousedown 1");
    for (int i = 1; i <= kDragMoves; ++i) {
        const float phase = static_cast<float>(i) / kDragMoves * 2 * 3.14159265f * 2;
        display.xdotool(at(from.x + reach * std::sin(phase), from.y + reach * 0.15f * std::sin(phase * 0.5f)));
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    display.xdotool("mouseup 1");
}

void BM_PartDragAgainstOrbit_200Parts(benchmark::State& state) {
    std::vector<std::string> problems;
    const PartsCatalog catalog = resources().loadCatalog(problems);
    const BuildPlan plan = planOf(200, catalog);
    const auto folder = std::filesystem::temp_directory_path() / ("plan-drag-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "two-hundred.plan.json";
    std::string error;
    if (!PlanFile::save(file, plan, catalog, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Taken hold of at the middle of the cargo area, where the parts stand.
    const orvane::Float2 onParts = plan_scene_test::ScenePoints(plan, catalog, kWidth, kHeight)
                                       .windowPoint({(plan.profile.cargoFromM + plan.profile.cargoToM) / 2, 0, 0.5});
    for (auto _ : state) {
        VirtualDisplay display(1280, 900);
        if (!display.running()) {
            state.SkipWithError(display.error().c_str());
            break;
        }
        AppUnderTest app(display, {"--size", "960x680", "--scale", "1", "--plan", file.string(), "--plan-mode"});
        if (!app.started() || !app.waitForLine(contains("trailwick3d: window ready"), kPatience) ||
            !app.waitForLine(contains("trailwick3d: scene at rest"), kPatience)) {
            state.SkipWithError("the window did not open and settle");
            break;
        }
        std::string window = display.xdotoolOutput("search --sync --name 'Trailwick 3D'");
        window = window.substr(0, window.find('\n'));

        // The orbit: a drag from the sky above the van.
        std::size_t from = app.lineCount();
        drag(display, window, {700, 170}, 120);
        app.waitForLine(contains("trailwick3d: scene at rest"), kPatience, from);
        const auto [orbitFrames, orbitSeconds] = presentedSince(app, from);
        const double orbitLoad = loadAverage();

        // The part: the same motion, starting on a part.
        from = app.lineCount();
        drag(display, window, onParts, 120);
        app.waitForLine(contains("trailwick3d: scene at rest"), kPatience, from);
        const auto [dragFrames, dragSeconds] = presentedSince(app, from);
        const double dragLoad = loadAverage();
        const std::size_t figureChanges = countSince(app, from, "trailwick3d: plan mode on");
        if (countSince(app, from, "selected none") > 0 || figureChanges < 2) {
            state.SkipWithError("the press did not take hold of a part");
            break;
        }
        if (orbitSeconds <= 0 || dragSeconds <= 0) {
            state.SkipWithError("the window said no frame rate");
            break;
        }
        const double orbitFps = orbitFrames / orbitSeconds, dragFps = dragFrames / dragSeconds;
        state.SetIterationTime(orbitSeconds + dragSeconds);
        state.counters["orbit_fps"] = orbitFps;
        state.counters["orbit_load1"] = orbitLoad;
        state.counters["part_drag_fps"] = dragFps;
        state.counters["part_drag_load1"] = dragLoad;
        state.counters["drag_over_orbit"] = dragFps / orbitFps;
        state.counters["figure_changes_in_drag"] = static_cast<double>(figureChanges);
        std::printf("orbit: %.1f fps (load %.2f); part drag through 200 parts: %.1f fps (load %.2f); ratio %.2f; "
                    "%zu figure changes traced in the drag\n",
                    orbitFps, orbitLoad, dragFps, dragLoad, dragFps / orbitFps, figureChanges);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

BENCHMARK(BM_PartDragAgainstOrbit_200Parts)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
