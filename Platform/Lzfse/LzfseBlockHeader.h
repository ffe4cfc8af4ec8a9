#pragma once
// The header of a compressed LZFSE block, in its two on-disk forms: v1 (plain
// little-endian fields, 772 bytes) and v2 (three packed 64-bit words followed
// by variable-length frequency tables).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Platform/Lzfse/LzfseFormat.h"

namespace orvane::platform::lzfse {

struct CompressedBlockHeader {
    std::uint32_t nRawBytes = 0;
    std::uint32_t nLiterals = 0;
    std::uint32_t nMatches = 0;
    std::uint32_t nLiteralPayloadBytes = 0;
    std::uint32_t nLmdPayloadBytes = 0;
    // Number of bits (0 down to -7) of the last payload byte left unused.
    std::int32_t literalBits = 0;
    std::int32_t lmdBits = 0;
    std::array<std::uint16_t, 4> literalState{};
    std::uint16_t lState = 0;
    std::uint16_t mState = 0;
    std::uint16_t dState = 0;
    std::array<std::uint16_t, kLSymbols> lFreq{};
    std::array<std::uint16_t, kMSymbols> mFreq{};
    std::array<std::uint16_t, kDSymbols> dFreq{};
    std::array<std::uint16_t, kLiteralSymbols> literalFreq{};

    bool operator==(const CompressedBlockHeader&) const = default;
};

struct ParsedHeader {
    CompressedBlockHeader header;
    std::size_t headerBytes = 0;  // where the literal payload starts, from the block start
};

/// Reads a v1 / v2 header from `block` (which starts at the magic). Nothing
/// when the header does not fit or its fields are out of range.
std::optional<ParsedHeader> readV1Header(std::span<const std::uint8_t> block);
std::optional<ParsedHeader> readV2Header(std::span<const std::uint8_t> block);

/// Appends the header in v1 / v2 form (magic included). v2 needs every field
/// to fit its packed width; the caller guarantees it.
void appendV1Header(std::vector<std::uint8_t>& out, const CompressedBlockHeader& header);
void appendV2Header(std::vector<std::uint8_t>& out, const CompressedBlockHeader& header);

}  // namespace orvane::platform::lzfse
