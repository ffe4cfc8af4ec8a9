// The orvane tool as whole commands, timed from spawn to exit (median wall
// time of several runs) with the child's peak resident memory, each beside a
// baseline measured in the same run:
//
//   start-up   `orvane --help` and `orvane share decode CODE`, beside
//              /bin/true and the share decode in-process. Target: < 20 ms.
//   lzfse      decode / encode of a 10+ MB stream as a command, beside the
//              codec in-process on the same bytes and the same processors.
//              Targets: the command's decode rate >= 80 % of the in-process
//              rate; its peak memory <= output size + 8 MiB.
//   refusal    a 0.7 MB stream of 1.1 GB of zeros against the default
//              --max-bytes. Target: refused within 100 ms and 64 MiB.
//
// Not a Google Benchmark: the numbers are whole processes. With
// --benchmark_filter=REGEX (as `./dev bench REGEX` passes it) only the
// groups whose name matches run.

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "Platform/Lzfse/Lzfse.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace lzfse = orvane::platform::lzfse;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

const std::string kOrvane = std::string(ORVANE_BINARY_DIR) + "/bin/orvane";

struct Run {
    double ms = 0;       // median wall time
    double fastMs = 0;   // fastest and slowest wall time, where kept
    double slowMs = 0;
    double cpuMs = 0;    // median processor time (user + system) of the child
    double peakMiB = 0;  // peak resident size, from GNU time in a separate run
    int exitCode = -1;   // of the last run
    std::string err;     // standard error of the last run
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double milliseconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The processor that thread `pid` ran on last, from /proc; -1 once gone.
/// Read with plain system calls: once the child is reaped the read fails
/// with ESRCH, which a std::ifstream turns into an exception.
int lastProcessor(pid_t pid) {
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0) return -1;
    const std::string text(buffer, static_cast<std::size_t>(n));
    // The fields after the command name, which is in parentheses and may
    // hold spaces; the processor is the 39th field, the 37th of these.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 0; i < 37 && fields >> field; ++i) {
    }
    return fields ? std::atoi(field.c_str()) : -1;
}

/// Runs `argv` once; standard output goes to `out` (a path), standard error
/// to `err`. The exit code, wall and processor milliseconds, and with
/// `processors`, the processor its main thread was on every few
/// milliseconds after start-up.
struct Spawned {
    int exitCode = -1;
    double ms = 0;
    double cpuMs = 0;
};
Spawned spawn(const std::vector<std::string>& argv, const std::string& out, const fs::path& err,
              std::vector<int>* processors = nullptr) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Spawned result;
    pid_t pid = 0;
    const auto start = Clock::now();
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return result;
    std::atomic<bool> exited{false};
    std::thread sampler;
    if (processors != nullptr) {
        sampler = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(12));
            while (!exited) {
                const int cpu = lastProcessor(pid);
                if (cpu >= 0 && !exited) processors->push_back(cpu);
                std::this_thread::sleep_for(std::chrono::milliseconds(6));
            }
        });
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    exited = true;
    if (sampler.joinable()) sampler.join();
    result.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    result.cpuMs = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

/// The peak resident size of one run of `argv`, from GNU time: a child's own
/// peak counts what its parent held when it was started, and GNU time starts
/// it from a small process.
double peakMiB(const std::vector<std::string>& argv, const std::string& out, const fs::path& errFile) {
    std::vector<std::string> timed{"/usr/bin/time", "-f", "%M"};
    timed.insert(timed.end(), argv.begin(), argv.end());
    if (!fs::exists(timed[0]) || spawn(timed, out, errFile).exitCode < 0) return 0;
    const std::string text = readText(errFile);
    const std::size_t line = text.find_last_of('\n', text.size() >= 2 ? text.size() - 2 : 0);
    return std::atof(text.c_str() + (line == std::string::npos ? 0 : line + 1)) / 1024.0;
}

fs::path errorFile() { return fs::temp_directory_path() / ("orvane-bench-err-" + std::to_string(::getpid())); }

