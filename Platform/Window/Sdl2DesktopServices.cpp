#include "Platform/Window/Sdl2DesktopServices.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace orvane::platform {

bool Sdl2DesktopServices::composeMailWithAttachment(const std::string& subject, const std::string& path) {
    const std::string file = std::filesystem::absolute(std::filesystem::path(path)).string();
    // Arguments go straight to the program (no shell), so no character of
    // the subject or the path can run anything.
    std::vector<std::string> args{"xdg-email", "--subject", subject, "--attach", file};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-email", nullptr, nullptr, argv.data(), environ) != 0) return false;
    // xdg-email may stay until the mail client has taken the draft; reap it
    // without holding up the interface.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace orvane::platform
