#pragma once
// A TCP server on the loopback interface that accepts every connection and
// never sends a byte: a cloud store that is up but does not answer (a plain
// Redis given TLS, a stuck proxy). Its port is chosen by the system; it stops
// when the object goes.

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane::testing {

class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool running() const { return listener_ >= 0; }
    int port() const { return port_; }

    /// Waits until `count` connections have been accepted in all (up to a
    /// generous limit, a hang guard). Returns whether they were.
    bool waitForConnections(int count);

private:
    void acceptAll();

    int listener_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable accepted_;
    std::vector<int> connections_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace orvane::testing
