/*
 * Compares SHA-256 with known digests, as hex text and as raw bytes turned into hex, and checks
 * the text form of random UUIDs. The hash inputs are chosen around block boundaries and string
 * handling. The UUID test looks at the fixed characters and at repeats, since the rest is random.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Platform/Crypto/Crypto.h"

using namespace orvane::platform;

TEST(Sha256, KnownDigests) {
    struct Row {
        const char* name;
        std::string input;
        const char* hex;
    };
    // Padding needs one byte plus an 8-byte length. The 56-character row comes to 56 + 9 = 65
    // bytes, one more than a 64-byte block, and so forces a second one. The million characters
    // fill exactly 15625 blocks, leaving the padding a block of its own. The NUL row passes its
    // length of 3, as a C string would end after "a".
    const Row rows[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"embedded NUL", std::string("a\0b", 3), "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138"},
        {"million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(sha256Hex(row.input), row.hex) << row.name;
        const auto digest = sha256(row.input);
        EXPECT_EQ(hexLower(digest.data(), digest.size()), row.hex) << row.name;
    }
}

TEST(RandomUUID, Version4TextForm) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const std::string uuid = randomUUID();
        ASSERT_EQ(uuid.size(), 36u);
        for (std::size_t k : {8u, 13u, 18u, 23u}) EXPECT_EQ(uuid[k], '-') << uuid;
        // Index 14 holds the version digit. Index 19 holds the variant, whose top bits are 10,
        // leaving only 8, 9, A or B.
        EXPECT_EQ(uuid[14], '4') << uuid;
        EXPECT_NE(std::string("89AB").find(uuid[19]), std::string::npos) << uuid;
        for (char c : uuid) EXPECT_TRUE(c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << uuid;
        EXPECT_TRUE(seen.insert(uuid).second);
    }
}
