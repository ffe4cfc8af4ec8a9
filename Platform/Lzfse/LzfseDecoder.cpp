// Decoding of LZFSE streams: the block loop, stored and LZVN blocks, and the
// FSE-coded (v1 / v2) blocks.
//
// [SECTION] Output buffer
// [SECTION] Compressed blocks
// [SECTION] Stream

#include <algorithm>
#include <cstring>
#include <memory>

#include "Platform/Lzfse/BitStreams.h"
#include "Platform/Lzfse/Fse.h"
#include "Platform/Lzfse/Lzfse.h"
#include "Platform/Lzfse/LzfseBlockHeader.h"
#include "Platform/Lzfse/Lzvn.h"

namespace orvane::platform::lzfse {

namespace {

// Copies run in 16-byte steps and may write up to this far past a block's
// last byte, so the output always keeps this much room beyond it.
constexpr std::size_t kSlack = 64;

// ---------------------------------------------------------------------------
// [SECTION] Output buffer
// ---------------------------------------------------------------------------
class Output {
public:
    Output(std::vector<std::uint8_t>& bytes, std::size_t limit) : bytes_(bytes), limit_(limit) { bytes_.clear(); }

    /// Makes room for a block of n bytes; false when the caller's limit forbids it.
    bool reserveBlock(std::size_t n) {
        if (n > limit_ - size_) return false;
        const std::size_t need = size_ + n + kSlack;
        if (bytes_.size() < need) {
            // Grow geometrically, but never past what the limit allows.
            const std::size_t ceiling = limit_ + kSlack;
            bytes_.resize(std::max(need, std::min(ceiling, bytes_.size() * 2)));
        }
        return true;
    }

