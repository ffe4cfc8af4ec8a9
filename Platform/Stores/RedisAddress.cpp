/*
 * Turns the text of a Redis address into its parts and back into a printable form, and judges
 * whether its host is this machine. Parsing takes the text apart in a fixed order: scheme,
 * credentials up to the last @, database after the slash, then host and port. The steps narrow
 * views of the caller's text, and a part is copied or decoded only once its limits are settled.
 * One bad part refuses the whole address, so no half-filled result gets out.
 */
#include "Platform/Stores/RedisAddress.h"

#include <arpa/inet.h>
#include <charconv>
#include <netinet/in.h>

namespace orvane::platform {

namespace {

std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// Undoes percent-encoding, so "p%40ss" becomes "p@ss"; a + stays a plus. A % with fewer than two
// characters after it, or with one that is not a hex digit, fails the whole text.
std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const auto hi = hexDigit(text[i + 1]);
        const auto lo = hexDigit(text[i + 2]);
        if (!hi || !lo) return std::nullopt;
        out += static_cast<char>(*hi * 16 + *lo);
        i += 2;
    }
    return out;
}

// The whole text has to be one number: from_chars stops at the first foreign character, so "12x"
// leaves end short and is refused. A leading + or space is refused too, and overflow comes back as
// an error in ec.
std::optional<int> parseNumber(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace

std::optional<RedisAddress> RedisAddress::parse(std::string_view text, std::string* whyNot) {
    auto refuse = [&](const char* reason) -> std::optional<RedisAddress> {
        if (whyNot != nullptr) *whyNot = reason;
        return std::nullopt;
    };
    RedisAddress address;
    if (text.starts_with("redis://")) {
        text.remove_prefix(std::string_view("redis://").size());
    } else if (text.starts_with("rediss://")) {
        text.remove_prefix(std::string_view("rediss://").size());
        address.tls = true;
    } else {
        return refuse("it does not begin with redis:// or rediss://");
    }

    // Credentials first: a password may hold "/" and "@"; the host part holds neither.
    std::string_view rest = text;
    // The last @ ends the credentials and the first colon in them ends the user: "me:a:b@c@host"
    // gives user "me" and password "a:b@c". A user name with a colon has to write it as %3A, which
    // works because decoding comes after the split.
    if (const auto at = text.rfind('@'); at != std::string_view::npos) {
        std::string_view credentials = text.substr(0, at);
        rest = text.substr(at + 1);
        std::string_view user = credentials;
        std::string_view password;
        if (const auto colon = credentials.find(':'); colon != std::string_view::npos) {
            user = credentials.substr(0, colon);
            password = credentials.substr(colon + 1);
        }
        auto decodedUser = percentDecode(user);
        auto decodedPassword = percentDecode(password);
        if (!decodedUser || !decodedPassword) return refuse("the user or password has a broken %-escape");
        address.user = std::move(*decodedUser);
        address.password = std::move(*decodedPassword);
    }

    // Query parameters are not supported; refuse rather than ignore them.
    if (rest.find_first_of("?#") != std::string_view::npos) return refuse("it has parameters after ? or #");
    std::string_view authority = rest;
    if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
        authority = rest.substr(0, slash);
        std::string_view db = rest.substr(slash + 1);
        if (!db.empty()) {
            auto number = parseNumber(db, 0, 1 << 20);
            if (!number) return refuse("the database after / is not a number");
            address.database = *number;
        }
    }

    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return refuse("the IPv6 host has no closing ]");
        host = authority.substr(1, close - 1);
        std::string_view afterHost = authority.substr(close + 1);
        if (!afterHost.empty()) {
            if (afterHost.front() != ':') return refuse("the IPv6 host is followed by something other than a port");
            port = afterHost.substr(1);
        }
    } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        // The split is at the last colon, so a bare "::1" leaves ":" as the host and is caught
        // here.
        if (host.find(':') != std::string_view::npos) return refuse("an IPv6 host must be written in [ ]");
    }
    if (host.empty()) return refuse("it names no host");
    address.host = std::string(host);
    // An absent port keeps the default, but "host:" is refused: port is empty, ends_with lets it
    // in, and parseNumber fails on empty text.
    if (!port.empty() || authority.ends_with(':')) {
        auto number = parseNumber(port, 1, 65535);
        if (!number) return refuse("the port is not a number from 1 to 65535");
        address.port = *number;
    }
    return address;
}

std::string RedisAddress::describe() const {
    std::string out = tls ? "rediss://" : "redis://";
    if (!user.empty() || !password.empty()) {
        out += user;
        if (!password.empty()) out += ":***";
        out += '@';
    }
    out += host.find(':') != std::string::npos ? "[" + host + "]" : host;
    out += ':' + std::to_string(port) + '/' + std::to_string(database);
    return out;
}

bool RedisAddress::onLoopback() const {
    std::string lower;
    for (char c : host) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "localhost" || lower.ends_with(".localhost")) return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
        // ::ffff:127.x.y.z
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

}  // namespace orvane::platform
