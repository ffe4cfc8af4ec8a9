/*
 * Packs JSON-like text as a raw deflate stream and unpacks it again. deflateRaw takes the room for
 * its output and returns an empty string when the result does not fit; inflateRaw takes the
 * largest output allowed and returns nullopt for anything but one complete stream. The tests run
 * both ways and then damage a good stream in several ways.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Deflate/Deflate.h"

using namespace orvane::platform;

namespace {
// The number in each entry is the text length so far modulo 977, so the entries vary while the
// same size always gives the same text. The last entry is cut to reach the exact length.
std::string sample(std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "{\"kind\":\"bed\",\"x\":" + std::to_string(text.size() % 977) + "},";
    text.resize(bytes);
    return text;
}
}  // namespace

TEST(RawDeflate, RoundTripsWithoutHeaderOrChecksum) {
    for (std::size_t bytes : {0u, 1u, 194u, 5000u, 65536u}) {
        const std::string input = sample(bytes);
        // The room is the input size plus 256, but at least 512. An empty input also yields a
        // non-empty stream, since deflate needs a final block, so an empty result always means
        // failure.
        const std::string packed = deflateRaw(input, input.size() + 256 < 512 ? 512 : input.size() + 256);
        ASSERT_FALSE(packed.empty()) << bytes;
        // A zlib header would start with 0x78; a raw stream has none.
        EXPECT_NE(static_cast<unsigned char>(packed[0]), 0x78u) << bytes;
        EXPECT_EQ(inflateRaw(packed, 65536), input) << bytes;
    }
}

TEST(RawDeflate, CompressionThatDoesNotFitGivesNothing) {
    EXPECT_EQ(deflateRaw(sample(4000), 8), "");
}

TEST(RawDeflate, InflateRefusesBadStreams) {
    const std::string input = sample(3000);
    const std::string packed = deflateRaw(input, 4096);
    struct Row {
        const char* name;
        std::string stream;
        std::size_t limit;
    };
    // In 0x07 the lowest bit marks the final block and the next two are 11, the reserved type. The
    // "{" of the JSON row is 0x7B, whose low bits announce a final block with fixed codes, so that
    // row can only fail on what follows.
    const Row rows[] = {
        {"empty", "", 65536},
        {"truncated", packed.substr(0, packed.size() / 2), 65536},
        {"last byte missing", packed.substr(0, packed.size() - 1), 65536},
        {"trailing bytes after the stream", packed + "xyz", 65536},
        {"reserved block type", "\x07\x00\x00", 65536},
        {"plain JSON text", "{\"flags\":{}}", 65536},
        {"output one byte over the limit", packed, input.size() - 1},
    };
    for (const auto& row : rows) EXPECT_EQ(inflateRaw(row.stream, row.limit), std::nullopt) << row.name;
    EXPECT_EQ(inflateRaw(packed, input.size()), input) << "output exactly at the limit";
}
