// Encoding of LZFSE streams: which block kind to use, and the match search
// that feeds the LZFSE v2 block writer.
//
// [SECTION] Match search
// [SECTION] Stream

#include <algorithm>
#include <bit>
#include <memory>

#include "Platform/Lzfse/Lzfse.h"
#include "Platform/Lzfse/LzfseBlockWriter.h"
#include "Platform/Lzfse/LzfseFormat.h"
#include "Platform/Lzfse/Lzvn.h"

namespace orvane::platform::lzfse {

namespace {

// Below this size FSE tables cost more than they save: LZVN instead.
constexpr std::size_t kLzvnThreshold = 4096;
// Inputs are cut into independent segments, so that an encoder working
// piecewise holds one segment and its output, not the whole input. A
// segment starts without history; at this size that costs well under a
// percent of the compressed size.
constexpr std::size_t kSegmentBytes = StreamEncoder::kSegmentBytes;

// ---------------------------------------------------------------------------
// [SECTION] Match search
// ---------------------------------------------------------------------------
// A hash of the next four bytes picks a bucket holding the four most recent
// positions with that hash, together with their four bytes so most wrong
// candidates are rejected without touching the input.
class MatchFinder {
 public:
    struct Match {
        std::size_t length = 0;
        std::size_t distance = 0;
    };

    explicit MatchFinder(std::span<const std::uint8_t> input)
        : in_(input.data()), size_(input.size()), buckets_(new Bucket[kBuckets]) {
        for (std::size_t b = 0; b < kBuckets; ++b) {
            for (int w = 0; w < kWays; ++w) {
                buckets_[b].position[w] = kNowhere;
                buckets_[b].bytes[w] = 0;
            }
        }
    }

    /// Longest match for position i (i + 4 <= size) among the remembered ones.
    Match find(std::size_t i) const {
        const std::uint32_t here = load32(in_ + i);
        const Bucket& b = buckets_[hash(here)];
        Match best;
        for (int w = 0; w < kWays; ++w) {
            if (b.bytes[w] != here) continue;
            const std::size_t distance = i - static_cast<std::size_t>(static_cast<std::int64_t>(b.position[w]));
            if (distance == 0 || distance > kMaxDValue) continue;
            const std::size_t length = 4 + commonLength(i + 4 - distance, i + 4);
            if (length > best.length) best = {length, distance};
        }
        return best;
    }

    /// Starts loading the bucket position i will use (i + 4 <= size).
    void prefetch(std::size_t i) const { __builtin_prefetch(&buckets_[hash(load32(in_ + i))]); }

    void insert(std::size_t i) {
        const std::uint32_t here = load32(in_ + i);
        Bucket& b = buckets_[hash(here)];
        // Shift through locals: an in-place loop becomes a memmove call.
        const Bucket old = b;
        b.position[0] = static_cast<std::int32_t>(i);
        b.bytes[0] = here;
        for (int w = 1; w < kWays; ++w) {
            b.position[w] = old.position[w - 1];
            b.bytes[w] = old.bytes[w - 1];
        }
    }

    /// Bytes equal at `from` and `at`, up to the end of the input.
    std::size_t commonLength(std::size_t from, std::size_t at) const {
        std::size_t n = 0;
        const std::size_t limit = size_ - at;
        while (n + 8 <= limit) {
            const std::uint64_t x = load64(in_ + from + n) ^ load64(in_ + at + n);
            if (x != 0) return n + static_cast<std::size_t>(std::countr_zero(x) >> 3);
            n += 8;
        }
        while (n < limit && in_[from + n] == in_[at + n]) ++n;
        return n;
    }

 private:
    static constexpr int kHashBits = 14;
    static constexpr std::size_t kBuckets = std::size_t{1} << kHashBits;
    static constexpr int kWays = 4;
    // Far enough back that every distance check fails.
    static constexpr std::int32_t kNowhere = -0x40000000;

    struct Bucket {
        std::int32_t position[kWays];
        std::uint32_t bytes[kWays];
    };

    static std::uint32_t hash(std::uint32_t v) { return (v * 2654435761u) >> (32 - kHashBits); }

