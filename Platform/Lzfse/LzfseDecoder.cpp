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
// Matches reach at most this far back (LZFSE distances stop at
// kMaxDValue, LZVN's at 64 KiB), so a decoder handing its output on keeps
// this much of it.
constexpr std::size_t kHistory = std::size_t{256} << 10;
static_assert(kHistory >= kMaxDValue);
// Output gathered before it is handed on: large enough that pieces are few,
// small enough to stay in the caches.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// The output of one stream, either whole in a vector or passed to a sink in
// pieces. [begin(), end()) is the part in memory: all of it, or the history
// and the bytes not yet handed on. Pieces alternate between two buffers, so
// a piece stays untouched while the next one is made and the sink may still
// be using it (writing it out on another thread, say).
class Output {
 public:
    explicit Output(std::vector<std::uint8_t>& bytes, std::size_t limit) : whole_(&bytes), limit_(limit) {
        bytes.clear();
    }
    /// Pieces come from `memory` when it is given and not empty, else from the heap.
    Output(const Sink& sink, std::size_t limit, const PieceMemory* memory = nullptr)
        : limit_(limit), sink_(&sink), memory_(memory) {}

    /// Makes room for a block of n bytes.
    DecodeStatus reserveBlock(std::size_t n) {
        if (n > limit_ - (dropped_ + size_)) return DecodeStatus::outputTooLarge;
        if (capacity() >= size_ + n + kSlack) return DecodeStatus::ok;
        if (whole_ != nullptr) {
            // Grow geometrically, but never past what the limit allows.
            const std::size_t ceiling = limit_ + kSlack;
            whole_->resize(std::max(size_ + n + kSlack, std::min(ceiling, whole_->size() * 2)));
            return DecodeStatus::ok;
        }
        if (!flush()) return DecodeStatus::stopped;
        const std::size_t keep = std::min(size_, kHistory);
        // A piece buffer is not cleared first: every byte handed on is
        // written by the decoder.
        Piece& next = pieces_[1 - current_];
        const std::size_t need = std::max(keep + n, kHistory + kPieceBytes) + kSlack;
        if (next.size < need) {
            next.bytes = memory_ != nullptr && *memory_ ? (*memory_)(need)
                                                        : std::make_shared_for_overwrite<std::uint8_t[]>(need);
            next.size = need;
        }
        if (keep > 0) std::memcpy(next.bytes.get(), begin() + size_ - keep, keep);
        current_ = 1 - current_;
        dropped_ += size_ - keep;
        size_ = flushed_ = keep;
        return DecodeStatus::ok;
    }

    /// Sizes the whole output at once when it is known up front.
    void reserveAll(std::size_t n) {
        if (whole_ != nullptr) whole_->resize(n + kSlack);
    }

    std::uint8_t* begin() { return whole_ != nullptr ? whole_->data() : pieces_[current_].bytes.get(); }
    std::uint8_t* end() { return begin() + size_; }
    void advance(std::size_t n) { size_ += n; }

    bool finish() {
        if (sink_ != nullptr) return flush();
        whole_->resize(size_);
        return true;
    }

    /// Tells the sink, with an empty piece, that the last piece it was given
    /// is about to go away; it returns once it no longer uses it.
    void release() {
        if (sink_ != nullptr && dropped_ + flushed_ > 0) (*sink_)({});
    }

 private:
    std::size_t capacity() const { return whole_ != nullptr ? whole_->size() : pieces_[current_].size; }

    struct Piece {
        std::shared_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
    };

    bool flush() {
        if (flushed_ == size_) return true;
        const bool taken = (*sink_)(std::span<const std::uint8_t>(begin() + flushed_, size_ - flushed_));
        flushed_ = size_;
        return taken;
    }

