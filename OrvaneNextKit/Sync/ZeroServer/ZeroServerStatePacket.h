#pragma once
// The one message of zero-server real-time multiplayer: a player's own state,
// 48 bytes, little-endian on every host, sent unreliably many times a second
// straight to the other players of a match.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "Platform/Math/SimdTypes.h"

namespace orvane {

enum class ZeroServerMatchMode : std::uint8_t {
    dominoesMatch4P = 1,
    golfMatchPlay1v1 = 2,
    stormRescueCoop2P = 3,
    keepDefense4P = 4,
    workshopReview2P = 5,
};

constexpr std::uint8_t rawValue(ZeroServerMatchMode mode) { return static_cast<std::uint8_t>(mode); }
/// The mode with this raw value, or nothing for 0 and 6…255.
std::optional<ZeroServerMatchMode> zeroServerMatchModeFromRaw(std::uint8_t raw);

struct ZeroServerStatePacket {
    static constexpr std::uint16_t kMagic = 0x4F56;  // "OV" read big-endian
    static constexpr std::size_t expectedByteSize = 48;
    using Bytes = std::array<std::uint8_t, expectedByteSize>;

    std::uint16_t magic = kMagic;
    std::uint8_t modeRaw = 0;
    std::uint8_t playerSlot = 0;
    std::uint32_t tick = 0;
    float posX = 0, posY = 0, posZ = 0;
    float yawRad = 0;
    float pitchRad = 0;
    float velX = 0, velZ = 0;
    std::uint32_t actionFlags = 0;
    std::int32_t scoreValue = 0;
    std::uint32_t timestampMs = 0;

    ZeroServerStatePacket() = default;
    ZeroServerStatePacket(ZeroServerMatchMode mode, std::uint8_t playerSlot, std::uint32_t tick, Float3 position,
                          float yawRad, float pitchRad, Float2 velocityXZ, std::uint32_t actionFlags,
                          std::int32_t scoreValue, std::uint32_t timestampMs);

    Float3 position() const { return {posX, posY, posZ}; }
    Float2 velocityXZ() const { return {velX, velZ}; }

    /// The 48 wire bytes. Any field values encode.
    Bytes encodeBinary() const;
    /// A packet from exactly 48 bytes with the right magic; nothing otherwise.
    static std::optional<ZeroServerStatePacket> decodeBinary(std::span<const std::uint8_t> bytes);

    bool operator==(const ZeroServerStatePacket&) const = default;
};

}  // namespace orvane
