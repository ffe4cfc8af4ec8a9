#include "tests/Services/Support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace orvane::testing {

namespace {

const char* reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        // Other codes still need some phrase in the status line; the number is what tells them
        // apart.
        default:
            return "Status";
    }
}

void sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // `send` may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;  // the client went away (time-out, body cap): fine
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return;
    wakeRead_ = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return;
    }
    // Port 0 let the system choose; `getsockname` has since put the chosen port into `address`.
    port_ = ntohs(address.sin_port);
    // Set only once listening has succeeded, so `running()` stays false after an early return, and
    // set before the thread starts, because `acceptLoop` reads it.
    listener_ = fd;
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stopping_ = true;
    if (wakeWrite_ >= 0) {
        [[maybe_unused]] const auto written = ::write(wakeWrite_, "x", 1);
    }
    // The acceptor goes first: once it has ended, nothing can add to `connections_` behind the
    // swap below.
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> connections;
    {
        // The threads are moved out and joined without the lock, since `serve` takes `mutex_`
        // itself and a join under it could deadlock.
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    for (auto& t : connections) t.join();
    // Closed last, as the threads poll these descriptors until they end; -1 marks one the
    // constructor never got to.
    for (int fd : {listener_, wakeRead_, wakeWrite_}) {
        if (fd >= 0) ::close(fd);
    }
}

std::string LoopbackHttpServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LoopbackHttpServer::route(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(reply);
}

int LoopbackHttpServer::hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

int LoopbackHttpServer::abandoned(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = abandoned_.find(path);
    return it == abandoned_.end() ? 0 : it->second;
}

void LoopbackHttpServer::acceptLoop() {
    while (!stopping_) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (stopping_ || (fds[1].revents & POLLIN)) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        std::lock_guard lock(mutex_);
        // Finished threads stay in the list until the destructor joins them.
        connections_.emplace_back([this, connection] { serve(connection); });
    }
}

LoopbackHttpServer::Wait LoopbackHttpServer::waitForDelay(int connection, std::chrono::milliseconds delay,
                                                           bool hold) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + delay;
    while (!stopping_) {
        // Worked out afresh each round, so that bytes arriving from the client don't restart the
        // delay.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (!hold && left.count() <= 0) return Wait::elapsed;
        // The wake pipe stays readable once the server stops.
        pollfd fds[2] = {{connection, POLLIN | POLLRDHUP, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(fds, 2, hold ? -1 : static_cast<int>(left.count())) <= 0) continue;
        if (fds[1].revents & POLLIN) return Wait::stopping;
        if (fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) return Wait::clientLeft;
        if (fds[0].revents & POLLIN) {
            char buffer[512];
            // Reads and drops further request bytes; left unread, they would make `poll` return at
            // once each time.
            if (::recv(connection, buffer, sizeof buffer, 0) <= 0) return Wait::clientLeft;
        }
    }
    return Wait::stopping;
}

void LoopbackHttpServer::serve(int connection) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && !stopping_) {
        pollfd fd{connection, POLLIN, 0};
        // This loop doesn't watch the wake pipe, so the 100 ms limit is what lets it notice
        // `stopping_` while a client stays silent.
        if (::poll(&fd, 1, 100) <= 0) continue;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // "GET /path HTTP/1.1"
    const auto firstSpace = request.find(' ');
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives "/a". A query string stays part
    // of the path, and a request without two spaces is counted under the empty path.
    const auto secondSpace = request.find(' ', firstSpace + 1);
    const std::string path = firstSpace == std::string::npos || secondSpace == std::string::npos
                                 ? std::string()
                                 : request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    Reply reply{404, "not found", std::chrono::milliseconds(0), "", true, false};
    {
        std::lock_guard lock(mutex_);
        // Counted before any delay and for unknown paths too, so a test can see a request arrive
        // while its reply is still held back.
        ++hits_[path];
        if (auto it = routes_.find(path); it != routes_.end()) reply = it->second;
    }
    if (reply.delay.count() > 0 || reply.hold) {
        const Wait waited = waitForDelay(connection, reply.delay, reply.hold);
        if (waited == Wait::clientLeft) {
            std::lock_guard lock(mutex_);
            ++abandoned_[path];
        }
        // A stop or a lost client ends the connection without a single byte of reply.
        if (waited != Wait::elapsed) {
            ::close(connection);
            return;
        }
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: application/json\r\n";
    if (reply.sendLength) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    if (!reply.location.empty()) head += "Location: " + reply.location + "\r\n";
    head += "Connection: close\r\n\r\n";
    sendAll(connection, head);
    sendAll(connection, reply.body);
    ::shutdown(connection, SHUT_WR);
    ::close(connection);
}

}  // namespace orvane::testing