    std::uint8_t* begin() { return bytes_.data(); }
    std::uint8_t* end() { return bytes_.data() + size_; }
    void advance(std::size_t n) { size_ += n; }
    void finish() { bytes_.resize(size_); }

private:
    std::vector<std::uint8_t>& bytes_;
    std::size_t limit_;
    std::size_t size_ = 0;
};

inline void copy16(std::uint8_t* dst, const std::uint8_t* src) { std::memcpy(dst, src, 16); }
inline void copy8(std::uint8_t* dst, const std::uint8_t* src) { std::memcpy(dst, src, 8); }

// Copies `count` (> 0) bytes from `distance` back; may write up to 15 bytes
// more. Chunks never overlap what they read unless the distance is short.
inline void copyMatch(std::uint8_t* dst, std::size_t distance, std::size_t count) {
    const std::uint8_t* src = dst - distance;
    std::size_t i = 0;
    if (distance >= 16) {
        do {
            copy16(dst + i, src + i);
            i += 16;
        } while (i < count);
    } else if (distance >= 8) {
        do {
            copy8(dst + i, src + i);
            i += 8;
        } while (i < count);
    } else {
        do {
            dst[i] = src[i];
        } while (++i < count);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Compressed blocks
// ---------------------------------------------------------------------------
struct Tables {
    fse::LiteralEntry literal[kLiteralStates];
    fse::ValueEntry l[kLStates];
    fse::ValueEntry m[kMStates];
    fse::ValueEntry d[kDStates];
};

inline std::uint32_t decodeValue(int& state, const fse::ValueEntry* table, BackwardBitReader& in) {
    const fse::ValueEntry e = table[state];
    const std::uint32_t bits = in.pull(e.totalBits);
    state = e.delta + static_cast<int>(bits >> e.valueBits);
    return e.base + (bits & ((1u << e.valueBits) - 1));
}

DecodeStatus decodeCompressed(const ParsedHeader& parsed, const std::uint8_t* block, std::size_t available,
                              Output& out, std::vector<std::uint8_t>& literals, Tables& tables) {
    const CompressedBlockHeader& h = parsed.header;
    const std::uint64_t blockSize = static_cast<std::uint64_t>(parsed.headerBytes) + h.nLiteralPayloadBytes +
                                    h.nLmdPayloadBytes;
    if (blockSize > available) return DecodeStatus::truncated;
    if (!out.reserveBlock(h.nRawBytes)) return DecodeStatus::outputTooLarge;

    // Tables that will be used must cover every state exactly once.
    const std::uint32_t literalCount = (h.nLiterals + 3) & ~3u;
    if (literalCount > 0 && !fse::buildLiteralDecoder(kLiteralStates, h.literalFreq, tables.literal))
        return DecodeStatus::corruptBlock;
    if (h.nMatches > 0 &&
        (!fse::buildValueDecoder(kLStates, h.lFreq, kLClasses.extraBits, kLClasses.base, tables.l) ||
         !fse::buildValueDecoder(kMStates, h.mFreq, kMClasses.extraBits, kMClasses.base, tables.m) ||
         !fse::buildValueDecoder(kDStates, h.dFreq, kDClasses.extraBits, kDClasses.base, tables.d)))
        return DecodeStatus::corruptBlock;

    // Literals: four interleaved states, one group of four per refill.
    const std::uint8_t* literalPayload = block + parsed.headerBytes;
    literals.resize(literalCount + kSlack);
    {
        BackwardBitReader in;
        if (!in.init(literalPayload, h.nLiteralPayloadBytes, h.literalBits)) return DecodeStatus::corruptBlock;
        int s0 = h.literalState[0], s1 = h.literalState[1], s2 = h.literalState[2], s3 = h.literalState[3];
        std::uint8_t* lit = literals.data();
        const fse::LiteralEntry* t = tables.literal;
        for (std::uint32_t i = 0; i < literalCount; i += 4) {
            in.refill();
            fse::LiteralEntry e0 = t[s0];
            s0 = e0.delta + static_cast<int>(in.pull(e0.nbits));
            fse::LiteralEntry e1 = t[s1];
            s1 = e1.delta + static_cast<int>(in.pull(e1.nbits));
            fse::LiteralEntry e2 = t[s2];
            s2 = e2.delta + static_cast<int>(in.pull(e2.nbits));
            fse::LiteralEntry e3 = t[s3];
            s3 = e3.delta + static_cast<int>(in.pull(e3.nbits));
            lit[i] = e0.symbol;
            lit[i + 1] = e1.symbol;
            lit[i + 2] = e2.symbol;
            lit[i + 3] = e3.symbol;
        }
        if (!in.consumedWithinStream()) return DecodeStatus::corruptBlock;
    }

    // L, M, D triples: L literals, then M bytes from D back (D = 0 repeats
    // the previous distance).
    BackwardBitReader in;
    if (!in.init(literalPayload + h.nLiteralPayloadBytes, h.nLmdPayloadBytes, h.lmdBits))
        return DecodeStatus::corruptBlock;
    const std::uint8_t* outBegin = out.begin();
    std::uint8_t* dst = out.end();
    std::uint8_t* const dstEnd = dst + h.nRawBytes;
    const std::uint8_t* lit = literals.data();
    const std::uint8_t* const litEnd = lit + h.nLiterals;
    int ls = h.lState, ms = h.mState, ds = h.dState;
    std::size_t previousDistance = 0;
    for (std::uint32_t i = 0; i < h.nMatches; ++i) {
        in.refill();
        const std::size_t L = decodeValue(ls, tables.l, in);
        const std::size_t M = decodeValue(ms, tables.m, in);
        std::size_t D = decodeValue(ds, tables.d, in);
        if (D == 0) D = previousDistance;
        previousDistance = D;
        if (L > static_cast<std::size_t>(litEnd - lit) || L + M > static_cast<std::size_t>(dstEnd - dst))
            return DecodeStatus::corruptBlock;
        // Literal runs are short: one unconditional chunk covers most of them.
        copy16(dst, lit);
        for (std::size_t k = 16; k < L; k += 16) copy16(dst + k, lit + k);
        dst += L;
        lit += L;
        if (M > 0) {
            if (D == 0 || D > static_cast<std::size_t>(dst - outBegin)) return DecodeStatus::corruptBlock;
            copyMatch(dst, D, M);
            dst += M;
        }
    }
    if (dst != dstEnd || !in.consumedWithinStream()) return DecodeStatus::corruptBlock;
    out.advance(h.nRawBytes);
    return DecodeStatus::ok;
}

}  // namespace

const char* describe(DecodeStatus status) {
    switch (status) {
        case DecodeStatus::ok: return "ok";
        case DecodeStatus::truncated: return "stream is truncated";
        case DecodeStatus::unknownBlock: return "unknown block kind";
        case DecodeStatus::corruptBlock: return "corrupt block";
        case DecodeStatus::outputTooLarge: return "decoded size exceeds the limit";
    }
    return "unknown status";
}

// ---------------------------------------------------------------------------
// [SECTION] Stream
// ---------------------------------------------------------------------------
DecodeStatus decode(std::span<const std::uint8_t> stream, std::size_t maxOutputBytes, std::vector<std::uint8_t>& bytes) {
    Output out(bytes, maxOutputBytes);
    std::vector<std::uint8_t> literals;
    std::unique_ptr<Tables> tables;
    const std::uint8_t* p = stream.data();
    std::size_t left = stream.size();

    auto fail = [&](DecodeStatus status) {
        bytes.clear();
        return status;
    };

    for (;;) {
        if (left < 4) return fail(DecodeStatus::truncated);
        const std::uint32_t magic = load32(p);
        if (magic == kEndOfStreamMagic) break;

        std::size_t blockSize = 0;
        if (magic == kStoredMagic) {
            if (left < 8) return fail(DecodeStatus::truncated);
            const std::uint32_t n = load32(p + 4);
            if (left - 8 < n) return fail(DecodeStatus::truncated);
            if (!out.reserveBlock(n)) return fail(DecodeStatus::outputTooLarge);
            std::memcpy(out.end(), p + 8, n);
            out.advance(n);
            blockSize = 8 + static_cast<std::size_t>(n);
        } else if (magic == kLzvnMagic) {
            if (left < 12) return fail(DecodeStatus::truncated);
            const std::uint32_t nRaw = load32(p + 4);
            const std::uint32_t nPayload = load32(p + 8);
            if (left - 12 < nPayload) return fail(DecodeStatus::truncated);
            if (!out.reserveBlock(nRaw)) return fail(DecodeStatus::outputTooLarge);
            if (!lzvn::decode(p + 12, nPayload, out.begin(), out.end(), out.end() + nRaw))
                return fail(DecodeStatus::corruptBlock);
            out.advance(nRaw);
            blockSize = 12 + static_cast<std::size_t>(nPayload);
        } else if (magic == kCompressedV1Magic || magic == kCompressedV2Magic) {
            const std::span<const std::uint8_t> block(p, left);
            const auto parsed = magic == kCompressedV1Magic ? readV1Header(block) : readV2Header(block);
            if (!parsed) {
                const std::size_t minimum = magic == kCompressedV1Magic ? kV1HeaderSize : kV2FixedHeaderSize;
                return fail(left < minimum ? DecodeStatus::truncated : DecodeStatus::corruptBlock);
            }
            if (!tables) tables = std::make_unique<Tables>();
            const DecodeStatus status = decodeCompressed(*parsed, p, left, out, literals, *tables);
            if (status != DecodeStatus::ok) return fail(status);
            blockSize = parsed->headerBytes + parsed->header.nLiteralPayloadBytes + parsed->header.nLmdPayloadBytes;
        } else {
            return fail(DecodeStatus::unknownBlock);
        }
        p += blockSize;
        left -= blockSize;
    }
    out.finish();
    return DecodeStatus::ok;
}

std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> stream, std::size_t maxOutputBytes) {
    std::vector<std::uint8_t> bytes;
    if (decode(stream, maxOutputBytes, bytes) != DecodeStatus::ok) return std::nullopt;
    return bytes;
}

}  // namespace orvane::platform::lzfse