    const std::uint8_t* in_;
    std::size_t size_;
    std::unique_ptr<Bucket[]> buckets_;
};

// Matches at least this long are taken at once, without looking one byte on.
constexpr std::size_t kGoodMatch = 40;
constexpr std::size_t kMinMatch = 4;
constexpr std::size_t kInsertEdge = 16;

void encodeSegment(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out) {
    LzfseBlockWriter writer(input, out);
    MatchFinder finder(input);
    const std::uint8_t* in = input.data();
    const std::size_t n = input.size();
    std::size_t anchor = 0;        // first byte not yet covered by a sequence
    std::size_t nextToInsert = 0;  // positions below this are in the table
    std::size_t i = 0;
    while (i + kMinMatch <= n) {
        // The table is larger than the caches: ask for the next bucket early.
        if (i + 1 + kMinMatch <= n) finder.prefetch(i + 1);
        MatchFinder::Match m = finder.find(i);
        finder.insert(i);
        nextToInsert = i + 1;
        if (m.length < kMinMatch) {
            ++i;
            continue;
        }
        // Look one byte on while the match is short: a longer one there wins.
        while (m.length < kGoodMatch && i + 1 + kMinMatch <= n) {
            const MatchFinder::Match next = finder.find(i + 1);
            finder.insert(i + 1);
            nextToInsert = i + 2;
            if (next.length <= m.length) break;
            ++i;
            m = next;
        }
        // Grow the match backward over literals it also covers.
        while (i > anchor && i > m.distance && in[i - 1] == in[i - 1 - m.distance]) {
            --i;
            ++m.length;
        }
        writer.add(i - anchor, m.length, m.distance);
        i += m.length;
        anchor = i;
        const std::size_t insertEnd = std::min(i, n >= kMinMatch ? n - kMinMatch + 1 : 0);
        // Inside long matches only the start and the tail are worth remembering:
        // the middle repeats what the table already holds.
        if (insertEnd > nextToInsert + 2 * kInsertEdge) {
            for (std::size_t j = nextToInsert; j < nextToInsert + kInsertEdge; ++j) finder.insert(j);
            for (std::size_t j = insertEnd - kInsertEdge; j < insertEnd; ++j) finder.insert(j);
        } else {
            for (std::size_t j = nextToInsert; j < insertEnd; ++j) finder.insert(j);
        }
        nextToInsert = std::max(nextToInsert, insertEnd);
    }
    writer.finish();
}

void appendStored(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> input) {
    const std::size_t at = out.size();
    out.resize(at + 8);
    store32(out.data() + at, kStoredMagic);
    store32(out.data() + at + 4, static_cast<std::uint32_t>(input.size()));
    out.insert(out.end(), input.begin(), input.end());
}

/// Appends the blocks of one segment. `whole` says the segment is the entire
/// input: small inputs go LZVN or stored as one block.
void appendSegment(std::span<const std::uint8_t> input, bool whole, std::vector<std::uint8_t>& out) {
    if (input.empty()) return;
    if (!whole || input.size() >= kLzvnThreshold) {
        encodeSegment(input, out);
        return;
    }
    const std::vector<std::uint8_t> payload = lzvn::encode(input);
    if (12 + payload.size() < 8 + input.size()) {
        const std::size_t at = out.size();
        out.resize(at + 12);
        store32(out.data() + at, kLzvnMagic);
        store32(out.data() + at + 4, static_cast<std::uint32_t>(input.size()));
        store32(out.data() + at + 8, static_cast<std::uint32_t>(payload.size()));
        out.insert(out.end(), payload.begin(), payload.end());
    } else {
        appendStored(out, input);
    }
}

void appendEnd(std::vector<std::uint8_t>& out) {
    const std::size_t at = out.size();
    out.resize(at + 4);
    store32(out.data() + at, kEndOfStreamMagic);
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Stream
// ---------------------------------------------------------------------------
std::vector<std::uint8_t> encode(std::span<const std::uint8_t> input) {
    std::vector<std::uint8_t> out;
    out.reserve(input.size() / 2 + 64);
    for (std::size_t start = 0; start < input.size(); start += kSegmentBytes) {
        appendSegment(input.subspan(start, std::min(kSegmentBytes, input.size() - start)),
                      input.size() <= kSegmentBytes, out);
    }
    appendEnd(out);
    return out;
}

StreamEncoder::StreamEncoder(Sink sink) : sink_(std::move(sink)) {}

bool StreamEncoder::add(std::span<const std::uint8_t> piece) {
    while (!piece.empty() && !failed_) {
        // A full segment is encoded only once more input shows it is not the
        // whole input, so the stream matches encode()'s.
        if (pending_.size() == kSegmentBytes && !emitSegment(false)) return false;
        const std::size_t take = std::min(piece.size(), kSegmentBytes - pending_.size());
        // Pages of the reservation that small inputs never reach are never touched.
        pending_.reserve(kSegmentBytes);
        pending_.insert(pending_.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(take));
        piece = piece.subspan(take);
    }
    return !failed_;
}

bool StreamEncoder::finish() {
    if (failed_) return false;
    return emitSegment(true);
}

bool StreamEncoder::emitSegment(bool last) {
    out_.clear();
    appendSegment(pending_, last && !started_, out_);
    if (last) appendEnd(out_);
    started_ = true;
    pending_.clear();
    if (!out_.empty() && !sink_(out_)) failed_ = true;
    return !failed_;
}

}  // namespace orvane::platform::lzfse
