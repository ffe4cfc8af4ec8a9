// The crate's two compressions: the LZ4 chunk wrapper and the integer
// delta coding, each against hand-built inputs.

#include <gtest/gtest.h>

#include <lz4.h>

#include <numeric>

#include "Platform/Usd/CrateCompression.h"

namespace {

using namespace orvane::platform::usd;

// Makes a bare LZ4 block with no size in front. The buffer starts at the worst-case size and is
// then cut to what was written.
std::vector<std::uint8_t> lz4Block(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(data.size()))));
    const int size = LZ4_compress_default(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(out.data()),
                                          static_cast<int>(data.size()), static_cast<int>(out.size()));
    out.resize(static_cast<std::size_t>(size));
    return out;
}

// A repeatable pattern with a period of 13 bytes (0, 7, 1, 8, ...), so the data compresses well
// and a misplaced byte shows up.
std::vector<std::uint8_t> sample(std::size_t size) {
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>((i * 7) % 13);
    return data;
}

TEST(CrateBlocks, OneBlockAndSeveralChunksDecompress) {
    const auto data = sample(5000);
    // A leading 0 means that one block fills the rest of the input.
    std::vector<std::uint8_t> single{0};
    const auto block = lz4Block(data);
    single.insert(single.end(), block.begin(), block.end());
    EXPECT_EQ(decompressCrateBlocks(single, data.size()), data);

    // Two chunks, each a 32-bit size and a block.
    const std::vector<std::uint8_t> first(data.begin(), data.begin() + 3000), second(data.begin() + 3000, data.end());
    // A leading count other than 0 gives the number of chunks that follow.
    std::vector<std::uint8_t> chunked{2};
    for (const auto& part : {first, second}) {
        const auto b = lz4Block(part);
        const auto n = static_cast<std::uint32_t>(b.size());
        // Writes the size low byte first: 300 would become 0x2C, 0x01, 0, 0.
        for (int i = 0; i < 4; ++i) chunked.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
        chunked.insert(chunked.end(), b.begin(), b.end());
    }
    EXPECT_EQ(decompressCrateBlocks(chunked, data.size()), data);
}

TEST(CrateBlocks, WrongSizesAndDamageAreRefused) {
    const auto data = sample(4000);
    std::vector<std::uint8_t> wrapped{0};
    const auto block = lz4Block(data);
    wrapped.insert(wrapped.end(), block.begin(), block.end());
    EXPECT_FALSE(decompressCrateBlocks(wrapped, data.size() + 1)) << "claimed size larger than the data";
    EXPECT_FALSE(decompressCrateBlocks(wrapped, data.size() - 1)) << "claimed size smaller than the data";
    EXPECT_FALSE(decompressCrateBlocks(wrapped, std::size_t{1} << 40)) << "absurd size is not allocated";
    EXPECT_FALSE(decompressCrateBlocks(std::span<const std::uint8_t>(wrapped).first(wrapped.size() / 2), data.size()));
    // Claims three chunks, the first of 0x7FFFFFFF bytes, with only two bytes left after the size.
    std::vector<std::uint8_t> badChunk{3, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2};
    EXPECT_FALSE(decompressCrateBlocks(badChunk, 10)) << "chunk size beyond the input";
    // Empty input lacks even the leading count byte, so it is refused although no output is asked
    // for.
    EXPECT_FALSE(decompressCrateBlocks({}, 0));
}

// Coded form: common value, 2-bit codes (4 per byte, low bits first), then
// the deltas that are not the common one.
struct IntegerCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // Chooses 64-bit integers, with an 8-byte common value and wider deltas, instead of 32-bit
    // ones.
    bool wide;
    std::vector<std::uint8_t> coded;
    std::vector<std::int64_t> expected;
};

class CrateIntegerCoding : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(CrateIntegerCoding, DecodesDeltas) {
    const IntegerCase& c = GetParam();
    // The coded bytes do not hold the number of integers, so the caller has to supply it.
    auto decoded = decodeCrateIntegers(c.coded, c.expected.size(), c.wide);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, c.expected);
}

// Each value is the previous one plus its delta, starting from 0. In EveryWidth32 the codes read
// 0, 1, 2, 3 from the low bits up: common 2 gives 2, -5 gives -3, 300 gives 297 and -70000 gives
// -69703. In EveryWidth64 they read 1, 2, 3, 0: -1, then +65536 to 65535, then +2^56, then the
// common 0, which repeats the value.
INSTANTIATE_TEST_SUITE_P(
    Usdc, CrateIntegerCoding,
    ::testing::Values(
        // Common delta 1 for all: 0 1 2 3 → 1 2 3 4.
        IntegerCase{"AllCommon", false, {1, 0, 0, 0, 0b00000000}, {1, 2, 3, 4}},
        // Codes: common, int8 (-5), int16 (300), int32 (-70000).
        IntegerCase{"EveryWidth32",
                    false,
                    {2, 0, 0, 0, 0b11100100, 0xFB, 0x2C, 0x01, 0x90, 0xEE, 0xFE, 0xFF},
                    {2, -3, 297, 297 - 70000}},
        // 64-bit: small is int16, medium int32, large int64.
        IntegerCase{"EveryWidth64",
                    true,
                    {0, 0, 0, 0, 0, 0, 0, 0, 0b00111001, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0x01},
                    {-1, 65535, (std::int64_t{1} << 56) + 65535, (std::int64_t{1} << 56) + 65535}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CrateIntegerCoding, ShortInputIsRefused) {
    // Cut off inside the third integer: 0xFB serves the int8, but the int16 finds only one of its
    // two bytes.
    const std::vector<std::uint8_t> coded{2, 0, 0, 0, 0b11100100, 0xFB, 0x2C};
    EXPECT_FALSE(decodeCrateIntegers(coded, 4, false));
    // A million integers would need 250,000 bytes of codes.
    EXPECT_FALSE(decodeCrateIntegers(coded, 1'000'000, false)) << "more integers than codes";
}

TEST(CrateIntegerCoding, CompressedRoundTripThroughTheWrapper) {
    // 1000 integers all one apart: a common delta and nothing else.
    std::vector<std::uint8_t> coded{1, 0, 0, 0};
    // 1000 integers at four codes per byte take 250 bytes; zero codes all mean the common delta,
    // so no further deltas follow.
    coded.resize(4 + 250, 0);
    std::vector<std::uint8_t> wrapped{0};
    const auto block = lz4Block(coded);
    wrapped.insert(wrapped.end(), block.begin(), block.end());
    auto decoded = decompressCrateIntegers(wrapped, 1000, false);
    ASSERT_TRUE(decoded);
    std::vector<std::int64_t> expected(1000);
    // The sum starts at 0 and the delta is added before the first value, so the run is 1 to 1000
    // and not 0 to 999.
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(*decoded, expected);
}

}  // namespace
