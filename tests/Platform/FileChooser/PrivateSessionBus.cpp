/*
 * Starts a dbus-daemon for the tests and stops it again. The constructor writes a configuration
 * into the given folder, spawns the daemon with its standard output on a pipe and blocks until the
 * address line arrives. A failure throws nothing: it leaves the address empty and a reason in
 * problem_. The destructor ends and reaps the process.
 */
#include "PrivateSessionBus.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

extern char** environ;

namespace file_chooser_test {

PrivateSessionBus::PrivateSessionBus(const std::filesystem::path& folder) {
    const auto config = folder / "bus.conf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the daemon reads it.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n  <type>session</type>\n"
                             "  <listen>unix:path="
                          << (folder / "bus").string()
                          << "</listen>\n  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
                             "  </policy>\n</busconfig>\n";
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        problem_ = std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string configArg = "--config-file=" + config.string();
    std::vector<char*> argv = {const_cast<char*>("dbus-daemon"), configArg.data(), const_cast<char*>("--nofork"),
                               const_cast<char*>("--print-address=1"), nullptr};
    const int rc = ::posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        // The value of pid_ after a failed spawn is not to be relied on; -1 makes the destructor
        // leave it alone.
        pid_ = -1;
        ::close(fds[0]);
        problem_ = std::string("dbus-daemon: ") + std::strerror(rc);
        return;
    }
    // The daemon says its address once it listens: that line is the event.
    std::string line;
    // Reading stops at the newline or at end of file. The parent's write end must be closed by
    // now, or a daemon that exits early would leave this read waiting forever.
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(fds[0]);
    if (line.empty()) problem_ = "dbus-daemon said no address";
    address_ = line;
}

PrivateSessionBus::~PrivateSessionBus() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace file_chooser_test