/// Runs `argv` `times` times, then once more for its peak resident size.
Run command(const std::vector<std::string>& argv, int times, const std::string& out = "/dev/null",
            const std::function<void()>& beforeEach = {}) {
    Run run;
    std::vector<double> ms, cpu;
    const fs::path errFile = errorFile();
    for (int i = 0; i < times; ++i) {
        if (beforeEach) beforeEach();
        const Spawned one = spawn(argv, out, errFile);
        ms.push_back(one.ms);
        cpu.push_back(one.cpuMs);
        run.exitCode = one.exitCode;
    }
    run.err = readText(errFile);
    run.ms = median(ms);
    run.cpuMs = median(cpu);
    if (beforeEach) beforeEach();
    run.peakMiB = peakMiB(argv, out, errFile);
    fs::remove(errFile);
    return run;
}

struct Timed {
    double ms = 0;
    double cpuMs = 0;
};

/// Median wall and processor time of `work` in this process.
Timed inProcess(int times, const std::function<void()>& work) {
    std::vector<double> ms, cpu;
    const auto cpuNow = [] {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    for (int i = 0; i < times; ++i) {
        const double cpuStart = cpuNow();
        const auto start = Clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        cpu.push_back(cpuNow() - cpuStart);
    }
    return {median(ms), median(cpu)};
}

/// The processors this process may run on.
std::vector<int> allowedProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int c = 0; c < CPU_SETSIZE; ++c) {
            if (CPU_ISSET(c, &set)) cpus.push_back(c);
        }
    }
    if (cpus.empty()) cpus.push_back(0);
    return cpus;
}

/// Wall milliseconds of `work` run on each of `cpus` in turn; the process
/// may run anywhere again afterwards.
std::vector<double> onEachProcessor(const std::vector<int>& cpus, const std::function<void()>& work) {
    cpu_set_t all;
    CPU_ZERO(&all);
    for (int c : cpus) CPU_SET(c, &all);
    std::vector<double> ms;
    for (int c : cpus) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(c, &one);
        ::sched_setaffinity(0, sizeof one, &one);
        ms.push_back(inProcess(1, work).ms);
    }
    ::sched_setaffinity(0, sizeof all, &all);
    return ms;
}

const char* verdict(bool met) { return met ? "met" : "NOT met"; }

void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void loadAverage() {
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) == 3) std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
void row(const char* what, const Run& run, const char* note = "") {
    std::printf("  %-42s %8.2f ms %8.2f ms  %6.1f MiB  exit %d%s\n", what, run.ms, run.cpuMs, run.peakMiB, run.exitCode,
                note);
}

void startup() {
    std::printf("\n== start-up: median of 31 runs, spawn to exit\n");
    std::printf("  %-42s %11s %11s  %10s\n", "", "wall", "processor", "peak");
    const std::string code =
        orvane::OrvaneUGCShareCodec::encode(orvane::Orvane3DBlueprint{1,
                                                                      orvane::BlueprintSceneKind::roomLayout,
                                                                      "Sprinter 170 Overland",
                                                                      "clear",
                                                                      {{"waterGal", 36}, {"batteryAh", 600}},
                                                                      {{"murphyBed", true}},
                                                                      {}})
            .shareCode;
    const Run truth = command({"/bin/true"}, 31);
    const Run help = command({kOrvane, "--help"}, 31);
    const Run share = command({kOrvane, "share", "decode", code}, 31);
    const Run direct =
        command({std::string(ORVANE_BINARY_DIR) + "/libexec/orvane/orvane-share", "share", "decode", code}, 31);
    const Timed decode = inProcess(31, [&] { (void)orvane::OrvaneUGCShareCodec::decode(code); });
    row("/bin/true (baseline)", truth);
    std::printf("  %-42s %8.3f ms %8.3f ms\n", "share decode in-process (baseline)", decode.ms, decode.cpuMs);
    row("orvane --help", help, help.exitCode == 0 && help.ms < 20 ? "  (< 20 ms: met)" : "  (< 20 ms: NOT met)");
    row("orvane share decode CODE", share,
        share.exitCode == 0 && share.ms < 20 ? "  (< 20 ms: met)" : "  (< 20 ms: NOT met)");
    row("libexec/orvane/orvane-share share decode", direct, "  (the verb program alone)");
}

