#include <gtest/gtest.h>

#include "Platform/Stores/RedisAddress.h"

using orvane::platform::RedisAddress;

TEST(RedisAddress, ParsesTheForms) {
    struct Row {
        const char* name;
        const char* text;
        RedisAddress expected;
        const char* described;
    };
    const Row rows[] = {
        {"host and port", "redis://127.0.0.1:6380/2", {"127.0.0.1", 6380, 2, "", ""}, "redis://127.0.0.1:6380/2"},
        {"defaults", "redis://cache", {"cache", 6379, 0, "", ""}, "redis://cache:6379/0"},
        {"password only", "redis://:s3cret@h:1/0", {"h", 1, 0, "", "s3cret"}, "redis://:***@h:1/0"},
        {"user and password", "redis://ann:pw@h:7000/1", {"h", 7000, 1, "ann", "pw"}, "redis://ann:***@h:7000/1"},
        {"percent-encoded password", "redis://u:p%40ss%3Aw@h:1", {"h", 1, 0, "u", "p@ss:w"}, "redis://u:***@h:1/0"},
        {"at sign kept in password", "redis://u:a@b@h:1", {"h", 1, 0, "u", "a@b"}, "redis://u:***@h:1/0"},
        {"question mark kept in password", "redis://:a?b@h:1", {"h", 1, 0, "", "a?b"}, "redis://:***@h:1/0"},
        {"slash kept in password", "redis://u:a/b@h:1/4", {"h", 1, 4, "u", "a/b"}, "redis://u:***@h:1/4"},
        {"IPv6", "redis://[::1]:6390/3", {"::1", 6390, 3, "", ""}, "redis://[::1]:6390/3"},
        {"trailing slash", "redis://h:5/", {"h", 5, 0, "", ""}, "redis://h:5/0"},
    };
    for (const Row& row : rows) {
        auto parsed = RedisAddress::parse(row.text);
        ASSERT_TRUE(parsed.has_value()) << row.name;
        EXPECT_EQ(*parsed, row.expected) << row.name;
        EXPECT_EQ(parsed->describe(), row.described) << row.name;
    }
}

TEST(RedisAddress, RefusesWhatItCannotUse) {
    const char* rows[] = {
        "embedded",  "rediss://h:1",     "redis://",      "redis://h:0",     "redis://h:70000",
        "redis://h:x", "redis://h:1/db", "redis://h:1/-1", "redis://u:%zz@h", "redis://h:1?timeout=3",
        "redis://[::1",  "redis://a:b:c",
    };
    for (const char* text : rows) EXPECT_FALSE(RedisAddress::parse(text).has_value()) << text;
}
