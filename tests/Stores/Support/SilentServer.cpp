/*
 * Accepts loopback connections on a background thread and keeps their descriptors open without
 * answering. The constructor opens the listener and then starts acceptAll(), which adds to
 * connections_ under mutex_ and wakes waitForConnections(). The destructor sets stopping_, wakes
 * the thread and joins it before closing any descriptor.
 */
#include "tests/Stores/Support/SilentServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace orvane::testing {

SilentServer::SilentServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener_);
        // Back to -1, so running() is false and the destructor skips the closed descriptor.
        listener_ = -1;
        return;
    }
    port_ = ntohs(address.sin_port);
    // Started last, when the listener and port_ are final, because the thread uses listener_
    // without the lock.
    thread_ = std::thread([this] { acceptAll(); });
}

SilentServer::~SilentServer() {
    {
        // The flag must be set before shutdown() wakes the thread, or the thread could miss it.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
    // No lock is needed once the thread has been joined.
    for (int fd : connections_) ::close(fd);
}

void SilentServer::acceptAll() {
    for (;;) {
        pollfd entry{listener_, POLLIN, 0};
        // The destructor's shutdown() of the listener ends this wait.
        const int rc = ::poll(&entry, 1, -1);
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        if (rc <= 0) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return;
        }
        std::lock_guard lock(mutex_);
        connections_.push_back(fd);  // held open, never read or written
        accepted_.notify_all();
    }
}

bool SilentServer::waitForConnections(int count) {
    // Connections are not removed from the list, so count is a total since construction, not a
    // number of new arrivals.
    std::unique_lock lock(mutex_);
    return accepted_.wait_for(lock, std::chrono::seconds(60),
                              [&] { return static_cast<int>(connections_.size()) >= count; });
}

}  // namespace orvane::testing
