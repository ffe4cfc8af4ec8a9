/*
 * Runs zenity as a child process and reads the chosen path from its standard output. `choose`
 * starts a jthread whose `ask` builds the command line with `arguments`, starts the child with
 * `spawn`, collects output until end of file or a stop request, then reaps the child and turns its
 * exit status into an answer. That answer is posted to the main queue with the clearing of
 * `asking`, through a `State` shared by both threads.
 */
#include "Platform/FileChooser/ZenityFileChooser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace orvane::platform {

namespace {

// How long the worker waits on zenity's output between looks at its stop token.
constexpr int kWakeMs = 100;

// A variable that is set but empty counts as no display.
bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

struct Spawned {
    pid_t pid = -1;
    int output = -1;  // the child's standard output
    int error = 0;    // errno of a failed start
};

// Starts the child with its standard output on a pipe; on success the caller owns `output` and
// must reap `pid`. Both pipe ends are close-on-exec, and the dup2 copy on standard output is the
// one the child keeps. The parent closes its own write end, since otherwise reading would never
// reach end of file.
Spawned spawn(const std::string& program, const std::vector<std::string>& arguments) {
    Spawned s;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        s.error = errno;
        return s;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // GTK's warnings are not ours to show.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Nothing else of the app's (its display connection, its files) goes with it.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = ::posix_spawnp(&s.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        s.pid = -1;
        // posix_spawnp returns the error number itself and does not report through errno.
        s.error = rc;
        return s;
    }
    s.output = fds[0];
    return s;
}

FileChooserAnswer ask(std::stop_token stop, const std::string& program, const FileChooserRequest& request) {
    if (!hasDisplay()) return FileChooserAnswer::unavailable("no display for zenity");
    Spawned child = spawn(program, ZenityFileChooser::arguments(request));
    if (child.pid < 0) return FileChooserAnswer::unavailable(program + ": " + std::strerror(child.error));
    std::string out;
    bool stopped = false;
    for (;;) {
        if (stop.stop_requested()) {
            ::kill(child.pid, SIGTERM);
            stopped = true;
            break;
        }
        pollfd p{child.output, POLLIN, 0};
        const int ready = ::poll(&p, 1, kWakeMs);
        if (ready < 0 && errno != EINTR) break;
        // Covers both a timeout and an interrupted poll; either way the loop goes back to look at
        // the stop token.
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(child.output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // 0 is end of file: nobody holds the pipe's write end any longer, which normally means
        // zenity has exited.
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(child.output);
    int status = 0;
    // Reaps the child so it does not stay behind as a zombie, trying again when a signal
    // interrupts the wait. After a stop this waits for the SIGTERM to take effect.
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (stopped) return FileChooserAnswer::cancelled();
    // Killed by a signal, so there is no exit status to read and the next backend may ask.
    if (!WIFEXITED(status)) return FileChooserAnswer::unavailable(program + " ended without answering");
    switch (WEXITSTATUS(status)) {
        case 0: {
            while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
            // Success without a path gives nothing to open, so it is treated as a cancel.
            if (out.empty()) return FileChooserAnswer::cancelled();
            return FileChooserAnswer::chosen(out);
        }
        case 1:  // Cancel, or the dialog closed
        case 5:  // its own timeout
            return FileChooserAnswer::cancelled();
        default:  // 127: not found by the shell that stands in for it; 255: it could not start
            return FileChooserAnswer::unavailable(program + " exited with status " +
                                                  std::to_string(WEXITSTATUS(status)));
    }
}

}  // namespace

ZenityFileChooser::ZenityFileChooser(MainQueue& queue, std::string program)
    : queue_(queue.link()), program_(std::move(program)) {}

// The jthread then stops the worker (which ends the dialog) and joins it.
ZenityFileChooser::~ZenityFileChooser() { state_->alive.store(false); }

// Builds the argument list without the program name, which `spawn` puts in front. Each element
// reaches zenity as one argument with no shell between, so spaces and quotes in titles or paths
// need no escaping.
std::vector<std::string> ZenityFileChooser::arguments(const FileChooserRequest& request) {
    std::vector<std::string> a = {"--file-selection"};
    if (!request.title.empty()) a.push_back("--title=" + request.title);
    if (request.kind == FileChooserRequest::Kind::save) {
        a.push_back("--save");
        a.push_back("--confirm-overwrite");
    }
    // zenity starts in the folder of --filename (a trailing slash names the folder itself).
    std::filesystem::path start = request.folder;
    // For the folder /home/ann, a save offering "a.json" gives "/home/ann/a.json", while an open
    // gives "/home/ann/". With neither folder nor name, --filename is left out.
    if (request.kind == FileChooserRequest::Kind::save && !request.suggestedName.empty())
        start = start.empty() ? std::filesystem::path(request.suggestedName) : start / request.suggestedName;
    else if (!start.empty())
        start = start / "";
    if (!start.empty()) a.push_back("--filename=" + start.string());
    for (const auto& f : request.filters) {
        // The name, a bar, then the patterns separated by spaces: "Plans | *.json *.txt".
        std::string filter = f.name + " |";
        for (const auto& p : f.patterns) filter += " " + p;
        a.push_back("--file-filter=" + filter);
    }
    return a;
}

void ZenityFileChooser::choose(FileChooserRequest request, Done done) {
    if (state_->asking.load()) {
        queue_.post([state = state_, done = std::move(done)] {
            if (state->alive.load()) done(FileChooserAnswer::cancelled());
        });
        return;
    }
    state_->asking.store(true);
    // `asking` was false, so the earlier worker has already posted its answer and the join is
    // short.
    if (worker_.joinable()) worker_.join();
    worker_ = std::jthread([queue = queue_, state = state_, program = program_, request = std::move(request),
                            done = std::move(done)](std::stop_token stop) mutable {
        FileChooserAnswer answer = ask(stop, program, request);
        queue.post([state, done = std::move(done), answer = std::move(answer)]() mutable {
            // Cleared before `done` runs, so `done` may open another dialog at once.
            state->asking.store(false);
            if (state->alive.load()) done(std::move(answer));
        });
    });
}

}  // namespace orvane::platform
