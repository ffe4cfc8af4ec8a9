#pragma once
// Runs another program as a child process, optionally reading the lines it
// writes to standard output, and waits for it or kills it.

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvane::testing {

class ChildProcess {
public:
    /// Starts `program` (looked up on PATH when it has no slash) with `args`.
    /// With `captureOutput`, its standard output is readable through readLine().
    ChildProcess(const std::string& program, const std::vector<std::string>& args, bool captureOutput = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    /// The next line of output, without its newline; nothing at end of output.
    std::optional<std::string> readLine();

    /// Sends `signal`, then waits. Returns the wait status.
    int kill(int signal);
    /// Waits for the child to end; returns its exit code, or -1 when it was killed.
    int wait();

    /// Runs `program` to completion; returns its exit code.
    static int run(const std::string& program, const std::vector<std::string>& args);

private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    std::string buffer_;
    bool reaped_ = false;
    int status_ = 0;
};

}  // namespace orvane::testing
