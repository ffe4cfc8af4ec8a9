// LZVN encoding of small inputs. Inputs are at most a few kilobytes here, so
// the match search can afford full hash chains and a one-step lazy choice.
//
// [SECTION] Opcode writer
// [SECTION] Match search
// [SECTION] Encoder

#include <algorithm>
#include <cstring>

#include "Platform/Lzfse/Lzvn.h"

namespace orvane::platform::lzfse::lzvn {

namespace {

constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxDistance = 0xFFFF;
constexpr int kMaxChain = 256;

// ---------------------------------------------------------------------------
// [SECTION] Opcode writer
// ---------------------------------------------------------------------------
// The longest match each distance form takes with 0..3 attached literals:
// the opcode byte has only so many unused patterns left for each count.
constexpr std::size_t kShortFormMaxMatch[4] = {10, 8, 6, 4};
constexpr std::size_t kMediumMaxMatch = 34;
constexpr std::size_t kSmallDistanceLimit = 0x600;  // 0x600.. would collide with the other forms
constexpr std::size_t kMediumDistanceLimit = 0x4000;

class OpWriter {
 public:
    explicit OpWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    /// Literal runs longer than three go out as their own opcodes; up to
    /// three ride along with the next match opcode.
    void literals(const std::uint8_t* p, std::size_t count) {
        while (count > 0) {
            const std::size_t n = std::min<std::size_t>(count, 271);
            if (n < 16) {
                out_.push_back(static_cast<std::uint8_t>(0xE0 | n));
            } else {
                out_.push_back(0xE0);
                out_.push_back(static_cast<std::uint8_t>(n - 16));
            }
            out_.insert(out_.end(), p, p + n);
            p += n;
            count -= n;
        }
    }

    void match(const std::uint8_t* lit, std::size_t litCount, std::size_t length, std::size_t distance) {
        if (litCount > 3) {
            literals(lit, litCount - 3);
            lit += litCount - 3;
            litCount = 3;
        }
        const auto L = static_cast<std::uint8_t>(litCount);
        std::size_t first = 0;  // match bytes carried by the distance opcode
        if (distance == previous_ && litCount == 0) {
            first = 0;  // the whole match goes out as previous-distance matches below
        } else if (distance == previous_) {
            first = std::min(length, kShortFormMaxMatch[L]);
            out_.push_back(static_cast<std::uint8_t>(L << 6 | (first - 3) << 3 | 6));
            out_.insert(out_.end(), lit, lit + litCount);
        } else if (distance < kSmallDistanceLimit &&
                   (length <= kShortFormMaxMatch[L] ||
                    costWithRest(2, length - kShortFormMaxMatch[L]) <=
                        costWithRest(3, length - std::min(length, kMediumMaxMatch)))) {
            // Two-byte form, unless the three-byte medium form carries a long
            // match in fewer bytes overall.
            first = std::min(length, kShortFormMaxMatch[L]);
            out_.push_back(static_cast<std::uint8_t>(L << 6 | (first - 3) << 3 | distance >> 8));
            out_.push_back(static_cast<std::uint8_t>(distance));
            out_.insert(out_.end(), lit, lit + litCount);
        } else if (distance < kMediumDistanceLimit) {
            first = std::min(length, kMediumMaxMatch);
            const std::size_t m = first - 3;
            out_.push_back(static_cast<std::uint8_t>(0xA0 | L << 3 | m >> 2));
            const std::size_t word = distance << 2 | (m & 3);
            out_.push_back(static_cast<std::uint8_t>(word));
            out_.push_back(static_cast<std::uint8_t>(word >> 8));
            out_.insert(out_.end(), lit, lit + litCount);
        } else {
            first = std::min(length, kShortFormMaxMatch[L]);
            out_.push_back(static_cast<std::uint8_t>(L << 6 | (first - 3) << 3 | 7));
            out_.push_back(static_cast<std::uint8_t>(distance));
            out_.push_back(static_cast<std::uint8_t>(distance >> 8));
            out_.insert(out_.end(), lit, lit + litCount);
        }
        previous_ = distance;
        repeatMatch(length - first);
    }

    void end() {
        // The end marker is padded to eight bytes so decoders may read ahead.
        const std::uint8_t marker[8] = {0x06, 0, 0, 0, 0, 0, 0, 0};
        out_.insert(out_.end(), marker, marker + 8);
    }