// ---------------------------------------------------------------------------
// LZFSE files
// ---------------------------------------------------------------------------
/// Text of words drawn from the test vector's vocabulary: compresses about
/// as well as prose, and past 256 KiB it repeats only by chance.
Bytes wordSoup(std::size_t size) {
    std::ifstream in(std::string(ORVANE_TESTDATA_DIR) + "/lzfse/words_1m.txt", std::ios::binary);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    Bytes out;
    out.reserve(size + 64);
    std::uint64_t x = 88172645463325252ull;
    while (out.size() < size) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        const std::string& w = words[x % words.size()];
        out.insert(out.end(), w.begin(), w.end());
        out.push_back((x >> 32) % 12 == 0 ? '\n' : ' ');
    }
    out.resize(size);
    return out;
}

void lzfseFiles(const fs::path& dir) {
    std::printf("\n== orvane lzfse as a command beside the codec in-process: median of 11 runs, in turns\n");
    const Bytes plain = wordSoup(std::size_t{56} << 20);
    const Bytes stream = lzfse::encode(plain);
    const fs::path plainFile = dir / "soup.txt", streamFile = dir / "soup.lzfse", outFile = dir / "out.bin";
    writeFile(plainFile, plain);
    writeFile(streamFile, stream);
    const double mb = static_cast<double>(plain.size()) / 1e6;
    const double outMiB = static_cast<double>(plain.size()) / 1048576.0;
    std::printf("  stream %.1f MB, decoded %.1f MB\n", static_cast<double>(stream.size()) / 1e6, mb);
    std::printf("  %-42s %11s %11s  %10s\n", "", "wall", "processor", "peak");

    Bytes out;
    // Each run writes a new file, as decoding usually does. (Rewriting a file
    // just written makes the file system flush the old one first.)
    const auto removeOut = [&] { fs::remove(outFile); };
    // The in-process decode and the command take turns, so that a machine
    // whose speed drifts weighs on both alike. A shared host may also run
    // one processor well below the other for seconds at a time, and the
    // command's decoding thread runs on whichever the scheduler picks. So
    // the in-process decode is timed on every processor just before and
    // just after each command, the command's main thread is sampled to see
    // where it runs, and the command is held against the in-process time
    // on the processors it used, weighted by how long, averaged over the
    // two sides. The verdict is the median of the rounds' ratios.
    const std::vector<int> cpus = allowedProcessors();
    const std::vector<std::string> toFileArgs{kOrvane, "lzfse", "decode", streamFile.string(), outFile.string()};
    const std::vector<std::string> toNullArgs{kOrvane, "lzfse", "decode", streamFile.string(), "-"};
    const fs::path errFile = errorFile();
    struct Side {
        std::vector<double> ms, cpuMs, baseMs, ratios;
        std::vector<std::size_t> samplesOn;  // per processor
        int exitCode = -1;
    };
    Side file, null;
    bool wrongSize = false;  // a run to a file left a file of another size
    file.samplesOn.assign(cpus.size(), 0);
    null.samplesOn.assign(cpus.size(), 0);
    std::vector<std::vector<double>> perCpuMs(cpus.size());
    const auto timeEachProcessor = [&] {
        std::vector<double> perCpu = onEachProcessor(cpus, [&] { (void)lzfse::decode(stream, plain.size(), out); });
        for (std::size_t c = 0; c < cpus.size(); ++c) perCpuMs[c].push_back(perCpu[c]);
        return perCpu;
    };
    // Runs the command between two in-process timings; `before` is the
    // first and becomes the second.
    const auto runCommand = [&](const std::vector<std::string>& args, std::vector<double>& before, Side& side) {
        std::vector<int> where;
        const Spawned run = spawn(args, "/dev/null", errFile, &where);
        const std::vector<double> after = timeEachProcessor();
        std::vector<double> perCpu(cpus.size());
        for (std::size_t c = 0; c < cpus.size(); ++c) perCpu[c] = (before[c] + after[c]) / 2;
        before = after;
        double base = 0;
        std::size_t counted = 0;
        for (const int cpu : where) {
            const auto at = std::find(cpus.begin(), cpus.end(), cpu);
            if (at == cpus.end()) continue;
            base += perCpu[static_cast<std::size_t>(at - cpus.begin())];
            ++side.samplesOn[static_cast<std::size_t>(at - cpus.begin())];
            ++counted;
        }
        base = counted > 0 ? base / static_cast<double>(counted)
                           : std::accumulate(perCpu.begin(), perCpu.end(), 0.0) / static_cast<double>(perCpu.size());
        side.ms.push_back(run.ms);
        side.cpuMs.push_back(run.cpuMs);
        side.baseMs.push_back(base);
        side.ratios.push_back(base / run.ms);
        side.exitCode = run.exitCode;
    };
    for (int round = 0; round < 11; ++round) {
        // Removed first: the file system's work on a large file's removal
        // settles while the in-process decode runs.
        removeOut();
        std::vector<double> perCpu = timeEachProcessor();
        runCommand(toFileArgs, perCpu, file);
        wrongSize = wrongSize || fs::file_size(outFile) != plain.size();
        runCommand(toNullArgs, perCpu, null);
    }
    Run toFile;
    toFile.ms = median(file.ms);
    toFile.cpuMs = median(file.cpuMs);
    toFile.fastMs = *std::min_element(file.ms.begin(), file.ms.end());
    toFile.slowMs = *std::max_element(file.ms.begin(), file.ms.end());
    toFile.exitCode = file.exitCode;
    toFile.peakMiB = peakMiB(toFileArgs, "/dev/null", errFile);
    Run toNull;
    toNull.ms = median(null.ms);
    toNull.cpuMs = median(null.cpuMs);
    toNull.exitCode = null.exitCode;
    toNull.peakMiB = peakMiB(toNullArgs, "/dev/null", errFile);
    // A short output leaves the least room: the buffers a long one fills
    // are still there, but there is little output to set against them.
    const Bytes shortPlain(plain.begin(), plain.begin() + (std::size_t{3} << 19));
    const fs::path shortFile = dir / "short.lzfse";
    writeFile(shortFile, lzfse::encode(shortPlain));
    const double shortPeak =
        peakMiB({kOrvane, "lzfse", "decode", shortFile.string(), outFile.string()}, "/dev/null", errFile);
    const double shortMiB = static_cast<double>(shortPlain.size()) / 1048576.0;
    fs::remove(errFile);
    const double baseline = median(file.baseMs);
    std::printf("  %-42s %8.2f ms %11s  %6.0f MB/s\n", "decode in-process (baseline)", baseline, "",
                mb / baseline * 1e3);
    row("orvane lzfse decode IN FILE", toFile, wrongSize ? "  WRONG OUTPUT SIZE" : "");
    row("orvane lzfse decode IN - (to /dev/null)", toNull);
    const auto where = [&](const Side& side) {
        const std::size_t all = std::accumulate(side.samplesOn.begin(), side.samplesOn.end(), std::size_t{0});
        std::string text;
        for (std::size_t c = 0; c < cpus.size(); ++c) {
            text += (c > 0 ? ", cpu" : "cpu") + std::to_string(cpus[c]) + " " +
                    std::to_string(all > 0 ? 100 * side.samplesOn[c] / all : 0) + " %";
        }
        return text;
    };
    std::printf("  in-process per processor (median):");
    for (std::size_t c = 0; c < cpus.size(); ++c) std::printf(" cpu%d %.1f ms", cpus[c], median(perCpuMs[c]));
    std::printf("\n  the command's main thread ran on %s (to a file), %s (to /dev/null)\n", where(file).c_str(),
                where(null).c_str());
    std::printf(
        "  decode to a file at %.0f %% of the in-process rate in wall time (median of the rounds' ratios; %.0f %% of "
        "the medians) (target >= 80 %%: %s)\n",
        100 * median(file.ratios), 100 * baseline / toFile.ms, verdict(median(file.ratios) >= 0.8));
    // /dev/null leaves out the page cache, and so shows what the rest of
    // the command costs.
    std::printf("  runs to a file took %.1f to %.1f ms; to /dev/null at %.0f %% of the in-process rate\n",
                toFile.fastMs, toFile.slowMs, 100 * median(null.ratios));
    std::printf("  peak %.1f MiB for %.1f MiB of output (target <= output + 8 MiB = %.1f MiB: %s)\n", toFile.peakMiB,
                outMiB, outMiB + 8, verdict(toFile.peakMiB > 0 && toFile.peakMiB <= outMiB + 8));
    std::printf("  peak %.1f MiB for %.1f MiB of output (target <= %.1f MiB: %s)\n", shortPeak, shortMiB,
                shortMiB + 8, verdict(shortPeak > 0 && shortPeak <= shortMiB + 8));

    const Timed encode = inProcess(3, [&] { (void)lzfse::encode(plain); });
    const Run encoded =
        command({kOrvane, "lzfse", "encode", plainFile.string(), outFile.string()}, 3, "/dev/null", removeOut);
    std::printf("  %-42s %8.2f ms %8.2f ms  %6.0f MB/s\n", "encode in-process (baseline)", encode.ms, encode.cpuMs,
                mb / encode.ms * 1e3);
    row("orvane lzfse encode IN FILE", encoded);
    std::printf("  encode at %.0f %% of the in-process rate in wall time; peak %.1f MiB for %.1f MiB of input\n",
                100 * encode.ms / encoded.ms, encoded.peakMiB, outMiB);
}

