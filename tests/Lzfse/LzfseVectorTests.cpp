// The reference encoder's streams: each decodes to its original; our encoder
// round-trips each original close to the reference size; damaged copies of
// every stream fail without a crash.

#include <gtest/gtest.h>

#include "Platform/Lzfse/Lzfse.h"
#include "tests/Lzfse/LzfseTestSupport.h"

namespace lzfse = orvane::platform::lzfse;
using lzfse_test::Bytes;

namespace {

constexpr std::size_t kLimit = std::size_t{1} << 26;

struct Vector {
    const char* name;
    const char* firstBlock;  // block kind of the reference stream
    bool compressible;
};

const Vector kVectors[] = {
    {"empty.bin", "bvx-", false},
    {"one_byte.bin", "bvx-", false},
    {"random_3k.bin", "bvx-", false},
    {"short_text.txt", "bvxn", true},
    {"replay_small.json", "bvxn", true},
    {"mixed.bin", "bvx2", true},
    {"replay_medium.json", "bvx2", true},
    {"zeros_300k.bin", "bvx2", true},
    {"random_64k.bin", "bvx2", false},
    {"replay_large.json", "bvx2", true},
    {"words_1m.txt", "bvx2", true},
};

}  // namespace

TEST(LzfseVectors, ReferenceStreamsDecodeToTheirOriginals) {
    for (const auto& v : kVectors) {
        const Bytes original = lzfse_test::readVector(v.name);
        const Bytes stream = lzfse_test::readVector(std::string(v.name) + ".lzfse");
        ASSERT_EQ(lzfse_test::blockKinds(stream).front(), v.firstBlock) << v.name;
        Bytes out;
        const auto status = lzfse::decode(stream, kLimit, out);
        EXPECT_EQ(status, lzfse::DecodeStatus::ok) << v.name << ": " << lzfse::describe(status);
        EXPECT_TRUE(out == original) << v.name;
    }
}

TEST(LzfseVectors, V1FormOfTheReferenceStreamsDecodes) {
    for (const auto& v : kVectors) {
        if (std::string(v.firstBlock) != "bvx2") continue;
        const Bytes stream = lzfse_test::rewriteHeaders(lzfse_test::readVector(std::string(v.name) + ".lzfse"), true);
        ASSERT_EQ(lzfse_test::blockKinds(stream).front(), "bvx1") << v.name;
        EXPECT_EQ(lzfse::decode(stream, kLimit), lzfse_test::readVector(v.name)) << v.name;
    }
}

TEST(LzfseVectors, OurStreamsRoundTripWithinFivePercentOfTheReference) {
    for (const auto& v : kVectors) {
        const Bytes original = lzfse_test::readVector(v.name);
        const Bytes reference = lzfse_test::readVector(std::string(v.name) + ".lzfse");
        const Bytes ours = lzfse::encode(original);
        EXPECT_EQ(lzfse::decode(ours, kLimit), original) << v.name;
        if (v.compressible) {
            EXPECT_LE(static_cast<double>(ours.size()), 1.05 * static_cast<double>(reference.size())) << v.name;
        } else {
            // Incompressible data is stored: its size plus block framing.
            EXPECT_LE(ours.size(), original.size() + 12 + 8 * (original.size() / 20000 + 1)) << v.name;
        }
    }
}

TEST(LzfseVectors, EncoderPicksTheBlockKindBySizeAndGain) {
    struct Row {
        const char* name;
        std::vector<std::string> kinds;
    };
    const Row rows[] = {
        {"empty.bin", {"bvx$"}},
        {"one_byte.bin", {"bvx-", "bvx$"}},
        {"short_text.txt", {"bvxn", "bvx$"}},
        {"random_3k.bin", {"bvx-", "bvx$"}},
        {"zeros_300k.bin", {"bvx2", "bvx$"}},
        {"random_64k.bin", {"bvx-", "bvx-", "bvx$"}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(lzfse_test::blockKinds(lzfse::encode(lzfse_test::readVector(row.name))), row.kinds) << row.name;
    }
}

// Every truncation of a stream lacks its end-of-stream block.
TEST(LzfseVectors, TruncatedStreamsFail) {
    for (const auto& v : kVectors) {
        const Bytes stream = lzfse_test::readVector(std::string(v.name) + ".lzfse");
        const std::size_t step = std::max<std::size_t>(1, stream.size() / 100);
        for (std::size_t length = 0; length < stream.size(); length += (length < 64 ? 1 : step)) {
            Bytes out{1, 2, 3};
            const auto status = lzfse::decode(std::span(stream.data(), length), kLimit, out);
            EXPECT_NE(status, lzfse::DecodeStatus::ok) << v.name << " cut to " << length;
            EXPECT_TRUE(out.empty()) << v.name << " cut to " << length;
        }
    }
}

// A flipped byte in a payload may still decode (to other bytes: the format
// has no checksum), but never past the limit, never leaving partial output
// on failure, and a damaged block magic always fails.
TEST(LzfseVectors, SingleByteCorruptionsFailCleanly) {
    for (const auto& v : kVectors) {
        const Bytes original = lzfse_test::readVector(v.name);
        const Bytes stream = lzfse_test::readVector(std::string(v.name) + ".lzfse");
        // Every byte of the first headers, then a sample of the payloads.
        const std::size_t step = std::max<std::size_t>(1, stream.size() / 32);
        for (std::size_t at = 0; at < stream.size(); at += (at < 256 ? 1 : step)) {
            for (std::uint8_t flip : {0x01, 0xFF}) {
                Bytes damaged = stream;
                damaged[at] ^= flip;
                Bytes out;
                const auto status = lzfse::decode(damaged, original.size() + 4096, out);
                if (status == lzfse::DecodeStatus::ok) {
                    EXPECT_LE(out.size(), original.size() + 4096) << v.name << " at " << at;
                } else {
                    EXPECT_TRUE(out.empty()) << v.name << " at " << at;
                }
                if (at < 4) {
                    EXPECT_NE(status, lzfse::DecodeStatus::ok) << v.name << " magic byte " << at;
                }
            }
        }
    }
}
