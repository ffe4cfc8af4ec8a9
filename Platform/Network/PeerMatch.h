#pragma once
// A peer-to-peer match: the other players of one match, an unreliable send
// of one whole datagram to all of them, and delivery of datagrams received
// from them. How players find each other is outside this interface.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvane::platform {

class PeerMatch;

/// Receives datagrams from a match, on the main queue.
class PeerMatchDelegate {
public:
    virtual ~PeerMatchDelegate() = default;
    virtual void match(PeerMatch& match, std::span<const std::uint8_t> data, const std::string& fromPlayer) = 0;
};

class PeerMatch {
public:
    virtual ~PeerMatch() = default;

    /// Ids of the other players ("host:port").
    virtual std::vector<std::string> players() const = 0;

    /// Sends `data` as one datagram to every other player. Returns false when
    /// any send reported an error; delivery is never confirmed.
    virtual bool sendDataToAllPlayersUnreliable(std::span<const std::uint8_t> data) = 0;

    /// The delegate is held weakly: datagrams that arrive after it is gone are dropped.
    virtual void setDelegate(std::weak_ptr<PeerMatchDelegate> delegate) = 0;
};

}  // namespace orvane::platform