    std::vector<std::uint8_t>* whole_ = nullptr;  // the whole output, when there is no sink
    Piece pieces_[2];                             // with a sink: the buffers pieces alternate between
    int current_ = 0;                             // the piece being decoded into
    std::size_t limit_;
    const Sink* sink_ = nullptr;
    const PieceMemory* memory_ = nullptr;  // where pieces come from, with a sink
    std::size_t size_ = 0;                 // bytes in memory
    std::size_t dropped_ = 0;              // bytes handed on and no longer in memory
    std::size_t flushed_ = 0;              // bytes in memory already handed on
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

DecodeStatus decodeCompressed(const ParsedHeader& parsed, const std::uint8_t* block, std::size_t available, Output& out,
                              std::vector<std::uint8_t>& literals, Tables& tables) {
    const CompressedBlockHeader& h = parsed.header;
    const std::uint64_t blockSize =
        static_cast<std::uint64_t>(parsed.headerBytes) + h.nLiteralPayloadBytes + h.nLmdPayloadBytes;
    if (blockSize > available) return DecodeStatus::truncated;
    if (const DecodeStatus room = out.reserveBlock(h.nRawBytes); room != DecodeStatus::ok) return room;

    // Tables that will be used must cover every state exactly once.
    const std::uint32_t literalCount = (h.nLiterals + 3) & ~3u;
    if (literalCount > 0 && !fse::buildLiteralDecoder(kLiteralStates, h.literalFreq, tables.literal))
        return DecodeStatus::corruptBlock;
    if (h.nMatches > 0 && (!fse::buildValueDecoder(kLStates, h.lFreq, kLClasses.extraBits, kLClasses.base, tables.l) ||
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
        case DecodeStatus::ok:
            return "ok";
        case DecodeStatus::truncated:
            return "stream is truncated";
        case DecodeStatus::unknownBlock:
            return "unknown block kind";
        case DecodeStatus::corruptBlock:
            return "corrupt block";
        case DecodeStatus::outputTooLarge:
            return "decoded size exceeds the limit";
        case DecodeStatus::stopped:
            return "the output could not be taken";
    }
    return "unknown status";
}

// ---------------------------------------------------------------------------
// [SECTION] Stream
// ---------------------------------------------------------------------------
namespace {

/// The block at `p` (`left` bytes to the end of the input): its kind, its
/// length in the stream and the size it declares, or the status that stops
/// the walk. Payloads are not looked at, only their declared lengths.
struct BlockExtent {
    DecodeStatus status = DecodeStatus::ok;
    bool end = false;
    std::size_t streamBytes = 0;
    std::size_t decodedBytes = 0;
    std::optional<ParsedHeader> compressed;
};

BlockExtent stop(DecodeStatus status) {
    BlockExtent block;
    block.status = status;
    return block;
}

/// `head` holds the block's header (all of `left` will do); `left` counts
/// the input's bytes from the block's start.
BlockExtent blockAt(std::span<const std::uint8_t> head, std::size_t left) {
    BlockExtent block;
    if (left < 4) return stop(DecodeStatus::truncated);
    const std::uint8_t* p = head.data();
    const std::uint32_t magic = load32(p);
    if (magic == kEndOfStreamMagic) {
        block.end = true;
        block.streamBytes = 4;
    } else if (magic == kStoredMagic) {
        if (left < 8) return stop(DecodeStatus::truncated);
        block.decodedBytes = load32(p + 4);
        block.streamBytes = 8 + block.decodedBytes;
    } else if (magic == kLzvnMagic) {
        if (left < 12) return stop(DecodeStatus::truncated);
        block.decodedBytes = load32(p + 4);
        block.streamBytes = 12 + static_cast<std::size_t>(load32(p + 8));
    } else if (magic == kCompressedV1Magic || magic == kCompressedV2Magic) {
        block.compressed = magic == kCompressedV1Magic ? readV1Header(head) : readV2Header(head);
        if (!block.compressed) {
            const std::size_t minimum = magic == kCompressedV1Magic ? kV1HeaderSize : kV2FixedHeaderSize;
            return stop(left < minimum ? DecodeStatus::truncated : DecodeStatus::corruptBlock);
        }
        const CompressedBlockHeader& h = block.compressed->header;
        block.decodedBytes = h.nRawBytes;
        block.streamBytes =
            block.compressed->headerBytes + static_cast<std::size_t>(h.nLiteralPayloadBytes) + h.nLmdPayloadBytes;
    } else {
        return stop(DecodeStatus::unknownBlock);
    }
    if (block.streamBytes > left) return stop(DecodeStatus::truncated);
    return block;
}

BlockExtent blockAt(const std::uint8_t* p, std::size_t left) { return blockAt(std::span(p, left), left); }

/// Decodes one block other than the end-of-stream one, all of it at `p`.
DecodeStatus decodeBlock(const BlockExtent& block, const std::uint8_t* p, std::size_t left, Output& out,
                         std::vector<std::uint8_t>& literals, std::unique_ptr<Tables>& tables) {
    if (block.compressed) {
        if (!tables) tables = std::make_unique<Tables>();
        return decodeCompressed(*block.compressed, p, left, out, literals, *tables);
    }
    if (const DecodeStatus room = out.reserveBlock(block.decodedBytes); room != DecodeStatus::ok) return room;
    if (load32(p) == kStoredMagic) {
        std::memcpy(out.end(), p + 8, block.decodedBytes);
    } else if (!lzvn::decode(p + 12, block.streamBytes - 12, out.begin(), out.end(), out.end() + block.decodedBytes)) {
        return DecodeStatus::corruptBlock;
    }
    out.advance(block.decodedBytes);
    return DecodeStatus::ok;
}

DecodeStatus decodeInto(std::span<const std::uint8_t> stream, Output& out, std::size_t& streamBytes) {
    std::vector<std::uint8_t> literals;
    std::unique_ptr<Tables> tables;
    const std::uint8_t* p = stream.data();
    std::size_t left = stream.size();
    for (;;) {
        const BlockExtent block = blockAt(p, left);
        if (block.status != DecodeStatus::ok) return block.status;
        if (block.end) break;
        if (const DecodeStatus status = decodeBlock(block, p, left, out, literals, tables); status != DecodeStatus::ok)
            return status;
        p += block.streamBytes;
        left -= block.streamBytes;
    }
    streamBytes = stream.size() - left + 4;
    return out.finish() ? DecodeStatus::ok : DecodeStatus::stopped;
}

DecodeStatus decodeToSink(std::span<const std::uint8_t> stream, std::size_t maxOutputBytes, const Sink& sink,
                          std::size_t& streamBytes) {
    Output out(sink, maxOutputBytes);
    const DecodeStatus status = decodeInto(stream, out, streamBytes);
    out.release();
    return status;
}

}  // namespace

StreamExtent measure(std::span<const std::uint8_t> stream, std::size_t maxOutputBytes) {
    StreamExtent extent;
    const std::uint8_t* p = stream.data();
    std::size_t left = stream.size();
    for (;;) {
        const BlockExtent block = blockAt(p, left);
        if (block.status != DecodeStatus::ok) {
            extent.status = block.status;
            return extent;
        }
        if (block.end) break;
        if (block.decodedBytes > maxOutputBytes - extent.decodedBytes) {
            extent.status = DecodeStatus::outputTooLarge;
            extent.decodedBytes += block.decodedBytes;
            return extent;
        }
        extent.decodedBytes += block.decodedBytes;
        p += block.streamBytes;
        left -= block.streamBytes;
    }
    extent.streamBytes = stream.size() - left + 4;
    return extent;
}

DecodeStatus decode(std::span<const std::uint8_t> stream, std::size_t maxOutputBytes,
                    std::vector<std::uint8_t>& bytes) {
    Output out(bytes, maxOutputBytes);
    const StreamExtent extent = measure(stream, maxOutputBytes);
    DecodeStatus status = extent.status;
    if (status == DecodeStatus::ok) {
        out.reserveAll(extent.decodedBytes);
        std::size_t streamBytes = 0;
        status = decodeInto(stream, out, streamBytes);
    }
    if (status != DecodeStatus::ok) bytes.clear();
    return status;
}

DecodeStatus decode(std::span<const std::uint8_t> stream, std::size_t maxOutputBytes, const Sink& sink,
                    std::size_t* streamBytes) {
    const StreamExtent extent = measure(stream, maxOutputBytes);
    if (extent.status != DecodeStatus::ok) return extent.status;
    // The walk is trusted only as far as its own figures: the decoder stops
    // at the stream length it found and hands on no more than it declared.
    std::size_t consumed = 0;
    const DecodeStatus status =
        decodeToSink(stream.first(extent.streamBytes), static_cast<std::size_t>(extent.decodedBytes), sink, consumed);
    if (status == DecodeStatus::ok && streamBytes != nullptr) *streamBytes = consumed;
    return status;
}

std::size_t blockHeaderBytes(std::span<const std::uint8_t> start) {
    if (start.size() < 4) return 4;
    switch (load32(start.data())) {
        case kStoredMagic:
            return 8;
        case kLzvnMagic:
            return 12;
        case kCompressedV1Magic:
            return kV1HeaderSize;
        case kCompressedV2Magic:
            // The header's own size is the low 32 bits of its third packed word.
            if (start.size() < kV2FixedHeaderSize) return kV2FixedHeaderSize;
            return std::max<std::size_t>(kV2FixedHeaderSize, load64(start.data() + 24) & 0xffffffffu);
        default:
            return 4;
    }
}

BlockFrame frameBlock(std::span<const std::uint8_t> head, std::size_t left) {
    const BlockExtent block = blockAt(head.first(std::min(head.size(), left)), left);
    return {block.status, block.end, block.streamBytes, block.decodedBytes};
}

struct BlockDecoder::State {
    State(Sink s, std::size_t limit, PieceMemory m)
        : sink(std::move(s)), memory(std::move(m)), out(sink, limit, &memory) {}
    Sink sink;
    PieceMemory memory;
    Output out;
    std::vector<std::uint8_t> literals;
    std::unique_ptr<Tables> tables;
    bool ended = false;
};

BlockDecoder::BlockDecoder(Sink sink, std::size_t maxOutputBytes, PieceMemory memory)
    : state_(std::make_unique<State>(std::move(sink), maxOutputBytes, std::move(memory))) {}

BlockDecoder::~BlockDecoder() { state_->out.release(); }

bool BlockDecoder::ended() const { return state_->ended; }

DecodeStatus BlockDecoder::add(std::span<const std::uint8_t> blocks) {
    State& s = *state_;
    const std::uint8_t* p = blocks.data();
    std::size_t left = blocks.size();
    while (left > 0 && !s.ended) {
        const BlockExtent block = blockAt(p, left);
        if (block.status != DecodeStatus::ok) return block.status;
        if (block.end) {
            s.ended = true;
            return s.out.finish() ? DecodeStatus::ok : DecodeStatus::stopped;
        }
        if (const DecodeStatus status = decodeBlock(block, p, left, s.out, s.literals, s.tables);
            status != DecodeStatus::ok)
            return status;
        p += block.streamBytes;
        left -= block.streamBytes;
    }
    return DecodeStatus::ok;
}

std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> stream, std::size_t maxOutputBytes) {
    std::vector<std::uint8_t> bytes;
    if (decode(stream, maxOutputBytes, bytes) != DecodeStatus::ok) return std::nullopt;
    return bytes;
}

}  // namespace orvane::platform::lzfse
