/*
 * Converts a compressed block's header between CompressedBlockHeader and its two byte forms, in
 * both directions. Each reader first checks that the bytes it needs are there, fills the struct
 * and passes it to one shared range check, returning nothing if a step fails. Readers and writers
 * walk the four frequency tables through the same helper, which keeps both sides in one wire
 * order. The writers append to the caller's vector and check no field, so values that do not fit
 * must be kept out before the call.
 */
#include "Platform/Lzfse/LzfseBlockHeader.h"

namespace orvane::platform::lzfse {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Frequency codes of the v2 header
// ---------------------------------------------------------------------------
// Each frequency is a prefix code read from the low bits up: small values
// (the common case) take 2 to 5 bits, 8..23 take 8 bits, 24..1047 take 14.

int decodeFrequency(std::uint32_t bits, int& nbits) {
    // The run of set low bits picks the class and the payload bits follow it. The value 5 arrives
    // as 01011: two set bits and a clear one select the 5-bit class, the next two bits hold 1, and
    // 4 + 1 gives 5. Bits above the code are ignored, so the caller may pass more than one code at
    // once.
    if ((bits & 1) == 0) {
        nbits = 2;
        return static_cast<int>((bits >> 1) & 1);
    }
    if ((bits & 2) == 0) {
        nbits = 3;
        return 2 + static_cast<int>((bits >> 2) & 1);
    }
    if ((bits & 4) == 0) {
        nbits = 5;
        return 4 + static_cast<int>((bits >> 3) & 3);
    }
    if ((bits & 8) == 0) {
        nbits = 8;
        return 8 + static_cast<int>((bits >> 4) & 15);
    }
    nbits = 14;
    return 24 + static_cast<int>((bits >> 4) & 1023);
}

// Mirror of decodeFrequency: the class tag goes in the low bits, the offset from the first value
// of the class above it. 30 becomes 15 | (6 << 4) = 111 in 14 bits. The value must lie in 0..1047,
// since a larger offset would spill into the next code.
std::uint32_t encodeFrequency(int value, int& nbits) {
    const auto v = static_cast<std::uint32_t>(value);
    if (v < 2) {
        nbits = 2;
        return v << 1;
    }
    if (v < 4) {
        nbits = 3;
        return 1 | ((v - 2) << 2);
    }
    if (v < 8) {
        nbits = 5;
        return 3 | ((v - 4) << 3);
    }
    if (v < 24) {
        nbits = 8;
        return 7 | ((v - 8) << 4);
    }
    nbits = 14;
    return 15 | ((v - 24) << 4);
}

// The order L, M, D, literals is the order on disk for both header forms, so changing it here or
// in the const overload would make existing streams unreadable.
template <class F>
void forEachFrequency(CompressedBlockHeader& h, F&& f) {
    for (auto& v : h.lFreq) f(v);
    for (auto& v : h.mFreq) f(v);
    for (auto& v : h.dFreq) f(v);
    for (auto& v : h.literalFreq) f(v);
}

template <class F>
void forEachFrequency(const CompressedBlockHeader& h, F&& f) {
    for (auto v : h.lFreq) f(v);
    for (auto v : h.mFreq) f(v);
    for (auto v : h.dFreq) f(v);
    for (auto v : h.literalFreq) f(v);
}

// ---------------------------------------------------------------------------
// [SECTION] Range checks shared by both forms
// ---------------------------------------------------------------------------
bool fieldsInRange(const CompressedBlockHeader& h) {
    if (h.nLiterals > kMaxLiteralsPerBlock || h.nMatches > kMaxMatchesPerBlock) return false;
    if (h.literalBits < -7 || h.literalBits > 0 || h.lmdBits < -7 || h.lmdBits > 0) return false;
    // A state is an index into a decoding table of that many entries, so one equal to the count is
    // already out of bounds.
    for (auto s : h.literalState)
        if (s >= kLiteralStates) return false;
    if (h.lState >= kLStates || h.mState >= kMStates || h.dState >= kDStates) return false;
    bool ok = true;
    // One loose bound serves all four tables. Whether a table sums to exactly its state count is
    // left to the decoder table builders.
    forEachFrequency(h, [&](std::uint16_t v) { ok = ok && v <= kLiteralStates; });
    return ok;
}

std::uint16_t load16(const std::uint8_t* p) {
    // memcpy because a block may start at any address, so p need not be aligned for a 16-bit load.
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void append16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void append32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void append64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] v1: plain fields
// ---------------------------------------------------------------------------
std::optional<ParsedHeader> readV1Header(std::span<const std::uint8_t> block) {
    // This one test covers all the fixed offsets read below, frequencies included: 50 + 2 * 360
    // bytes, plus 2 of padding, make 772.
    if (block.size() < kV1HeaderSize) return std::nullopt;
    const std::uint8_t* p = block.data();
    ParsedHeader parsed;
    auto& h = parsed.header;
    h.nRawBytes = load32(p + 4);
    // p + 8 holds the total payload size, which the two sizes below repeat.
    h.nLiterals = load32(p + 12);
    h.nMatches = load32(p + 16);
    // The payload sizes are returned as read. They are not compared with block.size() here, so the
    // caller has to check that the payloads fit.
    h.nLiteralPayloadBytes = load32(p + 20);
    h.nLmdPayloadBytes = load32(p + 24);
    // Stored as a signed number in 32 bits: 0xFFFFFFFD becomes -3. The range check below rejects
    // anything outside -7..0.
    h.literalBits = static_cast<std::int32_t>(load32(p + 28));
    for (int i = 0; i < 4; ++i) h.literalState[static_cast<std::size_t>(i)] = load16(p + 32 + 2 * i);
    h.lmdBits = static_cast<std::int32_t>(load32(p + 40));
    h.lState = load16(p + 44);
    h.mState = load16(p + 46);
    h.dState = load16(p + 48);
    const std::uint8_t* f = p + 50;
    forEachFrequency(h, [&](std::uint16_t& v) {
        v = load16(f);
        f += 2;
    });
    if (!fieldsInRange(h)) return std::nullopt;
    parsed.headerBytes = kV1HeaderSize;
    return parsed;
}

void appendV1Header(std::vector<std::uint8_t>& out, const CompressedBlockHeader& h) {
    append32(out, kCompressedV1Magic);
    append32(out, h.nRawBytes);
    append32(out, h.nLiteralPayloadBytes + h.nLmdPayloadBytes);
    append32(out, h.nLiterals);
    append32(out, h.nMatches);
    append32(out, h.nLiteralPayloadBytes);
    append32(out, h.nLmdPayloadBytes);
    append32(out, static_cast<std::uint32_t>(h.literalBits));
    for (auto s : h.literalState) append16(out, s);
    append32(out, static_cast<std::uint32_t>(h.lmdBits));
    append16(out, h.lState);
    append16(out, h.mState);
    append16(out, h.dState);
    forEachFrequency(h, [&](std::uint16_t v) { append16(out, v); });
    append16(out, 0);  // the v1 record is padded to a multiple of four bytes
}

// ---------------------------------------------------------------------------
// [SECTION] v2: packed words and coded frequencies
// ---------------------------------------------------------------------------
std::optional<ParsedHeader> readV2Header(std::span<const std::uint8_t> block) {
    if (block.size() < kV2FixedHeaderSize) return std::nullopt;
    const std::uint8_t* p = block.data();
    ParsedHeader parsed;
    auto& h = parsed.header;
    h.nRawBytes = load32(p + 4);
    const std::uint64_t w0 = load64(p + 8);
    const std::uint64_t w1 = load64(p + 16);
    const std::uint64_t w2 = load64(p + 24);
    // The mask is built in 64 bits so that the 32-bit wide header size field works too.
    auto field = [](std::uint64_t w, int shift, int width) {
        return static_cast<std::uint32_t>((w >> shift) & ((std::uint64_t{1} << width) - 1));
    };
    h.nLiterals = field(w0, 0, 20);
    h.nLiteralPayloadBytes = field(w0, 20, 20);
    h.nMatches = field(w0, 40, 20);
    // Three bits hold 0..7 for -7..0, so a stored 4 means -3.
    h.literalBits = static_cast<std::int32_t>(field(w0, 60, 3)) - 7;
    for (int i = 0; i < 4; ++i)
        h.literalState[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(field(w1, 10 * i, 10));
    h.nLmdPayloadBytes = field(w1, 40, 20);
    h.lmdBits = static_cast<std::int32_t>(field(w1, 60, 3)) - 7;
    const std::uint32_t headerSize = field(w2, 0, 32);
    h.lState = static_cast<std::uint16_t>(field(w2, 32, 10));
    h.mState = static_cast<std::uint16_t>(field(w2, 42, 10));
    h.dState = static_cast<std::uint16_t>(field(w2, 52, 10));
    // The lower bound keeps inEnd from falling before in, the upper one keeps the frequency reads
    // inside the block.
    if (headerSize < kV2FixedHeaderSize || headerSize > block.size()) return std::nullopt;

    // Frequencies: a little-endian bit stream confined to the header.
    const std::uint8_t* in = p + kV2FixedHeaderSize;
    const std::uint8_t* inEnd = p + headerSize;
    std::uint32_t accum = 0;
    int accumBits = 0;
    bool ok = true;
    forEachFrequency(h, [&](std::uint16_t& v) {
        // Refilling up to 24 bits leaves room for one more byte in 32. Until the input runs out
        // this gives at least 25 bits, more than the longest code of 14.
        while (accumBits <= 24 && in < inEnd) {
            accum |= static_cast<std::uint32_t>(*in++) << accumBits;
            accumBits += 8;
        }
        int nbits = 0;
        const int value = decodeFrequency(accum, nbits);
        // Past the end of the table the accumulator supplies zeros, which look like valid 2-bit
        // codes, so only this count reveals a short table. accumBits may then turn negative, but
        // the input is used up and the refill loop no longer shifts by it.
        if (nbits > accumBits) ok = false;
        accum >>= nbits;
        accumBits -= nbits;
        v = static_cast<std::uint16_t>(value);
    });
    if (!ok || !fieldsInRange(h)) return std::nullopt;
    // Taken from the header itself, so spare bytes after the last frequency are skipped and the
    // payload is still found.
    parsed.headerBytes = headerSize;
    return parsed;
}

void appendV2Header(std::vector<std::uint8_t>& out, const CompressedBlockHeader& h) {
    // The table is coded before anything is appended because its length is part of the third word.
    // With all 360 frequencies zero it takes 720 bits, or 90 bytes.
    std::vector<std::uint8_t> table;
    std::uint64_t accum = 0;
    int accumBits = 0;
    forEachFrequency(h, [&](std::uint16_t v) {
        int nbits = 0;
        accum |= static_cast<std::uint64_t>(encodeFrequency(v, nbits)) << accumBits;
        accumBits += nbits;
        // Draining whole bytes leaves at most 7 bits, so the next code of up to 14 fits easily.
        while (accumBits >= 8) {
            table.push_back(static_cast<std::uint8_t>(accum));
            accum >>= 8;
            accumBits -= 8;
        }
    });
    // The last partial byte is filled up with zero bits at the top.
    if (accumBits > 0) table.push_back(static_cast<std::uint8_t>(accum));

    const auto u = [](auto v) { return static_cast<std::uint64_t>(v); };
    // Fields are joined without masks, so one that is too wide would corrupt its neighbour. Adding
    // 7 makes the bit counts non-negative before the shift.
    const std::uint64_t w0 =
        u(h.nLiterals) | u(h.nLiteralPayloadBytes) << 20 | u(h.nMatches) << 40 | u(h.literalBits + 7) << 60;
    const std::uint64_t w1 = u(h.literalState[0]) | u(h.literalState[1]) << 10 | u(h.literalState[2]) << 20 |
                             u(h.literalState[3]) << 30 | u(h.nLmdPayloadBytes) << 40 | u(h.lmdBits + 7) << 60;
    const std::uint64_t w2 =
        u(kV2FixedHeaderSize + table.size()) | u(h.lState) << 32 | u(h.mState) << 42 | u(h.dState) << 52;
    append32(out, kCompressedV2Magic);
    append32(out, h.nRawBytes);
    append64(out, w0);
    append64(out, w1);
    append64(out, w2);
    out.insert(out.end(), table.begin(), table.end());
}

}  // namespace orvane::platform::lzfse
