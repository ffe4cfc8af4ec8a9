// Our encoder against our decoder on generated inputs of many sizes and
// kinds, around every threshold the encoder has (LZVN cut-over, block
// limits, the longest L / M values, the farthest distance).

#include <gtest/gtest.h>

#include "Platform/Lzfse/Lzfse.h"
#include "tests/Lzfse/LzfseTestSupport.h"

namespace lzfse = orvane::platform::lzfse;
using lzfse_test::Bytes;
using lzfse_test::Content;

TEST(LzfseRoundTrip, GeneratedInputsOfManySizes) {
    struct Kind {
        const char* name;
        Content content;
    };
    const Kind kinds[] = {{"random", Content::random},       {"text", Content::text},
                          {"low entropy", Content::lowEntropy}, {"runs", Content::runs},
                          {"far repeat", Content::farRepeat}};
    const std::size_t sizes[] = {0,    1,    2,    3,    4,     5,     7,      8,      15,      16,
                                 17,   100,  271,  272,  4095,  4096,  4097,   39996,  40000,   65536,
                                 262139, 262140, 300000, 1u << 20, 3u << 20};
    std::uint32_t seed = 1;
    for (const auto& kind : kinds) {
        for (std::size_t size : sizes) {
            if (kind.content == Content::farRepeat && size < 200'000) continue;
            const Bytes input = lzfse_test::makeInput(kind.content, size, seed++);
            const Bytes stream = lzfse::encode(input);
            Bytes out;
            ASSERT_EQ(lzfse::decode(stream, input.size(), out), lzfse::DecodeStatus::ok) << kind.name << " " << size;
            ASSERT_TRUE(out == input) << kind.name << " " << size;
            // Stored blocks bound the worst case.
            EXPECT_LE(stream.size(), size + 12 + 8 * (size / 20000 + 1)) << kind.name << " " << size;
        }
    }
}

TEST(LzfseRoundTrip, CompressibleInputsShrink) {
    struct Row {
        const char* name;
        Content content;
        std::size_t size;
        double maxRatio;
    };
    const Row rows[] = {
        {"small text goes LZVN", Content::text, 3000, 0.6},
        {"large text goes FSE", Content::text, 1u << 20, 0.4},
        {"four-letter alphabet", Content::lowEntropy, 100000, 0.35},
        {"long runs", Content::runs, 1u << 20, 0.02},
        {"repeat beyond the LZVN window", Content::farRepeat, 400000, 0.6},
    };
    for (const auto& row : rows) {
        const Bytes input = lzfse_test::makeInput(row.content, row.size, 99);
        const Bytes stream = lzfse::encode(input);
        EXPECT_LT(static_cast<double>(stream.size()), row.maxRatio * static_cast<double>(input.size())) << row.name;
        EXPECT_EQ(lzfse::decode(stream, input.size()), input) << row.name;
    }
}

// Streams are concatenations of blocks: a decoder must carry history across
// blocks, since matches may reach into an earlier block's output.
TEST(LzfseRoundTrip, MatchesReachAcrossBlocks) {
    const Bytes input = lzfse_test::makeInput(Content::farRepeat, 600000, 7);
    const Bytes stream = lzfse::encode(input);
    EXPECT_GT(lzfse_test::blockKinds(stream).size(), 3u);
    EXPECT_EQ(lzfse::decode(stream, input.size()), input);
}
