// Streams built to break a decoder: lying sizes, tables that do not add up,
// references before the start of the output, limits. Each is refused with
// the right status and without output.

#include <gtest/gtest.h>

#include <functional>

#include "Platform/Lzfse/Lzfse.h"
#include "tests/Lzfse/LzfseTestSupport.h"

namespace lzfse = orvane::platform::lzfse;
using lzfse::DecodeStatus;
using lzfse_test::Bytes;
using Header = orvane::platform::lzfse::CompressedBlockHeader;

namespace {

// Takes the left side by value, so shared constants such as kEnd stay unchanged when joined into
// many streams.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Lowest byte first, whatever the host's byte order: 1 becomes 01 00 00 00.
Bytes le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// Copies exactly four characters and leaves out the terminator, so the literal must have at least
// four.
Bytes magic(const char* m) { return Bytes(m, m + 4); }

const Bytes kEnd = magic("bvx$");

// The payload size is always the true one, while nRaw is written as given. A row can therefore
// misstate the output size without also breaking the block's length.
Bytes lzvnBlock(std::uint32_t nRaw, const Bytes& payload) {
    return magic("bvxn") + le32(nRaw) + le32(static_cast<std::uint32_t>(payload.size())) + payload;
}

// The end marker is the opcode 0x06 followed by seven zero bytes, eight in all.
const Bytes kLzvnEnd = {0x06, 0, 0, 0, 0, 0, 0, 0};

// A compressible input whose stream is one v2 block, to rewrite.
Bytes textStream() {
    return lzfse::encode(lzfse_test::makeInput(lzfse_test::Content::text, 20000, 5));
}

// Encodes a fresh stream on each call, so one row's mutation cannot reach another. The v1 form is
// needed for values that v2's packed fields cannot hold, such as a count of 0xFFFFFFFF or
// literalBits of -8.
Bytes withHeader(bool asV1, const std::function<void(Header&)>& mutate) {
    return lzfse_test::rewriteHeaders(textStream(), asV1, mutate);
}

}  // namespace

