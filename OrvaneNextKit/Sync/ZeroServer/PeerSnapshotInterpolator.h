#pragma once
// Per player slot, the last 16 states received; answers where a player is at
// a render time by interpolating between the two states around it, or by
// extrapolating up to 200 ms past the newest. Safe to use from several
// threads: every operation holds the lock for its whole work.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "OrvaneNextKit/Sync/ZeroServer/ZeroServerStatePacket.h"

namespace orvane {

struct PeerSample {
    Float3 position;
    float yaw;
    std::uint32_t flags;
    std::int32_t score;
    bool operator==(const PeerSample&) const = default;
};

class PeerSnapshotInterpolator {
public:
    static constexpr std::size_t kHistoryLength = 16;

    /// Keeps the packet unless its tick is not newer than the slot's last one.
    void ingest(const ZeroServerStatePacket& packet);
    std::optional<PeerSample> samplePeer(std::uint8_t slot, std::uint32_t renderTimeMs) const;
    /// Slots that have history, ascending.
    std::vector<std::uint8_t> activePeerSlots() const;

private:
    // A fixed ring per slot: ingest and sample never allocate.
    struct SlotHistory {
        std::array<ZeroServerStatePacket, kHistoryLength> packets;
        std::size_t start = 0;  // index of the oldest
        std::size_t count = 0;
        const ZeroServerStatePacket& at(std::size_t i) const { return packets[(start + i) % kHistoryLength]; }
    };

    mutable std::mutex lock_;
    std::array<SlotHistory, 256> history_;
};

}  // namespace orvane
