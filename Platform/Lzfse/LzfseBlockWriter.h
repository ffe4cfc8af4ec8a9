#pragma once
// Turns a run of (literals, match length, distance) sequences into LZFSE v2
// blocks: splits values the format cannot hold in one triple, cuts blocks at
// the per-block limits, FSE-codes each block and falls back to a stored
// block when coding does not pay.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvane::platform::lzfse {

class LzfseBlockWriter {
public:
    /// `input` is the whole buffer being compressed; sequences cover it in order.
    LzfseBlockWriter(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out);

    /// `literalCount` bytes from the current position, then a copy of
    /// `matchLength` bytes from `distance` back (matchLength may be 0).
    void add(std::size_t literalCount, std::size_t matchLength, std::size_t distance);

    /// Writes out whatever is pending.
    void finish();

private:
    struct Triple {
        std::uint32_t l;
        std::uint32_t m;
        std::uint32_t d;  // 0: the previous distance again
    };

    void pushTriple(std::uint32_t l, std::uint32_t m, std::uint32_t d);
    void flushBlock();
    bool writeCompressed();
    void writeStored();

    std::span<const std::uint8_t> input_;
    std::vector<std::uint8_t>& out_;
    std::size_t position_ = 0;    // input consumed by sequences so far
    std::size_t blockStart_ = 0;  // input position where the pending block begins
    std::vector<std::uint8_t> literals_;
    std::vector<Triple> triples_;
    std::uint32_t previousDistance_ = 0;
    std::vector<std::uint8_t> scratch_;
};

}  // namespace orvane::platform::lzfse
