/*
 * Checks Base64 in three directions: standard encoding with padding, the URL-safe form without it,
 * and decoding of the standard form only. One table runs all three on the same input, and a second
 * lists texts that decoding must refuse with nullopt instead of repairing.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Base64/Base64.h"

using namespace orvane::platform;

TEST(Base64, Rfc4648Vectors) {
    struct Row {
        const char* input;
        const char* standard;
        const char* urlSafe;
    };
    const Row rows[] = {
        {"", "", ""},           {"f", "Zg==", "Zg"},         {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"}, {"foob", "Zm9vYg==", "Zm9vYg"}, {"fooba", "Zm9vYmE=", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/", "-_-_"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(base64Encode(row.input), row.standard) << row.input;
        EXPECT_EQ(base64UrlEncodeUnpadded(row.input), row.urlSafe) << row.input;
        EXPECT_EQ(base64Decode(row.standard), row.input) << row.input;
    }
    // This covers the NUL byte, which the C strings in the table cannot carry. 256 bytes are one
    // more than a multiple of 3, so the text ends in two padding characters.
    std::string allBytes;
    for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<char>(i));
    EXPECT_EQ(base64Decode(base64Encode(allBytes)), allBytes);
}

TEST(Base64, StrictDecoding) {
    struct Row {
        const char* name;
        const char* text;
    };
    // The rows of 4 or 8 characters satisfy the length rule, so they have to be refused for their
    // content or for where the padding stands.
    const Row rows[] = {
        {"length not a multiple of 4", "Zm9"},
        {"single data character", "Z==="},
        {"URL-safe alphabet", "-_-_"},
        {"inner space", "Zm9 v"},
        {"line break", "Zm9v\nYmFy"},
        {"padding in the middle", "Zg==Zm9v"},
        {"three padding characters", "Z===Zm9v"},
        {"non-ASCII byte", "Zm9\xC3"},
    };
    for (const auto& row : rows) EXPECT_EQ(base64Decode(row.text), std::nullopt) << row.name;
}
