/*
 * Converts a player state packet to and from its fixed 48-byte wire form. The put and get helpers
 * move one field at a given offset, and encodeBinary and decodeBinary apply them with the same
 * offsets. A change to a field's size or place must therefore be made in both, together with
 * expectedByteSize.
 */
#include "OrvaneNextKit/Sync/ZeroServer/ZeroServerStatePacket.h"

#include <bit>
#include <type_traits>

namespace orvane {

namespace {

// Byte-wise little-endian access keeps the wire form the same on any host.
template <class T>
void put(std::uint8_t* out, T value) {
    std::uint32_t bits = 0;
    if constexpr (std::is_same_v<T, float>) {
        // The float's bit pattern is copied, not its numeric value, so the receiver gets back the
        // identical number.
        bits = std::bit_cast<std::uint32_t>(value);
    } else {
        bits = static_cast<std::uint32_t>(value);
    }
    // Lowest byte first: a 32-bit tick of 258 becomes 2, 1, 0, 0. sizeof(T) sets the number of
    // bytes written, so the type of the field determines its width on the wire.
    for (std::size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

template <class T>
T get(const std::uint8_t* in) {
    std::uint32_t bits = 0;
    // Reads single bytes, so the input needs no particular alignment. Each byte is widened before
    // the shift to keep the upper bits.
    for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    if constexpr (std::is_same_v<T, float>) {
        return std::bit_cast<float>(bits);
    } else {
        return static_cast<T>(bits);
    }
}

}  // namespace

std::optional<ZeroServerMatchMode> zeroServerMatchModeFromRaw(std::uint8_t raw) {
    // The bounds repeat the first and last enumerator, so a new mode has to be added here too.
    if (raw >= 1 && raw <= 5) return static_cast<ZeroServerMatchMode>(raw);
    return std::nullopt;
}

// The second component of velocityXZ is called y but holds the speed along Z. The magic keeps its
// default value.
ZeroServerStatePacket::ZeroServerStatePacket(ZeroServerMatchMode mode, std::uint8_t slot, std::uint32_t t,
                                             Float3 position, float yaw, float pitch, Float2 velocityXZ,
                                             std::uint32_t flags, std::int32_t score, std::uint32_t timestamp)
    : modeRaw(rawValue(mode)),
      playerSlot(slot),
      tick(t),
      posX(position.x),
      posY(position.y),
      posZ(position.z),
      yawRad(yaw),
      pitchRad(pitch),
      velX(velocityXZ.x),
      velZ(velocityXZ.y),
      actionFlags(flags),
      scoreValue(score),
      timestampMs(timestamp) {}

ZeroServerStatePacket::Bytes ZeroServerStatePacket::encodeBinary() const {
    Bytes out{};
    std::uint8_t* p = out.data();
    put(p + 0, magic);
    put(p + 2, modeRaw);
    put(p + 3, playerSlot);
    put(p + 4, tick);
    put(p + 8, posX);
    put(p + 12, posY);
    put(p + 16, posZ);
    put(p + 20, yawRad);
    put(p + 24, pitchRad);
    put(p + 28, velX);
    put(p + 32, velZ);
    put(p + 36, actionFlags);
    put(p + 40, scoreValue);
    put(p + 44, timestampMs);
    return out;
}

std::optional<ZeroServerStatePacket> ZeroServerStatePacket::decodeBinary(std::span<const std::uint8_t> bytes) {
    // The length is checked before the first read because get does no bounds checking of its own.
    if (bytes.size() != expectedByteSize) return std::nullopt;
    const std::uint8_t* p = bytes.data();
    ZeroServerStatePacket packet;
    packet.magic = get<std::uint16_t>(p + 0);
    // The magic is compared before the other fields are read, so a foreign message of the same
    // length is turned away early.
    if (packet.magic != kMagic) return std::nullopt;
    packet.modeRaw = get<std::uint8_t>(p + 2);
    packet.playerSlot = get<std::uint8_t>(p + 3);
    packet.tick = get<std::uint32_t>(p + 4);
    packet.posX = get<float>(p + 8);
    packet.posY = get<float>(p + 12);
    packet.posZ = get<float>(p + 16);
    packet.yawRad = get<float>(p + 20);
    packet.pitchRad = get<float>(p + 24);
    packet.velX = get<float>(p + 28);
    packet.velZ = get<float>(p + 32);
    packet.actionFlags = get<std::uint32_t>(p + 36);
    packet.scoreValue = get<std::int32_t>(p + 40);
    packet.timestampMs = get<std::uint32_t>(p + 44);
    return packet;
}

}  // namespace orvane