void refusal(const fs::path& dir) {
    std::printf("\n== a small stream that expands past --max-bytes: median of 7 runs\n");
    // One block of a mebibyte of zeros, repeated: each block's matches stay
    // inside it, so the repeats form a valid stream of 1100 MiB.
    Bytes block = lzfse::encode(Bytes(std::size_t{1} << 20, 0));
    block.resize(block.size() - 4);
    Bytes bomb;
    for (int i = 0; i < 1100; ++i) bomb.insert(bomb.end(), block.begin(), block.end());
    const Bytes end = lzfse::encode({});
    bomb.insert(bomb.end(), end.begin(), end.end());
    const fs::path bombFile = dir / "zeros.lzfse";
    writeFile(bombFile, bomb);
    const Run run = command({kOrvane, "lzfse", "decode", bombFile.string(), (dir / "zeros.out").string()}, 7);
    const bool said = run.err.find("would exceed 1073741824 bytes") != std::string::npos;
    std::printf("  stream %.0f KB declaring 1100 MiB\n", static_cast<double>(bomb.size()) / 1e3);
    std::printf("  %-42s %11s %11s  %10s\n", "", "wall", "processor", "peak");
    row("orvane lzfse decode (default limit)", run,
        run.exitCode == 1 && said && run.ms <= 100 && run.peakMiB <= 64 ? "  (100 ms / 64 MiB: met)"
                                                                        : "  (100 ms / 64 MiB: NOT met)");
    std::printf("  said: %s", run.err.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::regex filter(".*");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--benchmark_filter=", 0) == 0) filter = std::regex(arg.substr(19));
    }
    const auto wanted = [&](const char* name) { return std::regex_search(name, filter); };
    if (!wanted("orvane/startup") && !wanted("orvane/lzfse") && !wanted("orvane/refusal")) return 0;
    loadAverage();
    if (wanted("orvane/startup")) startup();
    const fs::path dir = fs::temp_directory_path() / ("orvane-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    if (wanted("orvane/lzfse")) lzfseFiles(dir);
    if (wanted("orvane/refusal")) refusal(dir);
    fs::remove_all(dir);
    loadAverage();
    return 0;
}
