#pragma once
// A private redis-server for one test: loopback only, on a free port, no
// persistence, its files in a temporary folder. Stopped (and its folder
// removed) when the object goes.

#include <memory>
#include <string>
#include <vector>

#include "tests/Stores/Support/ChildProcess.h"
#include "tests/Stores/Support/TempFolder.h"

namespace orvane::testing {

class RedisServerProcess {
public:
    /// `extraArgs` are passed to redis-server as they are ("--requirepass", "pw").
    explicit RedisServerProcess(std::vector<std::string> extraArgs = {});
    ~RedisServerProcess();

    /// Whether the server answers PING.
    bool running() const { return running_; }
    int port() const { return port_; }
    /// "redis://127.0.0.1:<port>/0", optionally with credentials.
    std::string url(const std::string& credentials = "", int db = 0) const;

    /// Stops the server; start() brings it back on the same port.
    void stop();
    bool start();

    /// Runs redis-cli against this server; returns its first output line.
    std::string cli(const std::vector<std::string>& args) const;

private:
    std::vector<std::string> extraArgs_;
    TempFolder folder_;
    int port_ = 0;
    bool running_ = false;
    std::unique_ptr<ChildProcess> process_;
};

/// A loopback TCP port nobody listens on at the moment of the call.
int freeLoopbackPort();

}  // namespace orvane::testing
