// The full-quality van frame (4x MSAA, 2048 shadow map) beside glmark2's
// `shadow` scene at the same size and sample count, measured in the same
// run, as a ratio of frame rates. Both draw offscreen with Mesa's CPU
// rasteriser on a machine without a GPU: llvmpipe held to two threads
// (LP_NUM_THREADS=2), so that the figure means the same on any machine,
// and then with every core. Target: 0.35x or more at 960 x 680, two threads.
//
// A timed command: each figure is its own process (llvmpipe reads its
// thread count once), glmark2 under an Xvfb of its own. The load average is
// printed beside every figure: on a shared machine the figures move with it.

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

std::optional<double> glmark2Fps(const std::string& display, int threads, int width, int height) {
    const std::string command = "DISPLAY=" + display + " LP_NUM_THREADS=" + std::to_string(threads) +
                                " glmark2 --off-screen -s " + std::to_string(width) + "x" + std::to_string(height) +
                                " --visual-config samples=4 -b shadow:duration=5 2>/dev/null";
    const auto text = output(command);
    if (!text) return std::nullopt;
    const auto at = text->find("FPS: ");
    if (at == std::string::npos) return std::nullopt;
    return std::atof(text->c_str() + at + 5);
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
    std::printf("Full-quality van frame against glmark2 shadow (4 samples), offscreen, llvmpipe\n");
    std::printf("(the machine may be shared: see the load average beside each figure)\n");
    std::printf("%-10s %7s %10s %12s %7s   %s\n", "size", "threads", "van fps", "glmark2 fps", "ratio", "load average");
    int status = 0;
    for (const int threads : {2, cores}) {
        for (const auto& [width, height] : {std::pair{960, 680}, std::pair{1920, 1080}}) {
            const auto glmark = glmark2Fps(xvfb.display(), threads, width, height);
            const auto van = vanFps(threads, width, height);
            const std::string size = std::to_string(width) + "x" + std::to_string(height);
            if (!glmark || !van || *glmark <= 0) {
                std::printf("%-10s %7d   not measured (%s failed)\n", size.c_str(), threads,
                            glmark ? "the van scene" : "glmark2");
                status = 1;
                continue;
            }
            std::printf("%-10s %7d %10.1f %12.1f %6.2fx   %s\n", size.c_str(), threads, *van, *glmark, *van / *glmark,
                        loadAverage().c_str());
            std::fflush(stdout);
        }
    }
    return status;
}
