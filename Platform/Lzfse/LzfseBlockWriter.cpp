/*
 * Collects sequences as literals plus bounded triples and writes them out one block at a time.
 * Calls to add() must follow input order, and finish() turns any uncovered tail into literals and
 * flushes the rest. A flush tries the entropy-coded form first and copies the same input range as
 * a stored block if that is not smaller. position_ runs ahead while triples gather, and
 * blockStart_ catches up only after a block is written. No end-of-stream block is written here.
 */
#include "Platform/Lzfse/LzfseBlockWriter.h"

#include <algorithm>
#include <array>
#include <bit>

#include "Platform/Lzfse/BitStreams.h"
#include "Platform/Lzfse/Fse.h"
#include "Platform/Lzfse/LzfseBlockHeader.h"
#include "Platform/Lzfse/LzfseFormat.h"

namespace orvane::platform::lzfse {

namespace {

// Block limits: the v2 header counts fit easily, and decoders that size
// their buffers for these figures accept our blocks.
constexpr std::size_t kMaxBlockTriples = 10000;
constexpr std::size_t kMaxBlockLiterals = 40000 - 4;  // room to pad to a multiple of four

// ---------------------------------------------------------------------------
// [SECTION] Value -> symbol
// ---------------------------------------------------------------------------
template <std::size_t N, std::size_t MaxValue>
constexpr std::array<std::uint8_t, MaxValue + 1> makeSymbolTable(const ValueClasses<N>& classes) {
    std::array<std::uint8_t, MaxValue + 1> table{};
    // Relies on ascending bases: s only moves forward as v grows and stops at the last class whose
    // base is not above v. The s + 1 < N test keeps the largest values in the final class.
    std::size_t s = 0;
    for (std::size_t v = 0; v <= MaxValue; ++v) {
        while (s + 1 < N && classes.base[s + 1] <= v) ++s;
        table[v] = static_cast<std::uint8_t>(s);
    }
    return table;
}

constexpr auto kLSymbolOf = makeSymbolTable<kLSymbols, kMaxLValue>(kLClasses);
constexpr auto kMSymbolOf = makeSymbolTable<kMSymbols, kMaxMValue>(kMClasses);

// Distances come in groups of four symbols per extra-bit count g, starting
// at 4 * (2^g - 1): adding 4 puts the group in the top bits.
inline std::uint32_t dSymbolOf(std::uint32_t d) {
    // For d = 100, t is 104 and g is 4, so the symbol is 16 + 6 - 4 = 18. Its base is 92 and the
    // remaining 8 goes into the 4 extra bits. d = 0, the repeat marker, gives symbol 0.
    const std::uint32_t t = d + 4;
    const int g = 31 - std::countl_zero(t) - 2;
    return 4 * static_cast<std::uint32_t>(g) + (t >> g) - 4;
}

// One FSE state with its table, used for L, M and D alike; the table is sized by the distance
// alphabet. Encoding may start from state 0, and the state left at the end goes into the header as
// the decoder's starting point.
struct ValueCoder {
    std::array<fse::EncoderEntry, kDSymbols> table{};
    int state = 0;

