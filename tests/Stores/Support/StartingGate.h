#pragma once
// Starts several child processes that all wait at one gate and then run
// their program at once: each is a shell that reads its standard input from
// a pipe the gate holds, and the gate closes the pipe when told. Used where
// processes must overlap (concurrent updates of one store).

#include <memory>
#include <string>
#include <vector>

#include "tests/Stores/Support/ChildProcess.h"

namespace orvane::testing {

class StartingGate {
public:
    StartingGate();
    ~StartingGate();
    StartingGate(const StartingGate&) = delete;
    StartingGate& operator=(const StartingGate&) = delete;

    /// Starts `program` with `args` behind the gate, its output captured.
    /// False when it could not be started.
    bool add(const std::string& program, const std::vector<std::string>& args);

    /// Lets every process through at once.
    void open();

    /// Waits for every process (opening the gate first) and returns their runs.
    std::vector<CommandRun> finish();

private:
    int writeEnd_ = -1;
    int readEnd_ = -1;
    std::vector<std::unique_ptr<ChildProcess>> children_;
};

}  // namespace orvane::testing
