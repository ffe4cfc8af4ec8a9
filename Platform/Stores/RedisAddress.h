#pragma once
// A Redis server address written as redis://[user:password@]host[:port][/db].
// User and password may be percent-encoded; an IPv6 host is written in
// brackets. The password is kept only in memory and never shown: describe()
// masks it.

#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

struct RedisAddress {
    std::string host;
    int port = 6379;
    int database = 0;
    std::string user;      // empty: the default user
    std::string password;  // empty: no authentication

    bool operator==(const RedisAddress&) const = default;

    /// Nothing when `text` is not a redis:// address this client can use.
    static std::optional<RedisAddress> parse(std::string_view text);

    /// The address for people, with the password masked.
    std::string describe() const;
};

}  // namespace orvane::platform
