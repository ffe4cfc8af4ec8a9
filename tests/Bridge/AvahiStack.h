#pragma once
// The real discovery stack for the Avahi tests: a private D-Bus system bus
// on a socket in a temporary folder and an avahi-daemon on it that speaks
// mDNS on the loopback interface only. When a daemon already runs on the
// machine's own system bus, that one is used instead. When neither can be
// had, reason() says why and the tests skip.
//
// Child processes get SIGTERM if the test process dies, so no daemon
// outlives a crashed test.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace orvane::testing {

/// A program found on PATH or in the system folders, or nothing.
inline std::optional<std::string> findProgram(const std::string& name) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::stringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty()) continue;
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

/// A child process with its output in a file; SIGTERM and reaped when dropped.
class ChildProcess {
 public:
    ChildProcess() = default;
    ChildProcess(const std::vector<std::string>& argv, const std::string& outputFile) : output_(outputFile) {
        std::vector<char*> args;
        std::vector<std::string> copy = argv;
        for (auto& a : copy) args.push_back(a.data());
        args.push_back(nullptr);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(127);
            const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            if (in >= 0) ::dup2(in, 0);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
    }
    ChildProcess(ChildProcess&& other) noexcept
        : pid_(std::exchange(other.pid_, -1)), output_(std::move(other.output_)) {}
    ChildProcess& operator=(ChildProcess&& other) noexcept {
        if (this != &other) {
            stop();
            pid_ = std::exchange(other.pid_, -1);
            output_ = std::move(other.output_);
        }
        return *this;
    }
    ~ChildProcess() { stop(); }

    bool started() const { return pid_ > 0; }

    /// Whether it still runs (reaps it when it has ended).
    bool running() {
        if (pid_ <= 0) return false;
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }

    std::string output() const {
        std::ifstream in(output_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    /// Waits until the output holds `text` or the process ends.
    bool waitForOutput(const std::string& text, std::chrono::seconds patience) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            if (output().find(text) != std::string::npos) return true;
            if (!running()) return output().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    /// Waits for the end; its exit status, or -1.
    int wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

 private:
    pid_t pid_ = -1;
    std::string output_;
};

/// Runs a program to its end (or kills it after `patience`) and returns its output.
inline std::string runProgram(const std::vector<std::string>& argv, const std::string& outputFile,
                              std::chrono::seconds patience) {
    ChildProcess child(argv, outputFile);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (child.running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    child.stop();
    return child.output();
}

class AvahiStack {
 public:
    AvahiStack() { start(); }
    ~AvahiStack() {
        avahi_.stop();
        bus_.stop();
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

    /// Empty when the stack runs; otherwise why it cannot.
    const std::string& reason() const { return reason_; }
    const std::string& folder() const { return folder_; }
    bool isPrivate() const { return private_; }

    /// Starts the private daemon again if a test stopped it.
    void ensureRunning() {
        if (reason_.empty() && isPrivate() && !avahi_.running()) startDaemon();
    }
    /// Stops the private daemon (its clients see the connection fail).
    void stopDaemon() { avahi_.stop(); }

    std::string file(const std::string& name) const { return folder_ + "/" + name; }

    /// A system-like bus on `socket` on which anyone may own names and talk.
    static std::string busConfig(const std::string& socket) {
        return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>system</type>\n"
               "  <listen>unix:path=" +
               socket +
               "</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow user=\"*\"/>\n"
               "    <allow own=\"*\"/>\n"
               "    <allow send_type=\"method_call\"/>\n"
               "    <allow send_type=\"signal\"/>\n"
               "    <allow send_type=\"method_return\"/>\n"
               "    <allow send_type=\"error\"/>\n"
               "    <allow receive_type=\"method_call\"/>\n"
               "    <allow receive_type=\"signal\"/>\n"
               "    <allow receive_type=\"method_return\"/>\n"
               "    <allow receive_type=\"error\"/>\n"
               "  </policy>\n"
               "</busconfig>\n";
    }

 private:
    void start() {
        const auto daemon = findProgram("avahi-daemon");
        const auto dbus = findProgram("dbus-daemon");
        if (!daemon || !dbus) {
            reason_ = "avahi-daemon and dbus-daemon are not both installed";
            return;
        }
        char pattern[] = "/tmp/orvane-avahi-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            reason_ = "no temporary folder";
            return;
        }
        folder_ = pattern;
        daemon_ = *daemon;

        // --check exits 0 when a daemon already runs on this machine.
        if (ChildProcess({daemon_, "--check"}, file("check.log")).wait() == 0) {
            return;  // the machine's own daemon, on its own system bus, serves the tests
        }
        writeFile(file("bus.conf"), busConfig(file("bus")));
        bus_ = ChildProcess({*dbus, "--config-file=" + file("bus.conf"), "--nofork", "--nopidfile"}, file("bus.log"));
        for (int i = 0; i < 500 && !std::filesystem::exists(file("bus")); ++i) {
            if (!bus_.running()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!std::filesystem::exists(file("bus"))) {
            reason_ = "dbus-daemon could not run here: " + bus_.output();
            return;
        }
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + file("bus")).c_str(), 1);
        writeFile(file("avahi.conf"), daemonConfig());
        private_ = true;
        startDaemon();
    }

    void startDaemon() {
        avahi_ = ChildProcess(
            {daemon_, "--no-drop-root", "--no-chroot", "--no-rlimits", "--no-proc-title", "-f", file("avahi.conf")},
            file("avahi.log"));
        if (!avahi_.waitForOutput("Server startup complete", std::chrono::seconds(20))) {
            reason_ = "avahi-daemon could not run here: " + avahi_.output();
            avahi_.stop();
        }
    }

    static void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    static std::string daemonConfig() {
        return "[server]\n"
               "host-name=orvane-test-" +
               std::to_string(::getpid()) +
               "\n"
               "use-ipv4=yes\n"
               "use-ipv6=no\n"
               "allow-interfaces=lo\n"
               "enable-dbus=yes\n"
               "ratelimit-interval-usec=1000000\n"
               "ratelimit-burst=1000\n"
               "[wide-area]\n"
               "enable-wide-area=no\n"
               "[publish]\n"
               "publish-hinfo=no\n"
               "publish-workstation=no\n"
               "[reflector]\n"
               "[rlimits]\n";
    }

    std::string reason_;
    bool private_ = false;
    std::string folder_;
    std::string daemon_;
    ChildProcess bus_;
    ChildProcess avahi_;
};

}  // namespace orvane::testing
