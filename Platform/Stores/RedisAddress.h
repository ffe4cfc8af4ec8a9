#pragma once
// A Redis server address written as redis://[user:password@]host[:port][/db],
// or rediss://… for Redis over TLS. User and password may be
// percent-encoded; an IPv6 host is written in brackets. The password is kept
// only in memory and never shown: describe() masks it, and the reasons parse()
// gives for refusing an address never quote the text.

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
    bool tls = false;      // rediss://

    bool operator==(const RedisAddress&) const = default;

    /// Nothing when `text` is not a redis:// or rediss:// address this client
    /// can use; then `whyNot`, when given, says what is wrong with it.
    static std::optional<RedisAddress> parse(std::string_view text, std::string* whyNot = nullptr);

    /// The address for people, with the password masked.
    std::string describe() const;

    /// Whether the host is this machine (localhost, 127.0.0.0/8, ::1), so
    /// that nothing sent to it crosses a network.
    bool onLoopback() const;
};

}  // namespace orvane::platform
