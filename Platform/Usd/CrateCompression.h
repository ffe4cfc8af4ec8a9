#pragma once
// The two compressions of binary crate layers: LZ4 blocks behind the crate's
// own chunk wrapper, and the delta-and-width coding of integer arrays that
// is LZ4-compressed on top.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane::platform::usd {

/// Largest decompressed size we accept for one compressed crate section.
inline constexpr std::size_t kMaxDecompressedBytes = std::size_t{1} << 28;

/// Undoes the chunk wrapper: the first byte counts chunks; 0 means the rest
/// is one LZ4 block, otherwise each chunk is a 32-bit size and an LZ4 block.
/// `expectedSize` bounds the output; nothing when the data is malformed.
/// Backed by liblz4 (Liblz4Blocks.cpp).
std::optional<std::vector<std::uint8_t>> decompressCrateBlocks(std::span<const std::uint8_t> compressed,
                                                               std::size_t expectedSize);

/// The same, for data whose decompressed size is only known to be at most
/// `maxSize`.
std::optional<std::vector<std::uint8_t>> decompressCrateBlocksUpTo(std::span<const std::uint8_t> compressed,
                                                                   std::size_t maxSize);

/// Decodes `count` integers of 32-bit (`wide` false) or 64-bit width from
/// the delta coding: a common value, two bits of width code per integer and
/// the deltas that are not the common one. Nothing when the data is short.
std::optional<std::vector<std::int64_t>> decodeCrateIntegers(std::span<const std::uint8_t> coded, std::size_t count,
                                                             bool wide);

/// Both steps: LZ4-compressed coded integers.
std::optional<std::vector<std::int64_t>> decompressCrateIntegers(std::span<const std::uint8_t> compressed,
                                                                 std::size_t count, bool wide);

}  // namespace orvane::platform::usd
