#pragma once
// Binds one peer-to-peer match to a match mode: stamps and sends the local
// player's state to all other players, feeds every valid packet received
// into its interpolator, and fakes a circling player for an empty slot.
//
// Create it with std::make_shared: the match holds it weakly as its delegate.
// Calls into one session (including the receive callback, which arrives on
// the main queue) must not overlap.

#include <cstdint>
#include <memory>

#include "OrvaneNextKit/Sync/ZeroServer/PeerSnapshotInterpolator.h"
#include "Platform/Network/PeerMatch.h"

namespace orvane {

class OrvaneZeroServerSession final : public platform::PeerMatchDelegate,
                                      public std::enable_shared_from_this<OrvaneZeroServerSession> {
public:
    explicit OrvaneZeroServerSession(ZeroServerMatchMode mode) : mode(mode) {}

    const ZeroServerMatchMode mode;
    PeerSnapshotInterpolator interpolator;
    std::int64_t packetsSent = 0;
    std::int64_t packetsReceived = 0;
    std::uint32_t localTick = 0;
    std::shared_ptr<platform::PeerMatch> activeMatch;

    /// Keeps the match and becomes its delegate.
    void attachMatch(std::shared_ptr<platform::PeerMatch> match);

    /// Builds the next local state packet and sends it to all other players
    /// (when a match with players is attached); counts it either way.
    ZeroServerStatePacket broadcastState(std::uint8_t playerSlot, Float3 position, float yawRad, float pitchRad,
                                         Float2 velocityXZ, std::uint32_t actionFlags, std::int32_t scoreValue,
                                         std::uint32_t timestampMs);

    /// A substitute player circling `anchor`, ingested as if received.
    /// `timeSec` outside 0 … 2^32 ms is clamped into it.
    ZeroServerStatePacket stepBotBackfill(std::uint8_t slot, Float3 anchor, float timeSec, std::int32_t score);

    /// Receive callback of the match: invalid bytes are ignored without counting.
    void match(platform::PeerMatch& match, std::span<const std::uint8_t> data, const std::string& fromPlayer) override;
};

}  // namespace orvane
