/*
 * Exchanges datagrams with a fixed list of players over one UDP socket. bind() opens the socket
 * and starts a receiver thread, which matches each sender's address against the list, counts and
 * drops strangers, and posts the rest to the main queue, where the delegate is called. The mutex
 * guards the player list and the delegate, which the receiver thread, the queued tasks and callers
 * share. Queued tasks hold the match weakly, so they do nothing once it is gone.
 */
#include "Platform/Network/UdpPeerMatch.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

namespace orvane::platform {

namespace {

// UDP's 16-bit length field keeps a datagram below this size, so a received one fits whole.
constexpr std::size_t kMaxDatagram = 65536;

// Takes the first address getaddrinfo offers. An empty host becomes the wildcard address when
// passive is set, for binding, and the loopback address otherwise.
std::optional<std::pair<sockaddr_storage, socklen_t>> resolve(const std::string& endpoint, bool passive,
                                                              std::string* error) {
    auto parts = splitEndpoint(endpoint);
    if (!parts) {
        if (error) *error = "'" + endpoint + "' is not host:port";
        return std::nullopt;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    addrinfo* result = nullptr;
    const int rc = getaddrinfo(parts->first.empty() ? nullptr : parts->first.c_str(), parts->second.c_str(), &hints,
                               &result);
    if (rc != 0 || result == nullptr) {
        if (error) *error = "'" + endpoint + "': " + gai_strerror(rc);
        return std::nullopt;
    }
    // Copied out by value, because freeaddrinfo releases the memory ai_addr points to.
    sockaddr_storage address{};
    std::memcpy(&address, result->ai_addr, result->ai_addrlen);
    const auto length = static_cast<socklen_t>(result->ai_addrlen);
    freeaddrinfo(result);
    return std::make_pair(address, length);
}

// Compares only family, port and address. A memcmp of the whole storage would also take in padding
// and, for IPv6, the flow label and scope, which can differ for the same peer.
bool sameAddress(const sockaddr_storage& a, const sockaddr_storage& b) {
    if (a.ss_family != b.ss_family) return false;
    if (a.ss_family == AF_INET) {
        const auto& x = reinterpret_cast<const sockaddr_in&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in&>(b);
        return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.ss_family == AF_INET6) {
        const auto& x = reinterpret_cast<const sockaddr_in6&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in6&>(b);
        return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    return false;
}

// IPv6 hosts get brackets so that splitEndpoint can read the text back.
std::string describe(const sockaddr_storage& address) {
    char host[INET6_ADDRSTRLEN] = {};
    unsigned port = 0;
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, host, sizeof host);
        port = ntohs(v4.sin_port);
        return std::string(host) + ":" + std::to_string(port);
    }
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &v6.sin6_addr, host, sizeof host);
    port = ntohs(v6.sin6_port);
    return "[" + std::string(host) + "]:" + std::to_string(port);
}

}  // namespace

// "[::1]:9000" gives "::1" and "9000", and ":9000" gives an empty host. An unbracketed "::1:9000"
// is refused, since more than one colon leaves the split between host and port ambiguous.
std::optional<std::pair<std::string, std::string>> splitEndpoint(const std::string& endpoint) {
    std::string host, port;
    if (!endpoint.empty() && endpoint.front() == '[') {
        const auto close = endpoint.find(']');
        if (close == std::string::npos || close + 1 >= endpoint.size() || endpoint[close + 1] != ':') return std::nullopt;
        host = endpoint.substr(1, close - 1);
        port = endpoint.substr(close + 2);
    } else {
        const auto colon = endpoint.rfind(':');
        if (colon == std::string::npos || endpoint.find(':') != colon) return std::nullopt;
        host = endpoint.substr(0, colon);
        port = endpoint.substr(colon + 1);
    }
    // At most five characters, all digits, so std::stoi below can neither throw nor overflow. Port
    // 0 passes; binding to it lets the system pick a port, which localEndpoint() then reports.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    if (std::stoi(port) > 65535) return std::nullopt;
    return std::make_pair(host, port);
}

std::shared_ptr<UdpPeerMatch> UdpPeerMatch::bind(const std::string& localEndpoint, MainQueue& queue,
                                                 std::string* error) {
    auto address = resolve(localEndpoint, true, error);
    if (!address) return nullptr;
    const int fd = ::socket(address->first.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = std::string("socket: ") + std::strerror(errno);
        return nullptr;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address->first), address->second) != 0) {
        // The message is built before close, which could overwrite errno.
        if (error) *error = "bind " + localEndpoint + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    std::shared_ptr<UdpPeerMatch> match(new UdpPeerMatch(fd, queue));
    // Started only once the shared_ptr owns the object: the receive loop calls weak_from_this(),
    // which would yield an empty pointer before that.
    match->startReceiving();
    return match;
}