TEST(LzfseHostileStreams, AreRefusedWithTheirStatus) {
    struct Row {
        const char* name;
        Bytes stream;
        DecodeStatus expected;
    };
    // In the LZVN rows, 0xE1 and 0xE2 copy one and two literals, 0x00 0x05 is a three-byte match
    // at distance 5, and 0xF1 is a one-byte match that reuses the last distance. So 0xE2 with a
    // raw size of 1 makes one byte too many, and 0xE1 with a raw size of 2 leaves one missing.
    // Rows expect truncated where the stream ends before the data it needs, and corruptBlock where
    // a block's contents contradict its header or tables.
    const Row rows[] = {
        {"empty input", {}, DecodeStatus::truncated},
        {"unknown block magic", magic("bvxZ") + kEnd, DecodeStatus::unknownBlock},
        {"no end-of-stream block", magic("bvx-") + le32(1) + Bytes{'a'}, DecodeStatus::truncated},
        {"stored block longer than the stream", magic("bvx-") + le32(0xFFFFFFFF) + Bytes{'a'} + kEnd,
         DecodeStatus::truncated},
        {"LZVN match before the output starts", lzvnBlock(3, Bytes{0x00, 0x05} + kLzvnEnd) + kEnd,
         DecodeStatus::corruptBlock},
        {"LZVN previous distance with none set", lzvnBlock(1, Bytes{0xF1} + kLzvnEnd) + kEnd,
         DecodeStatus::corruptBlock},
        {"LZVN payload without end marker", lzvnBlock(1, Bytes{0xE1, 'a'}) + kEnd, DecodeStatus::corruptBlock},
        {"LZVN output short of its size", lzvnBlock(2, Bytes{0xE1, 'a'} + kLzvnEnd) + kEnd,
         DecodeStatus::corruptBlock},
        {"LZVN literals past its size", lzvnBlock(1, Bytes{0xE2, 'a', 'b'} + kLzvnEnd) + kEnd,
         DecodeStatus::corruptBlock},
        {"LZVN undefined opcode", lzvnBlock(1, Bytes{0x1E} + kLzvnEnd) + kEnd, DecodeStatus::corruptBlock},
        {"v2 raw size larger than the matches make", withHeader(false, [](Header& h) { ++h.nRawBytes; }),
         DecodeStatus::corruptBlock},
        {"v2 raw size smaller than the matches make", withHeader(false, [](Header& h) { --h.nRawBytes; }),
         DecodeStatus::corruptBlock},
        {"v2 literal frequencies short of the table",
         withHeader(false, [](Header& h) { --h.literalFreq[' ']; }), DecodeStatus::corruptBlock},
        {"v2 distance frequencies over the table", withHeader(false, [](Header& h) { h.dFreq[0] += 1; }),
         DecodeStatus::corruptBlock},
        {"v2 payload longer than the stream", withHeader(false, [](Header& h) { h.nLmdPayloadBytes += 100000; }),
         DecodeStatus::truncated},
        {"v1 state beyond its table", withHeader(true, [](Header& h) { h.dState = 256; }),
         DecodeStatus::corruptBlock},
        {"v1 unused bits out of range", withHeader(true, [](Header& h) { h.literalBits = -8; }),
         DecodeStatus::corruptBlock},
        {"v1 claims four billion matches", withHeader(true, [](Header& h) { h.nMatches = 0xFFFFFFFF; }),
         DecodeStatus::corruptBlock},
        {"v1 claims four billion literals", withHeader(true, [](Header& h) { h.nLiterals = 0xFFFFFFFF; }),
         DecodeStatus::corruptBlock},
        {"v1 header cut short", magic("bvx1") + Bytes(100, 0),
         DecodeStatus::truncated},
    };
    for (const auto& row : rows) {
        // Starts non-empty, so the check below proves that a failed decode clears the caller's
        // buffer rather than just leaving it alone.
        Bytes out{9, 9};
        // The 1 MiB limit is well above the 20000-byte text input, so it does not mask the
        // expected status. The stored row announces far more than the limit yet expects truncated,
        // so there the missing payload has to be reported ahead of the limit.
        EXPECT_EQ(lzfse::decode(row.stream, 1u << 20, out), row.expected) << row.name;
        EXPECT_TRUE(out.empty()) << row.name;
    }
}

TEST(LzfseHostileStreams, OutputLimitIsExact) {
    const Bytes input = lzfse_test::makeInput(lzfse_test::Content::text, 100000, 3);
    const Bytes stream = lzfse::encode(input);
    Bytes out;
    // The limit is inclusive: one byte less than the output is refused, and the exact size on the
    // later call is accepted.
    EXPECT_EQ(lzfse::decode(stream, input.size() - 1, out), DecodeStatus::outputTooLarge);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(lzfse::decode(stream, input.size(), out), DecodeStatus::ok);
    EXPECT_EQ(out, input);
    // A block announcing 4 GiB is refused before anything is allocated for it.
    const Bytes huge = lzvnBlock(0xFFFFFFFF, kLzvnEnd) + kEnd;
    // The payload is complete but produces no bytes, so decoding it first would end in a size
    // mismatch. Expecting outputTooLarge pins the limit check ahead of that.
    EXPECT_EQ(lzfse::decode(huge, 1u << 20, out), DecodeStatus::outputTooLarge);
}

TEST(LzfseHostileStreams, BytesAfterTheEndBlockAreIgnored) {
    const Bytes input = lzfse_test::makeInput(lzfse_test::Content::text, 5000, 4);
    // Three bytes are too few for another block magic, so a decoder that read on after the end
    // block could not succeed here.
    EXPECT_EQ(lzfse::decode(lzfse::encode(input) + Bytes{'x', 'y', 'z'}, input.size()), input);
}
