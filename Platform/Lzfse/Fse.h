#pragma once
// Finite-state entropy tables of the LZFSE format. A symbol of frequency f
// owns f consecutive states; from state j of that run the decoder reads k or
// k-1 bits (k chosen so that f << k lands in [N, 2N)) to reach the next state.

#include <cstdint>
#include <span>

namespace orvane::platform::lzfse::fse {

// ---------------------------------------------------------------------------
// [SECTION] Decoding
// ---------------------------------------------------------------------------
struct LiteralEntry {
    std::int16_t delta;   // next state = delta + bits read
    std::uint8_t symbol;
    std::uint8_t nbits;
};

struct ValueEntry {
    std::uint8_t totalBits;  // state bits + extra value bits, read at once
    std::uint8_t valueBits;  // the low part of what is read
    std::int16_t delta;
    std::uint32_t base;
};

/// Fills `table` (nstates entries). False when the frequencies do not sum to
/// exactly nstates, which leaves states without a meaning.
bool buildLiteralDecoder(int nstates, std::span<const std::uint16_t> freq, LiteralEntry* table);
bool buildValueDecoder(int nstates, std::span<const std::uint16_t> freq, std::span<const std::uint8_t> extraBits,
                       std::span<const std::uint32_t> base, ValueEntry* table);

// ---------------------------------------------------------------------------
// [SECTION] Encoding
// ---------------------------------------------------------------------------
struct EncoderEntry {
    std::int16_t threshold;  // states below this emit nbits-1 bits, the rest nbits
    std::int16_t nbits;
    std::int16_t base;       // first state of the symbol's run minus its frequency
    std::int16_t nstates;
};

/// One entry per symbol (frequency 0 symbols are never encoded).
void buildEncoder(int nstates, std::span<const std::uint16_t> freq, EncoderEntry* table);

/// Scales `counts` to frequencies summing to nstates, every used symbol
/// keeping at least 1. All-zero counts give all-zero frequencies except
/// symbol 0, which takes every state.
void normalize(int nstates, std::span<const std::uint32_t> counts, std::span<std::uint16_t> freq);

/// Encodes one symbol: from state `state`, returns the bits to emit (count
/// in `nbits`) and moves `state` to the state before it. Branch-free: the
/// sign of (state - threshold) takes one bit off below the threshold.
inline std::uint32_t encodeSymbol(const EncoderEntry& e, int& state, int& nbits) {
    nbits = e.nbits + ((state - e.threshold) >> 31);
    const std::uint32_t bits = static_cast<std::uint32_t>(state) & ((1u << nbits) - 1);
    state = e.base + ((state + e.nstates) >> nbits);
    return bits;
}

}  // namespace orvane::platform::lzfse::fse
