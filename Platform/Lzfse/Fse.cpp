/*
 * Builds the state tables for finite-state entropy coding and the frequencies they rest on.
 * Normalisation scales raw counts until they sum to the number of states; each symbol then owns a
 * run of consecutive states as long as its frequency, in symbol order. Decoder and encoder tables
 * use this same layout, so both sides must be built from identical frequencies. The arithmetic
 * relies on a power-of-two state count.
 */
#include "Platform/Lzfse/Fse.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <vector>

namespace orvane::platform::lzfse::fse {

namespace {

// Number of bits a run of f states of an N-state table reads at most.
int maxBitsFor(int nstates, int f) {
    // The difference of the two floor logarithms: for 8 states and f = 3 it is 30 - 28 = 2. f must
    // not be 0, so callers skip unused symbols.
    return std::countl_zero(static_cast<std::uint32_t>(f)) - std::countl_zero(static_cast<std::uint32_t>(nstates));
}

bool sumsTo(int nstates, std::span<const std::uint16_t> freq) {
    // The int start value keeps the sum from wrapping at 16 bits.
    return std::accumulate(freq.begin(), freq.end(), 0) == nstates;
}

// Calls emit(symbol, nbits, delta) for each state in order.
template <class Emit>
void forEachState(int nstates, std::span<const std::uint16_t> freq, Emit&& emit) {
    for (std::size_t symbol = 0; symbol < freq.size(); ++symbol) {
        const int f = freq[symbol];
        if (f == 0) continue;
        const int k = maxBitsFor(nstates, f);
        // States j < j0 of the run read k bits, the others k - 1.
        const int j0 = ((2 * nstates) >> k) - f;
        // The runs' targets tile all states exactly once. With 8 states and f = 3, k is 2 and j0
        // is 1: state 0 reads 2 bits from delta 4 (4 to 7), states 1 and 2 read 1 bit from deltas
        // 0 and 2 (0 to 3). When one symbol owns every state, k is 0 and j0 equals f, so k - 1 is
        // never used.
        for (int j = 0; j < f; ++j) {
            if (j < j0) {
                emit(symbol, k, ((f + j) << k) - nstates);
            } else {
                emit(symbol, k - 1, (j - j0) << (k - 1));
            }
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Decoder tables
// ---------------------------------------------------------------------------
bool buildLiteralDecoder(int nstates, std::span<const std::uint16_t> freq, LiteralEntry* table) {
    // Exactly one entry is written per state, so this check also keeps the writes within a table
    // of nstates entries. On failure the table is left untouched.
    if (!sumsTo(nstates, freq)) return false;
    forEachState(nstates, freq, [&](std::size_t symbol, int nbits, int delta) {
        *table++ = LiteralEntry{static_cast<std::int16_t>(delta), static_cast<std::uint8_t>(symbol),
                                static_cast<std::uint8_t>(nbits)};
    });
    return true;
}

bool buildValueDecoder(int nstates, std::span<const std::uint16_t> freq, std::span<const std::uint8_t> extraBits,
                       std::span<const std::uint32_t> base, ValueEntry* table) {
    if (!sumsTo(nstates, freq)) return false;
    // The first field is the state bits plus the symbol's extra bits, so one read can fetch both;
    // the extra count is kept to split them. extraBits and base need an entry for each symbol in
    // use.
    forEachState(nstates, freq, [&](std::size_t symbol, int nbits, int delta) {
        *table++ = ValueEntry{static_cast<std::uint8_t>(nbits + extraBits[symbol]), extraBits[symbol],
                              static_cast<std::int16_t>(delta), base[symbol]};
    });
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Encoder tables
// ---------------------------------------------------------------------------
void buildEncoder(int nstates, std::span<const std::uint16_t> freq, EncoderEntry* table) {
    int start = 0;
    for (std::size_t symbol = 0; symbol < freq.size(); ++symbol) {
        const int f = freq[symbol];
        EncoderEntry e{};
        if (f > 0) {
            const int k = maxBitsFor(nstates, f);
            e.nbits = static_cast<std::int16_t>(k);
            // The lowest state that gives up k bits; those below give up k - 1. For 8 states and f
            // = 3 it is 12 - 8 = 4, mirroring the decoder's split.
            e.threshold = static_cast<std::int16_t>((f << k) - nstates);
            // Shifting state + nstates right by the bit count gives a value from f to 2f - 1;
            // adding start - f moves it into this symbol's run.
            e.base = static_cast<std::int16_t>(start - f);
            e.nstates = static_cast<std::int16_t>(nstates);
        }
        table[symbol] = e;
        start += f;
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Normalisation
// ---------------------------------------------------------------------------
void normalize(int nstates, std::span<const std::uint32_t> counts, std::span<std::uint16_t> freq) {
    std::uint64_t total = 0;
    for (auto c : counts) total += c;
    std::fill(freq.begin(), freq.end(), 0);
    if (total == 0) {
        // With nothing counted, symbol 0 takes every state so that the sum still holds for the
        // decoder check.
        freq[0] = static_cast<std::uint16_t>(nstates);
        return;
    }
    int sum = 0;
    std::size_t largest = 0;
    for (std::size_t s = 0; s < counts.size(); ++s) {
        if (counts[s] == 0) continue;
        const auto scaled =
            (static_cast<std::uint64_t>(counts[s]) * static_cast<std::uint64_t>(nstates) + total / 2) / total;
        // A symbol that occurs needs at least one state, or it could not be encoded.
        freq[s] = static_cast<std::uint16_t>(std::max<std::uint64_t>(1, scaled));
        sum += freq[s];
        if (counts[s] > counts[largest]) largest = s;
    }
    int diff = nstates - sum;
    // Rounding down left states over: counts 1, 1, 1 over 4 states scale to 1 each, and the first
    // symbol takes the spare one.
    if (diff >= 0) {
        freq[largest] = static_cast<std::uint16_t>(freq[largest] + diff);
        return;
    }
    // Rounding small symbols up to 1 overshot: take the excess from the
    // biggest frequencies, where one state less costs the least.
    std::vector<std::size_t> order(counts.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return freq[a] > freq[b]; });
    // Needs at least as many states as symbols in use; otherwise all frequencies reach 1 with the
    // sum still too high and the loop cannot end.
    while (diff < 0) {
        for (std::size_t s : order) {
            if (diff == 0) break;
            // The order is descending, so from here on no symbol has a state to spare.
            if (freq[s] <= 1) break;
            // Take from each in proportion to its size, at least one.
            const int take = std::min(-diff, std::max(1, freq[s] / 16));
            freq[s] = static_cast<std::uint16_t>(freq[s] - take);
            diff += take;
        }
    }
}

}  // namespace orvane::platform::lzfse::fse
