#pragma once
// A session bus of the test's own: dbus-daemon on a socket in a temporary
// folder, with no service activation (nothing on the machine answers on
// it), stopped when the fixture ends.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace file_chooser_test {

class PrivateSessionBus {
 public:
    explicit PrivateSessionBus(const std::filesystem::path& folder);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    /// The address clients connect to; empty when the daemon did not start.
    const std::string& address() const { return address_; }
    const std::string& problem() const { return problem_; }

 private:
    pid_t pid_ = -1;
    std::string address_;
    std::string problem_;
};

}  // namespace file_chooser_test
