#pragma once
// PeerMatch over UDP: one socket per player, the match's player list given
// by the caller as host:port pairs. A receive thread posts each datagram from
// a listed player to the main queue; datagrams from anyone else are dropped.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

#include "Platform/Core/MainQueue.h"
#include "Platform/Network/PeerMatch.h"

namespace orvane::platform {

class UdpPeerMatch final : public PeerMatch, public std::enable_shared_from_this<UdpPeerMatch> {
public:
    /// Binds a socket at `localEndpoint` ("host:port"; port 0 picks a free one).
    /// Returns nothing and sets `error` when the endpoint cannot be bound.
    static std::shared_ptr<UdpPeerMatch> bind(const std::string& localEndpoint, MainQueue& queue, std::string* error);
    ~UdpPeerMatch() override;

    /// The bound endpoint, e.g. "127.0.0.1:53124".
    std::string localEndpoint() const;

    /// Sets the other players. Returns false (and keeps the previous list) when
    /// an endpoint does not resolve; `error` names it.
    bool setPlayers(const std::vector<std::string>& endpoints, std::string* error);

    std::vector<std::string> players() const override;
    bool sendDataToAllPlayersUnreliable(std::span<const std::uint8_t> data) override;
    void setDelegate(std::weak_ptr<PeerMatchDelegate> delegate) override;

    /// Datagrams dropped because they came from outside the match.
    std::uint64_t strangerDatagrams() const { return strangers_.load(); }

private:
    struct Player {
        std::string id;
        sockaddr_storage address;
        socklen_t length;
    };

    UdpPeerMatch(int socket, MainQueue& queue);
    void startReceiving();
    void receiveLoop(std::stop_token stop);
    std::optional<std::string> playerFor(const sockaddr_storage& from, socklen_t length) const;

    int socket_;
    MainQueue& queue_;
    mutable std::mutex mutex_;
    std::vector<Player> players_;
    std::weak_ptr<PeerMatchDelegate> delegate_;
    std::atomic<std::uint64_t> strangers_{0};
    std::jthread receiver_;
};

/// Splits "host:port" or "[v6]:port"; nothing when malformed.
std::optional<std::pair<std::string, std::string>> splitEndpoint(const std::string& endpoint);

}  // namespace orvane::platform
