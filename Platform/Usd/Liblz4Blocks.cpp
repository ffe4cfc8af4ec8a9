/*
 * Unpacks LZ4 data framed by a leading chunk count, into one contiguous buffer. One entry point
 * demands an exact output size and delegates to the other, which accepts anything up to a limit.
 * Sizes are checked against the input before memory is reserved, so a tiny input cannot claim a
 * huge output.
 */
#include <lz4.h>

#include <algorithm>
#include <climits>

#include "Platform/Usd/CrateCompression.h"

namespace orvane::platform::usd {

namespace {

// LZ4 never expands more than 255 to 1, so a claimed size beyond that is a lie.
constexpr std::size_t kMaxRatio = 255;

// Appends one block to out. The buffer is first grown by the full capacity, then trimmed to what
// LZ4 wrote. On failure it keeps the untrimmed tail, so callers must discard it.
bool decompressBlock(std::span<const std::uint8_t> block, std::vector<std::uint8_t>& out, std::size_t capacity) {
    if (block.size() > INT_MAX || capacity > INT_MAX) return false;
    const std::size_t start = out.size();
    out.resize(start + capacity);
    const int written = LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()),
                                            reinterpret_cast<char*>(out.data() + start), static_cast<int>(block.size()),
                                            static_cast<int>(capacity));
    if (written < 0) return false;
    out.resize(start + static_cast<std::size_t>(written));
    return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decompressCrateBlocks(std::span<const std::uint8_t> compressed,
                                                               std::size_t expectedSize) {
    if (expectedSize > compressed.size() * kMaxRatio + 64) return std::nullopt;
    auto out = decompressCrateBlocksUpTo(compressed, expectedSize);
    if (!out || out->size() != expectedSize) return std::nullopt;
    return out;
}

std::optional<std::vector<std::uint8_t>> decompressCrateBlocksUpTo(std::span<const std::uint8_t> compressed,
                                                                   std::size_t maxSize) {
    if (compressed.empty() || maxSize > kMaxDecompressedBytes) return std::nullopt;
    // Caps the reservation by what the input could yield: 10 compressed bytes with a limit of
    // 1,000,000 reserve 10 * 255 + 64 = 2614.
    const std::size_t expectedSize = std::min(maxSize, compressed.size() * kMaxRatio + 64);
    std::vector<std::uint8_t> out;
    out.reserve(expectedSize);
    const std::size_t chunks = compressed[0];
    // A count of zero means the rest of the input is a single block with no size prefix.
    if (chunks == 0) {
        if (!decompressBlock(compressed.subspan(1), out, expectedSize)) return std::nullopt;
    } else {
        std::size_t at = 1;
        for (std::size_t i = 0; i < chunks; ++i) {
            // The offset never passes the end of the input, so this subtraction cannot wrap.
            if (compressed.size() - at < 4) return std::nullopt;
            // The size is little-endian: bytes 05 01 00 00 give 261.
            const std::uint32_t size = static_cast<std::uint32_t>(compressed[at]) |
                                       static_cast<std::uint32_t>(compressed[at + 1]) << 8 |
                                       static_cast<std::uint32_t>(compressed[at + 2]) << 16 |
                                       static_cast<std::uint32_t>(compressed[at + 3]) << 24;
            at += 4;
            if (size > compressed.size() - at) return std::nullopt;
            // Each chunk may use only the room left by earlier ones, which keeps the total within
            // the limit.
            if (!decompressBlock(compressed.subspan(at, size), out, expectedSize - out.size())) return std::nullopt;
            at += size;
        }
    }
    return out;
}

}  // namespace orvane::platform::usd
