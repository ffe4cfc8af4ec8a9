// The piecewise forms of the codec: decoding to a sink that keeps only the
// history matches reach, encoding from pieces of any size, and the walk
// over the block headers that refuses an over-limit stream before any
// output exists.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Platform/Lzfse/Lzfse.h"
#include "tests/Lzfse/LzfseTestSupport.h"

namespace lzfse = orvane::platform::lzfse;
using lzfse::DecodeStatus;
using lzfse_test::Bytes;
using lzfse_test::Content;

namespace {

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Collected {
    Bytes bytes;
    int pieces = 0;
};

lzfse::Sink collectInto(Collected& c) {
    return [&c](std::span<const std::uint8_t> piece) {
        c.bytes.insert(c.bytes.end(), piece.begin(), piece.end());
        ++c.pieces;
        return true;
    };
}

/// `count` blocks that each decode to a mebibyte of zeros, then the end.
Bytes zeroBlocks(int count) {
    Bytes block = lzfse::encode(Bytes(std::size_t{1} << 20, 0));
    block.resize(block.size() - 4);  // without its end-of-stream block
    Bytes stream;
    for (int i = 0; i < count; ++i) stream = stream + block;
    return stream + lzfse::encode({});
}

}  // namespace

// Several pieces, so the decoder has moved its history at least once while
// matches still reach back across blocks and across the pieces handed on.
TEST(LzfseStream, PiecewiseDecodeEqualsTheInputAcrossBlocksAndPieces) {
    struct Row {
        const char* name;
        Content content;
        std::size_t size;
        int minPieces;
    };
    const Row rows[] = {
        {"distances near the farthest a match reaches", Content::farRepeat, 5u << 20, 3},
        {"text in two encoder segments", Content::text, 6u << 20, 3},
        {"long runs: one block larger than a piece", Content::runs, 3u << 20, 1},
        {"incompressible (stored blocks)", Content::random, 3u << 20, 3},
    };
    std::uint32_t seed = 11;
    for (const auto& row : rows) {
        const Bytes input = lzfse_test::makeInput(row.content, row.size, seed++);
        const Bytes stream = lzfse::encode(input);
        Collected out;
        std::size_t streamBytes = 0;
        ASSERT_EQ(lzfse::decode(stream, input.size(), collectInto(out), &streamBytes), DecodeStatus::ok) << row.name;
        EXPECT_GE(out.pieces, row.minPieces) << row.name;
        EXPECT_TRUE(out.bytes == input) << row.name;
        EXPECT_EQ(streamBytes, stream.size()) << row.name;
    }
}

// A stream made by the reference encoder (v1 and LZVN blocks) decodes the
// same piecewise as whole.
TEST(LzfseStream, PiecewiseDecodeOfReferenceStreams) {
    for (const char* name : {"words_1m.txt", "replay_large.json", "zeros_300k.bin", "short_text.txt"}) {
        const Bytes stream = lzfse_test::readVector(std::string(name) + ".lzfse");
        Collected out;
        ASSERT_EQ(lzfse::decode(stream, 1u << 30, collectInto(out)), DecodeStatus::ok) << name;
        EXPECT_TRUE(out.bytes == lzfse_test::readVector(name)) << name;
    }
}

TEST(LzfseStream, EncoderFedInPiecesMakesTheSameStreamAsAWholeEncode) {
    const std::size_t segment = lzfse::StreamEncoder::kSegmentBytes;
    struct Row {
        std::size_t size;
        std::size_t piece;
    };
    const Row rows[] = {
        {0, 1},
        {100, 1},
        {5000, 7},
        {segment, 65536},
        {segment, segment},
        {segment + 1, 4093},
        {2 * segment + 5000, 1u << 20},
        {2 * segment + 5000, 3 * segment},
    };
    for (const auto& row : rows) {
        const Bytes input = lzfse_test::makeInput(Content::text, row.size, static_cast<std::uint32_t>(row.size));
        Collected out;
        lzfse::StreamEncoder encoder(collectInto(out));
        for (std::size_t at = 0; at < input.size(); at += row.piece) {
            const std::size_t n = std::min(row.piece, input.size() - at);
            ASSERT_TRUE(encoder.add(std::span(input).subspan(at, n)));
        }
        ASSERT_TRUE(encoder.finish());
        EXPECT_TRUE(out.bytes == lzfse::encode(input)) << row.size << " in pieces of " << row.piece;
        EXPECT_EQ(lzfse::decode(out.bytes, input.size()), input) << row.size;
    }
}

