/*
 * Pins the 48-byte wire format of a state packet: exact bytes at fixed offsets first, then the
 * round trip and the inputs decodeBinary refuses. A change of field or byte order fails here even
 * if encoding and decoding still agree with each other.
 */
#include <gtest/gtest.h>

#include <vector>

#include "OrvaneNextKit/Sync/ZeroServer/ZeroServerStatePacket.h"

using namespace orvane;

namespace {
// The fields all differ and none is zero, so swapped or skipped ones show up. The timestamp lies
// above the signed 32-bit range.
ZeroServerStatePacket sample() {
    return ZeroServerStatePacket(ZeroServerMatchMode::stormRescueCoop2P, 2, 7, {1.5f, -2.25f, 1e-3f}, 3.14159f,
                                 -0.5f, {0.25f, -7.0f}, 0xDEADBEEF, -123456, 4000000000u);
}
}  // namespace

TEST(ZeroServerStatePacket, WireLayoutIsLittleEndianFromOffsetZero) {
    const auto bytes = sample().encodeBinary();
    EXPECT_EQ(bytes.size(), 48u);
    const std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + 8);
    // Two magic bytes, then mode 3, slot 2 and tick 7 in four bytes.
    EXPECT_EQ(head, (std::vector<std::uint8_t>{0x56, 0x4F, 0x03, 0x02, 0x07, 0x00, 0x00, 0x00}));
    // 1.5f is 0x3FC00000; score -123456 is 0xFFFE1DC0; timestamp 4e9 is 0xEE6B2800.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 8, bytes.begin() + 12),
              (std::vector<std::uint8_t>{0x00, 0x00, 0xC0, 0x3F}));
    // Seven floats fill offsets 8 to 35; flags, score and timestamp follow with four bytes each.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 36, bytes.end()),
              (std::vector<std::uint8_t>{0xEF, 0xBE, 0xAD, 0xDE, 0xC0, 0x1D, 0xFE, 0xFF, 0x00, 0x28, 0x6B, 0xEE}));
}

TEST(ZeroServerStatePacket, RoundTripsAndRejectsWrongLengthOrMagic) {
    const auto packet = sample();
    const auto bytes = packet.encodeBinary();
    EXPECT_EQ(ZeroServerStatePacket::decodeBinary(bytes), packet);

    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> swapped(bytes.begin(), bytes.end());
    std::swap(swapped[0], swapped[1]);
    std::vector<std::uint8_t> longer(bytes.begin(), bytes.end());
    longer.push_back(0);
    const Row rows[] = {
        {"47 bytes", std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1)},
        {"49 bytes", longer},
        {"magic byte-swapped", swapped},
        {"empty", {}},
    };
    for (const auto& row : rows) EXPECT_FALSE(ZeroServerStatePacket::decodeBinary(row.bytes)) << row.name;

    std::vector<std::uint8_t> unknownMode(bytes.begin(), bytes.end());
    // Offset 2 holds the mode. An unlisted value still decodes, so modeRaw has to pass through
    // zeroServerMatchModeFromRaw before it is used as a mode.
    unknownMode[2] = 9;
    auto decoded = ZeroServerStatePacket::decodeBinary(unknownMode);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->modeRaw, 9);
    EXPECT_FALSE(zeroServerMatchModeFromRaw(9));
    EXPECT_FALSE(zeroServerMatchModeFromRaw(0));
    EXPECT_EQ(zeroServerMatchModeFromRaw(5), ZeroServerMatchMode::workshopReview2P);
}
