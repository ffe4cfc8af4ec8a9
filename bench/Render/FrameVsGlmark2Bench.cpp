// The full-quality van frame (as the window draws it at rest) beside
// glmark2's `shadow` scene at the same size, drawn with 4 samples and with
// none, measured in the same run, as ratios of frame rates. On a machine
// without a GPU both draw with Mesa's CPU rasteriser: llvmpipe held to two
// threads (LP_NUM_THREADS=2), so that the figure means the same on any
// machine, and then with every core. Target: 0.35x glmark2's 4-sample rate
// or more at 960 x 680, two threads.
//
// glmark2 draws into a window of an Xvfb of its own: its --off-screen
// target is never multisampled, though its surface line still names the
// samples asked for. The samples it
// was granted are read back from its own "Surface Config" line, and no
// ratio is printed against a run that did not get the samples it asked for.
//
// A timed command: each figure is its own process (llvmpipe reads its
// thread count once). The load average is printed beside every figure: on
// a shared machine the figures move with it.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

std::string loadAverage() {
    std::array<double, 3> load{};
    if (getloadavg(load.data(), 3) != 3) return "?";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

std::optional<std::string> output(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string text;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) text.append(buffer.data(), n);
    if (pclose(pipe) != 0) return std::nullopt;
    return text;
}

// An Xvfb of its own for glmark2 (its X11 build needs a display even
// offscreen); the display number comes back through -displayfd.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            // Its own complaints (a display number in use is tried again) are noise here.
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Glmark2Run {
    double fps = 0;
    int samples = -1;  // as glmark2 reports its surface; -1 when it did not say
    bool askedSize = false;  // its surface line names the asked size
    std::string load;
};

// The integer after `key` in `text`, or -1.
int numberAfter(const std::string& text, const std::string& key) {
    const auto at = text.find(key);
    if (at == std::string::npos) return -1;
    return std::atoi(text.c_str() + at + key.size());
}

std::optional<Glmark2Run> glmark2Shadow(const std::string& display, int threads, int width, int height, int samples) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string command = "DISPLAY=" + display + " LP_NUM_THREADS=" + std::to_string(threads) + " glmark2 -s " +
                                size + " --visual-config samples=" + std::to_string(samples) +
                                " -b shadow:duration=5 2>/dev/null";
    const auto text = output(command);
    if (!text) return std::nullopt;
    Glmark2Run run;
    run.load = loadAverage();
    const auto at = text->find("FPS: ");
    if (at == std::string::npos) return std::nullopt;
    run.fps = std::atof(text->c_str() + at + 5);
    const auto config = text->find("Surface Config:");
    if (config != std::string::npos) run.samples = numberAfter(text->substr(config, text->find('\n', config) - config), "samples=");
    run.askedSize = text->find("Surface Size:   " + size + " windowed") != std::string::npos;
    return run;
}

// Why a glmark2 run cannot stand as the baseline asked for, or nothing.
std::optional<std::string> refusal(const Glmark2Run& run, int samples) {
    if (!run.askedSize) return "glmark2 did not draw at the asked size";
    if (run.samples != samples)
        return "glmark2 was given " + (run.samples < 0 ? std::string("unknown") : std::to_string(run.samples)) +
               " samples, not " + std::to_string(samples);
    if (run.fps <= 0) return "glmark2 reported no frame rate";
    return std::nullopt;
}

std::optional<double> vanFps(int threads, int width, int height) {
    const std::string name = "BM_VanScene_" + std::to_string(width) + "x" + std::to_string(height) + "_Msaa4_Shadow2048";
    const std::string command = "LP_NUM_THREADS=" + std::to_string(threads) + " '" VAN_SCENE_BENCH "' --benchmark_filter='^" +
                                name + "' --benchmark_format=json 2>/dev/null";
    const auto text = output(command);
    if (!text) return std::nullopt;
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.contains("benchmarks") || json["benchmarks"].empty()) return std::nullopt;
    const auto& first = json["benchmarks"][0];
    if (!first.contains("fps")) return std::nullopt;
    return first["fps"].get<double>();
}

struct Row {
    std::string size;
    int threads = 0;
    std::optional<double> van, multisampled, single;
};

std::string ratio(const std::optional<double>& van, const std::optional<double>& baseline) {
    if (!van || !baseline) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", *van / *baseline);
    return text;
}

}  // namespace

int main() {
    if (std::system("command -v glmark2 >/dev/null 2>&1") != 0) {
        std::printf("glmark2 is not installed (packages/bench.extra): no ratio measured\n");
        return 0;
    }
    Xvfb xvfb;
    if (xvfb.display().empty()) {
        std::printf("Xvfb did not start: no ratio measured\n");
        return 1;
    }
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::printf("Full-quality van frame (headless, as the window draws it at rest) against glmark2 shadow\n");
    std::printf("(in a window of its own Xvfb) with 4 samples and without; llvmpipe where there is no GPU.\n");
    std::printf("The machine may be shared: see the load average beside each figure.\n");
    std::printf("%-10s %7s  %-28s %8s   %s\n", "size", "threads", "frame", "fps", "load average");
    int status = 0;
    std::vector<Row> rows;
    for (const int threads : {2, cores}) {
        for (const auto& [width, height] : {std::pair{960, 680}, std::pair{1920, 1080}}) {
            Row row{std::to_string(width) + "x" + std::to_string(height), threads, {}, {}, {}};
            const auto line = [&](const char* what, const std::optional<double>& fps, const std::string& load,
                                  const std::string& note) {
                if (fps)
                    std::printf("%-10s %7d  %-28s %8.1f   %s\n", row.size.c_str(), threads, what, *fps, load.c_str());
                else
                    std::printf("%-10s %7d  %-28s %8s   not measured: %s\n", row.size.c_str(), threads, what, "-",
                                note.c_str());
                std::fflush(stdout);
            };
            for (const int samples : {4, 0}) {
                const auto run = glmark2Shadow(xvfb.display(), threads, width, height, samples);
                const auto why = run ? refusal(*run, samples) : std::optional<std::string>("glmark2 failed");
                std::optional<double> fps;
                if (!why) fps = run->fps;
                line(samples == 4 ? "glmark2 shadow, 4 samples" : "glmark2 shadow, no MSAA", fps, run ? run->load : "",
                     why.value_or(""));
                (samples == 4 ? row.multisampled : row.single) = fps;
                if (why) status = 1;
            }
            row.van = vanFps(threads, width, height);
            line("van, full quality", row.van, loadAverage(), "the van scene failed");
            if (!row.van) status = 1;
            rows.push_back(row);
        }
    }
    std::printf("\n%-10s %7s  %14s %14s\n", "size", "threads", "van/4 samples", "van/no MSAA");
    for (const Row& row : rows)
        std::printf("%-10s %7d  %14s %14s\n", row.size.c_str(), row.threads, ratio(row.van, row.multisampled).c_str(),
                    ratio(row.van, row.single).c_str());
    return status;
}
