/*
 * Starts a desktop program as a child process and turns the way it ends into a success or a worded
 * failure. The spawn happens on the calling thread, and a failed start is reported there through
 * `done`. Otherwise a detached thread waits for the child, translates its wait status and hands
 * `done` with the outcome to the main queue, so `done` is called once on either path.
 */
#include "Platform/Window/XdgUtility.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

extern char** environ;

namespace orvane::platform {

ui::DesktopOutcome xdgUtilityOutcome(const std::string& program, int waitStatus) {
    using ui::DesktopOutcome;
    // The wait status is a packed value, not the exit code: on Linux, exit code 3 arrives as 768.
    // Each part may only be read after its matching test.
    if (WIFSIGNALED(waitStatus)) {
        return DesktopOutcome::failure(program + " was stopped by signal " + std::to_string(WTERMSIG(waitStatus)));
    }
    if (!WIFEXITED(waitStatus)) return DesktopOutcome::failure(program + " did not finish");
    switch (WEXITSTATUS(waitStatus)) {
        case 0:
            return DesktopOutcome::success();
        case 1:
            return DesktopOutcome::failure(program + " did not accept the request");
        case 2:
            return DesktopOutcome::failure("the file does not exist");
        case 3:
            // What xdg-open answers when no application is set to handle
            // the address ("no method available").
            return DesktopOutcome::failure("no application on this desktop opens it");
        case 4:
            return DesktopOutcome::failure("the application that opens it failed");
        case 5:
            return DesktopOutcome::failure("the file cannot be read");
        default:
            return DesktopOutcome::failure(program + " ended with status " + std::to_string(WEXITSTATUS(waitStatus)));
    }
}

void runXdgUtility(const std::vector<std::string>& arguments, const MainQueue::Link& queue, ui::DesktopDone done) {
    const std::string program = arguments.empty() ? std::string() : arguments.front();
    // posix_spawnp wants writable char pointers, so argv points into this copy, which must stay
    // unchanged until the spawn returns.
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns its error number instead of setting errno. An empty program name takes
    // the ENOENT path without spawning.
    const int failed =
        program.empty() ? ENOENT : posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed == ENOENT) {
        done(ui::DesktopOutcome::failure(program + " is not installed"));
        return;
    }
    if (failed != 0) {
        done(ui::DesktopOutcome::failure(program + " could not start (" + std::strerror(failed) + ")"));
        return;
    }
    // The thread outlives this call, so it captures everything by value.
    std::thread([pid, program, queue, done = std::move(done)]() mutable {
        int status = 0;
        pid_t reaped = 0;
        // A signal can interrupt the wait, which is then retried; any other error leaves `reaped`
        // at -1.
        while ((reaped = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        const ui::DesktopOutcome outcome = reaped == pid
                                               ? xdgUtilityOutcome(program, status)
                                               : ui::DesktopOutcome::failure(program + " could not be followed");
        // Dropped, with its closure, if the main queue is gone by now.
        queue.post([done = std::move(done), outcome] { done(outcome); });
    }).detach();
}

}  // namespace orvane::platform
