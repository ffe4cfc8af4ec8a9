#pragma once
// A small HTTP/1.1 server for tests, on 127.0.0.1 and a port the system
// picks. Each path answers with a canned reply (404 for unknown paths),
// optionally after a delay; each connection is served on its own thread, so
// a slow reply never holds up another. Stopped (and every thread joined)
// when the object goes.

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvane::testing {

class LoopbackHttpServer {
 public:
    struct Reply {
        int status = 200;
        std::string body;
        std::chrono::milliseconds delay{0};  // before the status line is sent
        std::string location;                // sent as a Location header when set
        bool sendLength = true;              // without it the body ends when the connection closes
        bool hold = false;                   // never answers: waits until the client hangs up
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool running() const { return listener_ >= 0; }
    int port() const { return port_; }
    /// "http://127.0.0.1:PORT" + path.
    std::string url(std::string_view path) const;

    void route(const std::string& path, Reply reply);
    /// Requests that reached `path` so far.
    int hits(const std::string& path) const;
    /// Requests to `path` whose client hung up while the reply was delayed.
    int abandoned(const std::string& path) const;

 private:
    enum class Wait { elapsed, stopping, clientLeft };
    void acceptLoop();
    void serve(int connection);
    /// Waits `delay`, or with `hold` until the client leaves or the server stops.
    Wait waitForDelay(int connection, std::chrono::milliseconds delay, bool hold);

    int listener_ = -1;
    int wakeRead_ = -1, wakeWrite_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, Reply> routes_;
    std::map<std::string, int> hits_;
    std::map<std::string, int> abandoned_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace orvane::testing
