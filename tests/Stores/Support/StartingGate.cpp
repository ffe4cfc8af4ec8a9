#include "tests/Stores/Support/StartingGate.h"

#include <fcntl.h>
#include <unistd.h>

namespace orvane::testing {

StartingGate::StartingGate() {
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC) == 0) {
        readEnd_ = fds[0];
        writeEnd_ = fds[1];
    }
}

StartingGate::~StartingGate() {
    open();
    if (readEnd_ >= 0) ::close(readEnd_);
}

bool StartingGate::add(const std::string& program, const std::vector<std::string>& args) {
    if (readEnd_ < 0 || writeEnd_ < 0) return false;
    // The shell's read ends when the last write end closes: only the gate
    // holds one (children get none, it is close-on-exec).
    std::vector<std::string> shellArgs = {"-c", "read -r _; exec \"$0\" \"$@\"", program};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    children_.push_back(std::make_unique<ChildProcess>("/bin/sh", shellArgs, /*captureOutput=*/true,
                                                       /*captureErrors=*/true, readEnd_));
    return children_.back()->started();
}

void StartingGate::open() {
    if (writeEnd_ >= 0) ::close(writeEnd_);
    writeEnd_ = -1;
}

std::vector<CommandRun> StartingGate::finish() {
    open();
    std::vector<CommandRun> runs;
    for (auto& child : children_) runs.push_back(finishRun(*child));
    children_.clear();
    return runs;
}

}  // namespace orvane::testing
