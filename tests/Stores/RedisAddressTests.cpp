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
        {"TLS",
         "rediss://ann:pw@cache.example:6380/1",
         {"cache.example", 6380, 1, "ann", "pw", true},
         "rediss://ann:***@cache.example:6380/1"},
        {"TLS defaults", "rediss://[::1]", {"::1", 6379, 0, "", "", true}, "rediss://[::1]:6379/0"},
    };
    for (const Row& row : rows) {
        auto parsed = RedisAddress::parse(row.text);
        ASSERT_TRUE(parsed.has_value()) << row.name;
        EXPECT_EQ(*parsed, row.expected) << row.name;
        EXPECT_EQ(parsed->describe(), row.described) << row.name;
    }
}

TEST(RedisAddress, RefusesWhatItCannotUseAndSaysWhyWithoutQuotingIt) {
    struct Row {
        const char* text;
        const char* why;
    };
    const Row rows[] = {
        {"embedded", "it does not begin with redis:// or rediss://"},
        {"redis:/h:1", "it does not begin with redis:// or rediss://"},
        {"redis://", "it names no host"},
        {"rediss://:pw@:6379", "it names no host"},
        {"redis://h:0", "the port is not a number from 1 to 65535"},
        {"redis://h:70000", "the port is not a number from 1 to 65535"},
        {"rediss://:pw@h:x", "the port is not a number from 1 to 65535"},
        {"redis://h:1/db", "the database after / is not a number"},
        {"redis://h:1/-1", "the database after / is not a number"},
        {"redis://u:%zz@h", "the user or password has a broken %-escape"},
        {"redis://h:1?timeout=3", "it has parameters after ? or #"},
        {"redis://[::1", "the IPv6 host has no closing ]"},
        {"redis://[::1]x", "the IPv6 host is followed by something other than a port"},
        {"redis://a:b:c", "an IPv6 host must be written in [ ]"},
    };
    for (const Row& row : rows) {
        std::string why;
        EXPECT_FALSE(RedisAddress::parse(row.text, &why).has_value()) << row.text;
        EXPECT_EQ(why, row.why) << row.text;
        EXPECT_FALSE(RedisAddress::parse(row.text).has_value()) << row.text << " without a reason asked";
    }
}

TEST(RedisAddress, KnowsWhichHostsAreThisMachine) {
    struct Row {
        const char* host;
        bool loopback;
    };
    const Row rows[] = {
        {"localhost", true},
        {"LocalHost", true},
        {"db.localhost", true},
        {"127.0.0.1", true},
        {"127.8.9.10", true},
        {"::1", true},
        {"::ffff:127.0.0.1", true},
        {"128.0.0.1", false},
        {"10.0.0.2", false},
        {"::ffff:10.0.0.2", false},
        {"cache.example", false},
        {"localhost.example", false},
        {"127.0.0.1.nip.example", false},
    };
    for (const Row& row : rows) {
        RedisAddress address;
        address.host = row.host;
        EXPECT_EQ(address.onLoopback(), row.loopback) << row.host;
    }
}