    // Value bits go first so that the decoder, which reads state and value
    // bits in one go, finds the state bits on top.
    template <std::size_t N>
    void encode(ForwardBitWriter& out, const ValueClasses<N>& classes, std::uint32_t symbol, std::uint32_t value) {
        out.push(classes.extraBits[symbol], value - classes.base[symbol]);
        int nbits = 0;
        const std::uint32_t bits = fse::encodeSymbol(table[symbol], state, nbits);
        out.push(nbits, bits);
    }
};

}  // namespace

LzfseBlockWriter::LzfseBlockWriter(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out)
    : input_(input), out_(out) {
    // The extra four leave room for the padding that writeCompressed() adds for a while.
    literals_.reserve(kMaxBlockLiterals + 4);
    triples_.reserve(kMaxBlockTriples);
}

// ---------------------------------------------------------------------------
// [SECTION] Sequences -> triples
// ---------------------------------------------------------------------------
void LzfseBlockWriter::add(std::size_t literalCount, std::size_t matchLength, std::size_t distance) {
    // Taken before position_ moves past the whole sequence. From here on lit alone tracks which
    // literals are still to be copied.
    const std::uint8_t* lit = input_.data() + position_;
    position_ += literalCount + matchLength;
    std::size_t L = literalCount;
    std::size_t M = matchLength;
    while (L > 0 || M > 0) {
        // Checked for each triple, so one long sequence may span several blocks. Flushing when
        // full also leaves room for at least one literal, without which the loop could stop
        // advancing.
        if (triples_.size() >= kMaxBlockTriples || literals_.size() >= kMaxBlockLiterals) flushBlock();
        const std::size_t room = kMaxBlockLiterals - literals_.size();
        const std::size_t l = std::min({L, static_cast<std::size_t>(kMaxLValue), room});
        literals_.insert(literals_.end(), lit, lit + l);
        lit += l;
        L -= l;
        // A match can only join the triple that takes the last of its literals. Until then the
        // literals go out in triples of match length 0.
        if (L > 0 || M == 0) {
            // Literals only: the distance is not used, but must name a byte
            // that exists; repeating the previous one costs nothing.
            pushTriple(static_cast<std::uint32_t>(l), 0, previousDistance_ != 0 ? 0 : 1);
            continue;
        }
        // A match longer than kMaxMValue continues in triples without literals at the same
        // distance. A length of 2 * kMaxMValue + 10 gives three triples, the later two with d = 0
        // unless a flush between them forces the distance to be written again.
        const std::size_t m = std::min<std::size_t>(M, kMaxMValue);
        const auto d = static_cast<std::uint32_t>(distance);
        pushTriple(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(m), d == previousDistance_ ? 0 : d);
        M -= m;
    }
}

void LzfseBlockWriter::pushTriple(std::uint32_t l, std::uint32_t m, std::uint32_t d) {
    triples_.push_back({l, m, d});
    // Follows what the decoder will remember: a 0 repeats the distance and so leaves it unchanged.
    if (d != 0) previousDistance_ = d;
}

void LzfseBlockWriter::finish() {
    // Input after the last match has no sequence of its own. Calling finish() again adds nothing,
    // as position_ has then reached the end and no triples are pending.
    if (position_ < input_.size()) add(input_.size() - position_, 0, 0);
    flushBlock();
}

// ---------------------------------------------------------------------------
// [SECTION] Blocks
// ---------------------------------------------------------------------------
void LzfseBlockWriter::flushBlock() {
    if (triples_.empty()) return;
    // Both writers read the pending triples, and writeStored() also needs the old blockStart_, so
    // the state is advanced and cleared only afterwards.
    if (!writeCompressed()) writeStored();
    std::size_t raw = 0;
    for (const auto& t : triples_) raw += t.l + t.m;
    blockStart_ += raw;
    literals_.clear();
    triples_.clear();
    // Each block starts without a previous distance.
    previousDistance_ = 0;
}

void LzfseBlockWriter::writeStored() {
    std::size_t raw = 0;
    for (const auto& t : triples_) raw += t.l + t.m;
    const std::size_t at = out_.size();
    out_.resize(at + 8);
    store32(out_.data() + at, kStoredMagic);
    store32(out_.data() + at + 4, static_cast<std::uint32_t>(raw));
    // Copied from the input rather than from literals_, which lacks the bytes covered by matches.
    out_.insert(out_.end(), input_.begin() + static_cast<std::ptrdiff_t>(blockStart_),
                input_.begin() + static_cast<std::ptrdiff_t>(blockStart_ + raw));
}

bool LzfseBlockWriter::writeCompressed() {
    CompressedBlockHeader h;
    std::size_t raw = 0;
    for (const auto& t : triples_) raw += t.l + t.m;
    h.nRawBytes = static_cast<std::uint32_t>(raw);

    // Pad the literals to whole groups of four; the padding is never copied out.
    const std::size_t nLiterals = literals_.size();
    // Repeating the last literal keeps the padding from adding a new symbol to the histogram. With
    // no literals there is nothing to pad, and normalize() gives symbol 0 all the states.
    const std::uint8_t padByte = nLiterals > 0 ? literals_.back() : 0;
    while (literals_.size() % 4 != 0) literals_.push_back(padByte);
    const std::size_t nPadded = literals_.size();

    // Histograms and tables.
    std::array<std::uint32_t, kLiteralSymbols> literalCounts{};
    std::array<std::uint32_t, kLSymbols> lCounts{};
    std::array<std::uint32_t, kMSymbols> mCounts{};
    std::array<std::uint32_t, kDSymbols> dCounts{};
    // The padding is counted too because it is encoded like the rest, and a symbol of frequency 0
    // cannot be encoded.
    for (std::uint8_t b : literals_) ++literalCounts[b];
    for (const auto& t : triples_) {
        ++lCounts[kLSymbolOf[t.l]];
        ++mCounts[kMSymbolOf[t.m]];
        ++dCounts[dSymbolOf(t.d)];
    }
    fse::normalize(kLiteralStates, literalCounts, h.literalFreq);
    fse::normalize(kLStates, lCounts, h.lFreq);
    fse::normalize(kMStates, mCounts, h.mFreq);
    fse::normalize(kDStates, dCounts, h.dFreq);

    std::array<fse::EncoderEntry, kLiteralSymbols> literalTable{};
    fse::buildEncoder(kLiteralStates, h.literalFreq, literalTable.data());
    ValueCoder l, m, d;
    fse::buildEncoder(kLStates, h.lFreq, l.table.data());
    fse::buildEncoder(kMStates, h.mFreq, m.table.data());
    fse::buildEncoder(kDStates, h.dFreq, d.table.data());

    // Both streams are written back to front: the decoder reads them forward.
    const std::size_t literalCapacity = nPadded * 10 / 8 + 16;
    const std::size_t lmdCapacity = 8 + triples_.size() * 7 + 16;
    scratch_.resize(literalCapacity + lmdCapacity);
    ForwardBitWriter literalOut(scratch_.data());
    int states[4] = {0, 0, 0, 0};
    // Literal i uses state i % 4. Eight literals are coded in the order 7, 6, ... 0, so the
    // decoder gets literal 0 first, from state 0.
    for (std::size_t g = nPadded; g > 0; g -= 4) {
        for (int s = 3; s >= 0; --s) {
            int nbits = 0;
            const std::uint32_t bits =
                fse::encodeSymbol(literalTable[literals_[g - 4 + static_cast<std::size_t>(s)]], states[s], nbits);
            literalOut.push(nbits, bits);
        }
        literalOut.flush();
    }
    h.literalBits = literalOut.finish();
    for (int s = 0; s < 4; ++s) h.literalState[static_cast<std::size_t>(s)] = static_cast<std::uint16_t>(states[s]);
    h.nLiterals = static_cast<std::uint32_t>(nPadded);
    h.nLiteralPayloadBytes = static_cast<std::uint32_t>(literalOut.size());

    // The LMD stream starts with eight zero bytes so a decoder's backward
    // window never has to reach before it.
    std::uint8_t* lmdStart = scratch_.data() + literalCapacity;
    store64(lmdStart, 0);
    ForwardBitWriter lmdOut(lmdStart + 8);
    // The last triple goes in first, and within a triple D, then M, then L. The decoder undoes
    // this from the other end and gets L, M, D of the first triple first.
    for (std::size_t k = triples_.size(); k > 0; --k) {
        const Triple& t = triples_[k - 1];
        d.encode(lmdOut, kDClasses, dSymbolOf(t.d), t.d);
        m.encode(lmdOut, kMClasses, kMSymbolOf[t.m], t.m);
        l.encode(lmdOut, kLClasses, kLSymbolOf[t.l], t.l);
        lmdOut.flush();
    }
    h.lmdBits = lmdOut.finish();
    h.lState = static_cast<std::uint16_t>(l.state);
    h.mState = static_cast<std::uint16_t>(m.state);
    h.dState = static_cast<std::uint16_t>(d.state);
    h.nMatches = static_cast<std::uint32_t>(triples_.size());
    h.nLmdPayloadBytes = static_cast<std::uint32_t>(8 + lmdOut.size());

    literals_.resize(nLiterals);

    const std::size_t at = out_.size();
    appendV2Header(out_, h);
    const std::size_t total = out_.size() - at + h.nLiteralPayloadBytes + h.nLmdPayloadBytes;
    // A stored block costs 8 bytes of header plus the raw bytes, and a tie goes to it. For 100 raw
    // bytes the coded block must take 107 or less. Otherwise the header just appended is removed,
    // so writeStored() starts at the same place.
    if (total >= 8 + raw) {
        out_.resize(at);
        return false;
    }
    // The literal payload must directly follow the header and the LMD payload the literals. The
    // gap between them in scratch_ is left out.
    out_.insert(out_.end(), scratch_.data(), scratch_.data() + h.nLiteralPayloadBytes);
    out_.insert(out_.end(), lmdStart, lmdStart + h.nLmdPayloadBytes);
    return true;
}

}  // namespace orvane::platform::lzfse
