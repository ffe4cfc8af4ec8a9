#pragma once
// A private redis-server for one test: loopback only, on a free port, no
// persistence, its files in a temporary folder. Stopped (and its folder
// removed) when the object goes. With TLS it serves only TLS on that port,
// and redis-cli is run with --tls.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/Stores/Support/ChildProcess.h"
#include "tests/Stores/Support/TempFolder.h"

namespace orvane::testing {

struct RedisServerTls {
    std::filesystem::path certificate;  // the server's, PEM
    std::filesystem::path key;
    std::filesystem::path ca;  // what issued `certificate`: redis-cli trusts it
};

class RedisServerProcess {
public:
    /// `extraArgs` are passed to redis-server as they are ("--requirepass", "pw").
    explicit RedisServerProcess(std::vector<std::string> extraArgs = {},
                                std::optional<RedisServerTls> tls = std::nullopt);
    ~RedisServerProcess();

    /// Whether the server answers PING.
    bool running() const { return running_; }
    int port() const { return port_; }
    /// "redis://127.0.0.1:<port>/0" (rediss:// with TLS), optionally with
    /// credentials, another database or another name for the host.
    std::string url(const std::string& credentials = "", int db = 0, const std::string& host = "127.0.0.1") const;

    /// Stops the server; start() brings it back on the same port.
    void stop();
    bool start();

    /// The "port" of a server is only its own once its log says it listens:
    /// another test's server may take a port between our look and our bind,
    /// and a PING alone would then reach that one.
    enum class Start { listening, portTaken, failed };

    /// Runs redis-cli against this server; returns its first output line.
    std::string cli(const std::vector<std::string>& args) const;
    /// The same, every output line.
    std::vector<std::string> cliLines(const std::vector<std::string>& args) const;

private:
    std::vector<std::string> extraArgs_;
    std::optional<RedisServerTls> tls_;
    TempFolder folder_;
    int port_ = 0;
    bool running_ = false;
    std::unique_ptr<ChildProcess> process_;

    Start launch();
    Start waitForListening(std::uintmax_t logFrom);
};

/// A loopback TCP port nobody listens on at the moment of the call.
int freeLoopbackPort();

}  // namespace orvane::testing