UdpPeerMatch::UdpPeerMatch(int socket, MainQueue& queue) : socket_(socket), queue_(queue) {}

// The thread must be joined before the socket closes, or it could poll a descriptor number already
// reused elsewhere. The join can wait for a poll timeout of 50 ms.
UdpPeerMatch::~UdpPeerMatch() {
    receiver_.request_stop();
    if (receiver_.joinable()) receiver_.join();
    ::close(socket_);
}

std::string UdpPeerMatch::localEndpoint() const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    return describe(address);
}

// All or nothing: one endpoint that fails to resolve leaves the old list in place. Name lookup can
// block, so it runs before the mutex is taken.
bool UdpPeerMatch::setPlayers(const std::vector<std::string>& endpoints, std::string* error) {
    std::vector<Player> resolved;
    for (const auto& endpoint : endpoints) {
        auto address = resolve(endpoint, false, error);
        if (!address) return false;
        resolved.push_back({endpoint, address->first, address->second});
    }
    std::lock_guard guard(mutex_);
    players_ = std::move(resolved);
    return true;
}

std::vector<std::string> UdpPeerMatch::players() const {
    std::lock_guard guard(mutex_);
    std::vector<std::string> ids;
    for (const auto& p : players_) ids.push_back(p.id);
    return ids;
}

// A failed send does not stop the loop, so the remaining players still get the datagram. With no
// players the result is true. MSG_DONTWAIT keeps a full send buffer from blocking while the mutex
// is held.
bool UdpPeerMatch::sendDataToAllPlayersUnreliable(std::span<const std::uint8_t> data) {
    std::lock_guard guard(mutex_);
    bool ok = true;
    for (const auto& p : players_) {
        const auto sent = ::sendto(socket_, data.data(), data.size(), MSG_DONTWAIT,
                                   reinterpret_cast<const sockaddr*>(&p.address), p.length);
        if (sent < 0 || static_cast<std::size_t>(sent) != data.size()) ok = false;
    }
    return ok;
}

// Queued datagrams look up the delegate when they run, so a new one also receives those already
// waiting.
void UdpPeerMatch::setDelegate(std::weak_ptr<PeerMatchDelegate> delegate) {
    std::lock_guard guard(mutex_);
    delegate_ = std::move(delegate);
}

// Returns a copy of the id, as setPlayers may replace the list once the lock is released. If two
// ids resolve to the same address, the first in the list wins.
std::optional<std::string> UdpPeerMatch::playerFor(const sockaddr_storage& from, socklen_t) const {
    std::lock_guard guard(mutex_);
    for (const auto& p : players_) {
        if (sameAddress(p.address, from)) return p.id;
    }
    return std::nullopt;
}

void UdpPeerMatch::startReceiving() {
    // The thread holds the match only weakly, so dropping the match stops it.
    receiver_ = std::jthread([this](std::stop_token stop) { receiveLoop(stop); });
}

void UdpPeerMatch::receiveLoop(std::stop_token stop) {
    std::vector<std::uint8_t> buffer(kMaxDatagram);
    while (!stop.stop_requested()) {
        pollfd pfd{socket_, POLLIN, 0};
        // The timeout bounds how long a stop request goes unnoticed while no traffic arrives.
        const int ready = ::poll(&pfd, 1, 50);
        if (ready <= 0) continue;
        sockaddr_storage from{};
        socklen_t length = sizeof from;
        const auto received = ::recvfrom(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &length);
        // Poll can report data that is gone by the time of the read; MSG_DONTWAIT turns that into
        // an error here rather than a block. An empty datagram gives 0 and is still delivered.
        if (received < 0) continue;
        auto player = playerFor(from, length);
        if (!player) {
            ++strangers_;
            continue;
        }
        // The task runs later, when the loop may have overwritten the buffer, so it gets its own
        // copy.
        std::vector<std::uint8_t> datagram(buffer.begin(), buffer.begin() + received);
        std::weak_ptr<UdpPeerMatch> weakSelf = weak_from_this();
        queue_.post([weakSelf, datagram = std::move(datagram), player = std::move(*player)] {
            auto self = weakSelf.lock();
            if (!self) return;
            std::shared_ptr<PeerMatchDelegate> delegate;
            {
                // The lock covers only the fetch of the delegate. The call is made without it, so
                // the delegate can send or use other methods of the match that take the same
                // mutex.
                std::lock_guard guard(self->mutex_);
                delegate = self->delegate_.lock();
            }
            if (delegate) delegate->match(*self, datagram, player);
        });
    }
}

}  // namespace orvane::platform
