/*
 * Runs isOpenableWebAddress over a table of addresses: complete http and https ones with a host
 * pass, while other schemes, missing parts, spaces, control characters and a bad port are refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Http/WebAddress.h"

using orvane::platform::isOpenableWebAddress;

TEST(WebAddress, OnlyCompleteWebAddressesCanBeOpened) {
    struct Row {
        const char* name;
        // A std::string can hold the NUL row whole: its length of 25 counts 23 bytes before the
        // NUL, the NUL and the "b". Cut at the NUL, the text would look like a complete address.
        std::string text;
        bool openable;
    };
    const Row rows[] = {
        {"https preview", "https://orvane.studio/app/trailwick3d", true},
        {"http with a port", "http://127.0.0.1:8080/app/x", true},
        {"with a query and fragment", "https://orvane.studio/app/x?ref=hub#top", true},
        {"upper-case scheme", "HTTPS://orvane.studio/app/x", true},
        {"IPv6 host", "https://[::1]/app/x", true},
        {"empty", "", false},
        {"no scheme", "orvane.studio/app/trailwick3d", false},
        {"a relative path", "/app/trailwick3d", false},
        {"a space in the host", "https://orvane studio/app/x", false},
        {"a space in the path", "https://orvane.studio/app/trail wick", false},
        {"no host", "https://", false},
        {"no host before the path", "https://:443/app/x", false},
        {"unclosed IPv6 host", "https://[::1/app/x", false},
        {"not a web scheme", "mailto:hub@orvane.studio", false},
        {"a deep link", "trailwick3d://open", false},
        {"a control character", "https://orvane.studio/app/\nx", false},
        {"a NUL inside", std::string("https://orvane.studio/a\0b", 25), false},
        {"a bad port", "https://orvane.studio:99999/app/x", false},
    };
    for (const auto& row : rows) EXPECT_EQ(isOpenableWebAddress(row.text), row.openable) << row.name;
}
