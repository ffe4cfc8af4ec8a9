#pragma once
// Runs the built `orvane` tool, or any program, as a child process (no
// shell), feeding it standard input and capturing its output and exit status.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace orvane::testing {

struct ToolResult {
    int exitCode = -1;  // 128 + N when killed by signal N
    std::string out;
    std::string err;
};

/// Where the child's standard output goes: captured, a file opened for
/// writing (e.g. "/dev/full"), or a pipe whose reader has gone.
struct StdoutTarget {
    enum class Kind { capture, file, closedPipe };
    Kind kind = Kind::capture;
    std::string path;
};

inline std::string orvaneToolPath() { return std::string(ORVANE_BINARY_DIR) + "/bin/orvane"; }

/// Runs `program` (a path, or a name looked up on PATH) with `args`. With
/// `environment` the child gets exactly those "NAME=value" entries instead of
/// this process's environment.
inline ToolResult runProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::string& input = "", const std::vector<std::string>* environment = nullptr,
                             const StdoutTarget& stdoutTarget = {}) {
    ToolResult result;
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return result;
    // The reader goes before the child starts, so its first write into the
    // pipe fails with EPIPE whatever its size; closed later, a short output
    // could fit the pipe's buffer first and succeed.
    if (stdoutTarget.kind == StdoutTarget::Kind::closedPipe) {
        close(out[0]);
        out[0] = -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    if (stdoutTarget.kind == StdoutTarget::Kind::file) {
        posix_spawn_file_actions_addopen(&actions, 1, stdoutTarget.path.c_str(), O_WRONLY | O_TRUNC, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    }
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
        if (fd >= 0) posix_spawn_file_actions_addclose(&actions, fd);
    }

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> envCopy = environment ? *environment : std::vector<std::string>{};
    std::vector<char*> cenv;
    for (auto& e : envCopy) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, program.c_str(), &actions, nullptr, cargv.data(), environment ? cenv.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(in[1]);
        if (out[0] >= 0) close(out[0]);
        close(err[0]);
        return result;
    }
    // Small inputs fit the pipe buffer; the tool reads all of stdin first.
    if (!input.empty()) {
        [[maybe_unused]] auto written = write(in[1], input.data(), input.size());
    }
    close(in[1]);

    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = out[0] < 0 ? 1 : 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return result;
}

inline ToolResult runOrvane(const std::vector<std::string>& args, const std::string& input = "") {
    return runProgram(orvaneToolPath(), args, input);
}

inline ToolResult runOrvane(const std::vector<std::string>& args, const std::string& input,
                            const StdoutTarget& stdoutTarget) {
    return runProgram(orvaneToolPath(), args, input, nullptr, stdoutTarget);
}

}  // namespace orvane::testing
