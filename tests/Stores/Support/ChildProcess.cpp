#include "tests/Stores/Support/ChildProcess.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvane::testing {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args, bool captureOutput,
                           bool captureErrors, int standardInput) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (standardInput >= 0) posix_spawn_file_actions_adddup2(&actions, standardInput, STDIN_FILENO);
    int pipeFds[2] = {-1, -1};
    int errorFds[2] = {-1, -1};
    if (captureOutput) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        if (captureErrors && ::pipe2(errorFds, O_CLOEXEC) == 0) {
            posix_spawn_file_actions_adddup2(&actions, errorFds[1], STDERR_FILENO);
        }
    }
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (captureOutput) {
        ::close(pipeFds[1]);
        outFd_ = pipeFds[0];
    }
    if (errorFds[1] >= 0) {
        ::close(errorFds[1]);
        errFd_ = errorFds[0];
    }
    if (rc == 0) pid_ = pid;
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !reaped_) kill(SIGKILL);
    if (outFd_ >= 0) ::close(outFd_);
    if (errFd_ >= 0) ::close(errFd_);
}

std::optional<std::string> ChildProcess::readLine() {
    for (;;) {
        if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        if (outFd_ < 0) return std::nullopt;
        // Standard error is drained alongside, so a child that fills it never stalls.
        pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
        if (::poll(fds, errFd_ >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        char chunk[512];
        if (errFd_ >= 0 && fds[1].revents != 0) {
            const ssize_t n = ::read(errFd_, chunk, sizeof chunk);
            if (n > 0) {
                errors_.append(chunk, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(errFd_);
                errFd_ = -1;
            }
        }
        if (fds[0].revents == 0) continue;
        const ssize_t n = ::read(outFd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // End of output: whatever is left on standard error comes with it.
            while (errFd_ >= 0) {
                const ssize_t e = ::read(errFd_, chunk, sizeof chunk);
                if (e > 0) {
                    errors_.append(chunk, static_cast<std::size_t>(e));
                } else if (e == 0 || errno != EINTR) {
                    ::close(errFd_);
                    errFd_ = -1;
                }
            }
            return std::nullopt;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

int ChildProcess::kill(int signal) {
    if (pid_ <= 0 || reaped_) return status_;
    ::kill(pid_, signal);
    wait();
    return status_;
}

int ChildProcess::wait() {
    if (pid_ <= 0) return -1;
    if (!reaped_) {
        while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

bool ChildProcess::exited() {
    if (pid_ <= 0 || reaped_) return true;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return reaped_;
}

int ChildProcess::run(const std::string& program, const std::vector<std::string>& args) {
    ChildProcess child(program, args);
    if (!child.started()) return -1;
    return child.wait();
}

}  // namespace orvane::testing
