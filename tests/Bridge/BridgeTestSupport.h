#pragma once
// Helpers shared by the bridge tests and benchmarks: blocking loopback
// clients that play the part of other devices, and blueprints to send.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "OrvaneNextKit/Blueprints/Orvane3DBlueprint.h"
#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"

namespace orvane::testing {

inline Orvane3DBlueprint bridgeBlueprint(const std::string& title) {
    return Orvane3DBlueprint{1,
                             BlueprintSceneKind::roomLayout,
                             title,
                             "clear",
                             {{"batteryAh", 400}},
                             {{"clouds", false}},
                             {BlueprintPlacedNode{"bed", 1, 0, -2, 90, 1}}};
}

/// The message a sender puts on the wire for `title`: the share code and a line feed.
inline std::string framedCode(const std::string& title) {
    return OrvaneUGCShareCodec::encode(bridgeBlueprint(title)).shareCode + "\n";
}

/// A blocking TCP client of another device.
class LoopbackClient {
 public:
    explicit LoopbackClient(std::uint16_t port, const char* address = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &target.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0;
    }
    ~LoopbackClient() { close(); }
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool connected() const { return connected_; }

    /// Writes all of `bytes` in one call (small messages go out whole).
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    /// Reads until `count` bytes, end of stream, or `timeoutMs` without data.
    std::string read(std::size_t count, int timeoutMs) {
        std::string out;
        while (out.size() < count) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) break;
            char buffer[8192];
            const auto n = ::recv(fd_, buffer, std::min(sizeof buffer, count - out.size()), 0);
            if (n <= 0) {
                endOfStream_ = true;
                break;
            }
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }
    bool sawEndOfStream() const { return endOfStream_; }

    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

 private:
    int fd_ = -1;
    bool connected_ = false;
    bool endOfStream_ = false;
};

}  // namespace orvane::testing
