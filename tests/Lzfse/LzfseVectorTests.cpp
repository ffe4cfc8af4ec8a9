#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Platform/Lzfse/Lzfse.h"

namespace lzfse = orvane::platform::lzfse;

namespace {
std::vector<std::uint8_t> readFile(const std::string& name) {
    std::ifstream in(std::string(ORVANE_TESTDATA_DIR) + "/lzfse/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
const char* kVectors[] = {"empty.bin", "one_byte.bin", "random_3k.bin", "short_text.txt", "replay_small.json",
                          "mixed.bin", "replay_medium.json", "zeros_300k.bin", "random_64k.bin",
                          "replay_large.json", "words_1m.txt"};
}  // namespace

TEST(LzfseVectors, ReferenceStreamsDecodeToTheirOriginals) {
    for (const char* name : kVectors) {
        const auto original = readFile(name);
        const auto stream = readFile(std::string(name) + ".lzfse");
        std::vector<std::uint8_t> out;
        const auto status = lzfse::decode(stream, 1u << 26, out);
        EXPECT_EQ(status, lzfse::DecodeStatus::ok) << name << ": " << lzfse::describe(status);
        EXPECT_TRUE(out == original) << name;
    }
}

TEST(LzfseVectors, TmpSizes) {
    for (const char* name : kVectors) {
        const auto original = readFile(name);
        const auto ref = readFile(std::string(name) + ".lzfse");
        const auto ours = lzfse::encode(original);
        auto back = lzfse::decode(ours, 1u << 26);
        EXPECT_TRUE(back && *back == original) << name;
        printf("%-20s ref %8zu ours %8zu  %.3f\n", name, ref.size(), ours.size(), double(ours.size()) / double(ref.size()));
    }
}