 private:
    static std::size_t costWithRest(std::size_t opBytes, std::size_t rest) {
        std::size_t cost = opBytes;
        while (rest > 0) {
            const std::size_t n = std::min<std::size_t>(rest, 271);
            cost += n < 16 ? 1 : 2;
            rest -= n;
        }
        return cost;
    }

    void repeatMatch(std::size_t length) {
        while (length > 0) {
            const std::size_t n = std::min<std::size_t>(length, 271);
            if (n < 16) {
                out_.push_back(static_cast<std::uint8_t>(0xF0 | n));
            } else {
                out_.push_back(0xF0);
                out_.push_back(static_cast<std::uint8_t>(n - 16));
            }
            length -= n;
        }
    }

    std::vector<std::uint8_t>& out_;
    std::size_t previous_ = 0;
};

// ---------------------------------------------------------------------------
// [SECTION] Match search
// ---------------------------------------------------------------------------
struct Match {
    std::size_t length = 0;
    std::size_t distance = 0;
};

class ChainMatcher {
 public:
    explicit ChainMatcher(std::span<const std::uint8_t> input)
        : in_(input), head_(1u << kHashBits, -1), prev_(input.size(), -1) {}

    void insert(std::size_t i) {
        if (i + kMinMatch > in_.size()) return;
        const std::uint32_t h = hash(i);
        prev_[i] = head_[h];
        head_[h] = static_cast<std::int32_t>(i);
    }

    /// Longest earlier match at i (prefers the nearer of equal lengths).
    Match find(std::size_t i, std::size_t previousDistance) const {
        Match best;
        if (i + kMinMatch > in_.size()) return best;
        // The previous distance is cheapest to code: try it first.
        if (previousDistance > 0 && previousDistance <= i) {
            best = {extend(i - previousDistance, i), previousDistance};
            if (best.length < kMinMatch) best = {};
        }
        int chain = kMaxChain;
        for (std::int32_t c = head_[hash(i)]; c >= 0 && chain-- > 0; c = prev_[static_cast<std::size_t>(c)]) {
            const std::size_t candidate = static_cast<std::size_t>(c);
            const std::size_t distance = i - candidate;
            if (distance > kMaxDistance) break;
            const std::size_t length = extend(candidate, i);
            if (length >= kMinMatch && length > best.length) best = {length, distance};
        }
        return best;
    }

 private:
    static constexpr int kHashBits = 13;

    std::uint32_t hash(std::size_t i) const {
        const std::uint32_t v = static_cast<std::uint32_t>(in_[i]) | static_cast<std::uint32_t>(in_[i + 1]) << 8 |
                                static_cast<std::uint32_t>(in_[i + 2]) << 16;
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    std::size_t extend(std::size_t from, std::size_t at) const {
        std::size_t n = 0;
        while (at + n < in_.size() && in_[from + n] == in_[at + n]) ++n;
        return n;
    }

    std::span<const std::uint8_t> in_;
    std::vector<std::int32_t> head_;
    std::vector<std::int32_t> prev_;
};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Encoder
// ---------------------------------------------------------------------------
std::vector<std::uint8_t> encode(std::span<const std::uint8_t> input) {
    std::vector<std::uint8_t> out;
    out.reserve(input.size() + input.size() / 16 + 16);
    OpWriter writer(out);
    ChainMatcher matcher(input);
    const std::uint8_t* data = input.data();
    std::size_t literalStart = 0;
    std::size_t previousDistance = 0;
    std::size_t i = 0;
    while (i < input.size()) {
        Match m = matcher.find(i, previousDistance);
        matcher.insert(i);
        if (m.length < kMinMatch) {
            ++i;
            continue;
        }
        // One step of lazy matching: a clearly longer match one byte later wins.
        if (i + 1 < input.size()) {
            const Match next = matcher.find(i + 1, previousDistance);
            if (next.length > m.length + 1) {
                matcher.insert(i + 1);
                ++i;
                m = next;
            }
        }
        writer.match(data + literalStart, i - literalStart, m.length, m.distance);
        previousDistance = m.distance;
        for (std::size_t k = 1; k < m.length; ++k) matcher.insert(i + k);
        i += m.length;
        literalStart = i;
    }
    writer.literals(data + literalStart, input.size() - literalStart);
    writer.end();
    return out;
}

}  // namespace orvane::platform::lzfse::lzvn
