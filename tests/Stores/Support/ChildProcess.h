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
    /// With `captureErrors` too, its standard error is kept for errorOutput().
    /// `standardInput`, when given, is the child's standard input.
    ChildProcess(const std::string& program, const std::vector<std::string>& args, bool captureOutput = false,
                 bool captureErrors = false, int standardInput = -1);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    /// The next line of output, without its newline; nothing at end of output.
    std::optional<std::string> readLine();

    /// What the child wrote to standard error so far (all of it once
    /// readLine() reached the end of output).
    const std::string& errorOutput() const { return errors_; }

    /// Sends `signal`, then waits. Returns the wait status.
    int kill(int signal);
    /// Waits for the child to end; returns its exit code, or -1 when it was killed.
    int wait();
    /// Whether the child has ended (reaping it if so), without waiting.
    bool exited();

    /// Runs `program` to completion; returns its exit code.
    static int run(const std::string& program, const std::vector<std::string>& args);

private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string buffer_;
    std::string errors_;
    bool reaped_ = false;
    int status_ = 0;
};

/// A finished run of a command: its exit code and its output lines.
struct CommandRun {
    int exitCode;
    std::vector<std::string> lines;
    std::vector<std::string> errorLines;  // standard error
};

/// Reads `child` (started with its output captured) to the end of its
/// output and waits for it.
inline CommandRun finishRun(ChildProcess& child) {
    CommandRun run{0, {}, {}};
    while (auto line = child.readLine()) run.lines.push_back(*line);
    const std::string& errors = child.errorOutput();
    for (std::size_t start = 0; start < errors.size();) {
        const auto end = errors.find('\n', start);
        run.errorLines.push_back(errors.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? errors.size() : end + 1;
    }
    run.exitCode = child.wait();
    return run;
}

/// Runs `program` with `args` to the end, collecting its standard output and
/// standard error by line.
inline CommandRun runToCompletion(const std::string& program, const std::vector<std::string>& args) {
    ChildProcess child(program, args, /*captureOutput=*/true, /*captureErrors=*/true);
    return finishRun(child);
}

}  // namespace orvane::testing
