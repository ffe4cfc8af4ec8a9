/*
 * Stores incoming states in a ring for each slot and computes a player's state at a requested
 * time. Ticks decide what is stored, while timestamps decide which stored states a sample uses.
 * Both sides take the same lock, so a sample never sees a half-written ring.
 */
#include "OrvaneNextKit/Sync/ZeroServer/PeerSnapshotInterpolator.h"

#include <algorithm>

namespace orvane {

void PeerSnapshotInterpolator::ingest(const ZeroServerStatePacket& packet) {
    std::lock_guard guard(lock_);
    SlotHistory& h = history_[packet.playerSlot];
    // Duplicates and late arrivals are dropped.
    if (h.count > 0 && h.at(h.count - 1).tick >= packet.tick) return;
    if (h.count == kHistoryLength) {
        // When the ring is full, the newest packet takes the place of the oldest, and start moves
        // on to the next oldest. From index 15 it goes back to 0.
        h.packets[h.start] = packet;
        h.start = (h.start + 1) % kHistoryLength;
    } else {
        h.packets[(h.start + h.count) % kHistoryLength] = packet;
        ++h.count;
    }
}

std::optional<PeerSample> PeerSnapshotInterpolator::samplePeer(std::uint8_t slot, std::uint32_t renderTimeMs) const {
    std::lock_guard guard(lock_);
    const SlotHistory& h = history_[slot];
    if (h.count == 0) return std::nullopt;
    if (h.count == 1) {
        const auto& p = h.at(0);
        return PeerSample{p.position(), p.yawRad, p.actionFlags, p.scoreValue};
    }
    // Newest pair first.
    for (std::size_t i = h.count - 1; i >= 1; --i) {
        const auto& older = h.at(i - 1);
        const auto& newer = h.at(i);
        if (older.timestampMs <= renderTimeMs && renderTimeMs <= newer.timestampMs) {
            // The condition above keeps both subtractions from wrapping below zero. The minimum of
            // 1 avoids dividing by zero when the two timestamps are equal. With states at 1000 and
            // 1100, a render time of 1025 gives alpha 0.25.
            const float span = static_cast<float>(std::max<std::uint32_t>(newer.timestampMs - older.timestampMs, 1));
            const float alpha = std::min(static_cast<float>(renderTimeMs - older.timestampMs) / span, 1.0f);
            const Float3 position = older.position() * (1 - alpha) + newer.position() * alpha;
            const float yaw = older.yawRad + (newer.yawRad - older.yawRad) * alpha;
            // Flags and score cannot be blended, so they come from the newer state.
            return PeerSample{position, yaw, newer.actionFlags, newer.scoreValue};
        }
    }
    const auto& n = h.at(h.count - 1);
    // Widened to signed 64 bits so that a render time before the newest state gives a negative
    // number, not a huge one. 100 ms ahead gives t = 0.1, and 700 ms ahead is held at 0.2.
    const std::int64_t aheadMs = static_cast<std::int64_t>(renderTimeMs) - static_cast<std::int64_t>(n.timestampMs);
    const float t = std::clamp(static_cast<float>(aheadMs) / 1000.0f, 0.0f, 0.2f);
    return PeerSample{{n.posX + n.velX * t, n.posY, n.posZ + n.velZ * t}, n.yawRad, n.actionFlags, n.scoreValue};
}

std::vector<std::uint8_t> PeerSnapshotInterpolator::activePeerSlots() const {
    std::lock_guard guard(lock_);
    std::vector<std::uint8_t> slots;
    for (std::size_t s = 0; s < history_.size(); ++s) {
        if (history_[s].count > 0) slots.push_back(static_cast<std::uint8_t>(s));
    }
    return slots;
}

}  // namespace orvane
