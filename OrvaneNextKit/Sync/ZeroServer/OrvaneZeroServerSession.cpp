/*
 * Sends the local player's state to a match and passes remote or simulated states to the
 * interpolator. Outgoing packets are numbered by localTick and do not enter the local
 * interpolator. Received bytes and the simulated player both end in ingest, so sampling treats
 * them alike.
 */
#include "OrvaneNextKit/Sync/ZeroServer/OrvaneZeroServerSession.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {
// Largest float below 2^32, so the conversion to 32 bits is defined.
constexpr float kMaxU32AsFloat = 4294967040.0f;

std::uint32_t toU32(float value) {
    // Written as a negated comparison because NaN fails every ordering test and so lands here too.
    if (!(value > 0)) return 0;  // negative or NaN
    return static_cast<std::uint32_t>(std::min(value, kMaxU32AsFloat));
}
}  // namespace

void OrvaneZeroServerSession::attachMatch(std::shared_ptr<platform::PeerMatch> match) {
    activeMatch = std::move(match);
    if (activeMatch) activeMatch->setDelegate(weak_from_this());
}

ZeroServerStatePacket OrvaneZeroServerSession::broadcastState(std::uint8_t playerSlot, Float3 position, float yawRad,
                                                              float pitchRad, Float2 velocityXZ,
                                                              std::uint32_t actionFlags, std::int32_t scoreValue,
                                                              std::uint32_t timestampMs) {
    // Incremented before use, so a new session sends tick 1 first. Receivers drop a tick that is
    // not newer than the last, so each packet needs its own.
    localTick += 1;  // unsigned: wraps to 0
    const ZeroServerStatePacket packet(mode, playerSlot, localTick, position, yawRad, pitchRad, velocityXZ,
                                       actionFlags, scoreValue, timestampMs);
    const auto bytes = packet.encodeBinary();
    packetsSent += 1;
    if (activeMatch && !activeMatch->players().empty()) {
        (void)activeMatch->sendDataToAllPlayersUnreliable(bytes);  // unreliable by design: errors are ignored
    }
    return packet;
}

ZeroServerStatePacket OrvaneZeroServerSession::stepBotBackfill(std::uint8_t slot, Float3 anchor, float timeSec,
                                                               std::int32_t score) {
    // The slot shifts the starting angle by 1.5 rad, which keeps several substitutes around one
    // anchor apart. Slot 2 at 10 s gives 3 + 6.5 = 9.5 rad, tick 200 and timestamp 10000.
    const float phase = static_cast<float>(slot) * 1.5f + 0.65f * timeSec;
    const std::uint32_t tick = std::max<std::uint32_t>(toU32(timeSec * 20), 1);
    const std::uint32_t timestampMs = toU32(timeSec * 1000);
    const Float3 position(anchor.x + 3.5f * std::cos(phase), anchor.y, anchor.z + 3.5f * std::sin(phase));
    // Points along the tangent of the circle, in the direction of growing phase, so extrapolation
    // carries on the movement.
    const Float2 velocity(-2.2f * std::sin(phase), 2.2f * std::cos(phase));
    const ZeroServerStatePacket packet(mode, slot, tick, position, phase, 0, velocity, 0, score, timestampMs);
    interpolator.ingest(packet);
    packetsReceived += 1;
    return packet;
}

void OrvaneZeroServerSession::match(platform::PeerMatch&, std::span<const std::uint8_t> data, const std::string&) {
    auto packet = ZeroServerStatePacket::decodeBinary(data);
    if (!packet) return;
    // Counts decoded packets, including those ingest then drops as duplicates or late.
    packetsReceived += 1;
    // The slot inside the packet decides where it is stored.
    interpolator.ingest(*packet);
}

}  // namespace orvane