// 826 KB declaring 1100 MiB: refused from the headers alone, before the
// sink sees a byte or an output buffer is sized.
TEST(LzfseStream, StreamExpandingPastTheLimitIsRefusedFromItsHeaders) {
    const Bytes bomb = zeroBlocks(1100);
    const std::size_t limit = std::size_t{1} << 30;
    const lzfse::StreamExtent extent = lzfse::measure(bomb, limit);
    EXPECT_EQ(extent.status, DecodeStatus::outputTooLarge);
    // The walk stops at the block that crosses the limit.
    EXPECT_EQ(extent.decodedBytes, std::uint64_t{1025} << 20);

    Collected out;
    EXPECT_EQ(lzfse::decode(bomb, limit, collectInto(out)), DecodeStatus::outputTooLarge);
    EXPECT_EQ(out.pieces, 0);
    Bytes whole{1, 2, 3};
    EXPECT_EQ(lzfse::decode(bomb, limit, whole), DecodeStatus::outputTooLarge);
    EXPECT_TRUE(whole.empty());

    // Within the limit the same blocks are a valid stream.
    const Bytes small = zeroBlocks(3);
    EXPECT_EQ(lzfse::measure(small, 3u << 20).decodedBytes, 3u << 20);
    EXPECT_EQ(lzfse::decode(small, 3u << 20), Bytes(3u << 20, 0));
}

// The decoder says where a stream ends, so what follows (another stream, or
// stray bytes) is the caller's to handle rather than silently dropped.
TEST(LzfseStream, ReportsWhereTheStreamEnds) {
    const Bytes first = lzfse::encode(lzfse_test::makeInput(Content::text, 70000, 1));
    const Bytes second = lzfse::encode(lzfse_test::makeInput(Content::runs, 9000, 2));
    const Bytes both = first + second + Bytes{'x'};
    EXPECT_EQ(lzfse::measure(both, 1u << 20).streamBytes, first.size());
    Collected out;
    std::size_t streamBytes = 0;
    ASSERT_EQ(lzfse::decode(both, 1u << 20, collectInto(out), &streamBytes), DecodeStatus::ok);
    EXPECT_EQ(streamBytes, first.size());
    const auto rest = std::span(both).subspan(streamBytes);
    EXPECT_EQ(lzfse::measure(rest, 1u << 20).streamBytes, second.size());
    EXPECT_EQ(lzfse::measure(rest.subspan(second.size()), 1u << 20).status, DecodeStatus::truncated);
}

TEST(LzfseStream, ASinkThatRefusesStopsTheDecode) {
    const Bytes input = lzfse_test::makeInput(Content::text, 4u << 20, 5);
    int calls = 0;
    const auto status = lzfse::decode(lzfse::encode(input), input.size(), [&](std::span<const std::uint8_t> piece) {
        calls += piece.empty() ? 0 : 1;
        return false;
    });
    EXPECT_EQ(status, DecodeStatus::stopped);
    EXPECT_EQ(calls, 1);

    calls = 0;
    lzfse::StreamEncoder encoder([&](std::span<const std::uint8_t>) {
        ++calls;
        return false;
    });
    EXPECT_TRUE(encoder.add(input));  // one segment pending, nothing written yet
    EXPECT_FALSE(encoder.add(Bytes{1}));
    EXPECT_FALSE(encoder.finish());
    EXPECT_EQ(calls, 1);
}

// A caller's memory for the pieces (the tool hands out huge pages): every
// piece the sink sees lies in a buffer it handed out, and the output is the
// same as from the heap.
TEST(LzfseStream, BlockDecoderHandsOnPiecesFromTheCallersMemory) {
    struct Buffer {
        const std::uint8_t* begin;
        std::size_t bytes;
    };
    std::vector<Buffer> handedOut;
    const lzfse::PieceMemory memory = [&](std::size_t bytes) {
        std::shared_ptr<std::uint8_t[]> buffer(new std::uint8_t[bytes]);
        handedOut.push_back({buffer.get(), bytes});
        return buffer;
    };
    const Bytes input = lzfse_test::makeInput(Content::text, 3u << 20, 5);
    Bytes out;
    bool allInside = true;
    {
        lzfse::BlockDecoder decoder(
            [&](std::span<const std::uint8_t> piece) {
                const auto inside = [&](const Buffer& b) {
                    return piece.data() >= b.begin && piece.data() + piece.size() <= b.begin + b.bytes;
                };
                if (!piece.empty()) allInside = allInside && std::any_of(handedOut.begin(), handedOut.end(), inside);
                out.insert(out.end(), piece.begin(), piece.end());
                return true;
            },
            input.size(), memory);
        ASSERT_EQ(decoder.add(lzfse::encode(input)), DecodeStatus::ok);
        EXPECT_TRUE(decoder.ended());
    }
    EXPECT_FALSE(handedOut.empty());
    EXPECT_TRUE(allInside);
    EXPECT_TRUE(out == input);
}
