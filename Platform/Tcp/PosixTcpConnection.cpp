#include "Platform/Tcp/PosixTcpConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "Platform/Tcp/MainQueueHandOff.h"

namespace orvane::platform {

// ============================================================================
// [SECTION] Helpers
// ============================================================================

std::string describeSocketAddress(const sockaddr_storage& address) {
    char host[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, host, sizeof host);
        return std::string(host) + ":" + std::to_string(ntohs(v4.sin_port));
    }
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        // An IPv4 peer on an IPv6 socket appears in mapped form, with its address in the last 4 of
        // the 16 bytes. It is printed as plain IPv4, so the same peer reads alike on both kinds of
        // socket.
        if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
            ::inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], host, sizeof host);
            return std::string(host) + ":" + std::to_string(ntohs(v6.sin6_port));
        }
        ::inet_ntop(AF_INET6, &v6.sin6_addr, host, sizeof host);
        // The brackets keep the address's own colons apart from the one before the port.
        return "[" + std::string(host) + "]:" + std::to_string(ntohs(v6.sin6_port));
    }
    return "";
}

TcpError tcpErrorFromErrno(int code) { return TcpError{code, std::strerror(code)}; }

// ============================================================================
// [SECTION] Reactor-side state
// ============================================================================

struct PosixTcpConnection::Core : std::enable_shared_from_this<Core> {
    struct PendingReceive {
        std::size_t minimum;
        std::size_t maximum;
        ReceiveCompletion completion;
        std::vector<std::uint8_t> content;
    };
    struct PendingSend {
        std::vector<std::uint8_t> bytes;
        // How many of the bytes the kernel has already taken; sending resumes from here.
        std::size_t offset;
        SendCompletion completion;
    };

    PosixSocketReactor& reactor = PosixSocketReactor::shared();

    // Set at construction, then read-only.
    std::string host;
    std::uint16_t port = 0;
    std::string remote;

    // Main thread only.
    StateHandler stateHandler;

    const std::shared_ptr<MainQueueHandOff> handOff = std::make_shared<MainQueueHandOff>();

    // Reactor thread only.
    int fd = -1;
    // 0 means no watch, which works because the reactor's ids start at 1.
    std::uint64_t watchId = 0;
    bool started = false;
    bool connecting = false;
    // The peer has finished sending. Writing may still go on, so this is kept apart from failure.
    bool ended = false;
    std::optional<TcpError> failure;
    std::deque<PendingReceive> receives;
    std::deque<PendingSend> sends;

    bool isCancelled() const { return handOff->cancelled(); }
    void deliver(std::function<void()> job) { handOff->post(std::move(job)); }

    void reportState(TcpState state, std::optional<TcpError> error) {
        deliver([self = shared_from_this(), state, error] {
            if (self->stateHandler) self->stateHandler(state, error);
        });
    }

    // -- Reactor thread -----------------------------------------------------

    void begin() {
        // A second start() does nothing, and neither does one whose job runs after that of
        // cancel().
        if (started || fd == -2) return;
        started = true;
        if (fd >= 0) {
            // Watched for nothing at first; serve() below asks for the events the queued requests
            // need.
            watchId = reactor.watch(fd, 0, [self = shared_from_this()](std::uint32_t ev) { self->onEvents(ev); });
            // Posted before serve(), so the state handler hears of ready before any completion
            // runs.
            reportState(TcpState::ready, std::nullopt);
            serve();
            return;
        }
        reportState(TcpState::preparing, std::nullopt);
        resolveAndConnect();
    }

    void resolveAndConnect() {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // Numeric only, so this call parses the text and never asks a name server; a host name
        // makes it fail and go on to the thread below.
        hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
        const std::string service = std::to_string(port);
        addrinfo* found = nullptr;
        if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) == 0) {
            connectTo(found);
            ::freeaddrinfo(found);
            return;
        }
        // A name may take seconds to resolve: never on the reactor thread.
        std::thread([self = shared_from_this(), service] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* result = nullptr;
            const int rc = ::getaddrinfo(self->host.c_str(), service.c_str(), &hints, &result);
            // The list is handed over with the job and freed there, once connectTo() has walked
            // it.
            self->reactor.run([self, rc, result] {
                if (rc != 0) {
                    // The code here is a getaddrinfo result, not an errno value, so strerror()
                    // would give the wrong text for it.
                    self->fail(TcpError{rc, std::string("cannot resolve ") + self->host + ": " + ::gai_strerror(rc)});
                } else {
                    self->connectTo(result);
                }
                if (result) ::freeaddrinfo(result);
            });
        }).detach();
    }

    void connectTo(const addrinfo* address) {
        if (fd == -2) return;  // cancelled while resolving
        // Reported only if the address list is empty; otherwise a failing step below replaces it.
        int lastError = ECONNREFUSED;
        for (const addrinfo* a = address; a != nullptr; a = a->ai_next) {
            const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (s < 0) {
                lastError = errno;
                continue;
            }
            // EINPROGRESS is the usual answer of a non-blocking connect. An immediate success
            // takes the same path, as the socket is then writable and the first event completes
            // it.
            if (::connect(s, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) {
                fd = s;
                connecting = true;
                watchId =
                    reactor.watch(fd, EPOLLOUT, [self = shared_from_this()](std::uint32_t ev) { self->onEvents(ev); });
                return;
            }
            // Saved before close(), which may change errno.
            lastError = errno;
            ::close(s);
        }
        fail(tcpErrorFromErrno(lastError));
    }

    void onEvents(std::uint32_t events) {
        if (connecting) {
            // A finished connect leaves its outcome in SO_ERROR: 0 for success, otherwise the
            // errno value that fail() reports.
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                fail(tcpErrorFromErrno(error));
                return;
            }
            if (!(events & (EPOLLOUT | EPOLLERR | EPOLLHUP))) return;
            connecting = false;
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            reportState(TcpState::ready, std::nullopt);
        }
        // Reads and writes are both tried whatever the event was; one that is not ready just
        // returns on EAGAIN.
        serve();
    }

    /// Does every read and write the socket allows now, then waits for the rest.
    void serve() {
        if (fd == -1 || connecting) return;  // not connected yet
        if (fd >= 0) {
            readWhatIsAsked();
            writeWhatIsQueued();
        }
        // Also reached when a request arrives after the socket is gone: it is answered with the
        // stored failure instead of waiting forever.
        if (failure || fd < 0) {
            // A failed connection is done for: answer what is left and let
            // the descriptor go now rather than when the owner cancels.
            finishPending();
            closeSocket();
            return;
        }
        // Only what a queued request needs is waited for. With no receive pending, incoming bytes
        // stay in the kernel's buffer, which slows the sender down; waiting for EPOLLIN anyway
        // would wake the thread over and over.
        std::uint32_t wanted = 0;
        if (!receives.empty() && !ended && !failure) wanted |= EPOLLIN;
        if (!sends.empty() && !failure) wanted |= EPOLLOUT;
        reactor.change(watchId, wanted);
    }

    void completeReceive(PendingReceive& r, bool isComplete, std::optional<TcpError> error) {
        deliver([completion = std::move(r.completion), content = std::move(r.content), isComplete, error]() mutable {
            completion(std::move(content), isComplete, error);
        });
    }

    void readWhatIsAsked() {
        while (!receives.empty()) {
            auto& r = receives.front();
            // Once the stream has ended or failed, each remaining receive is answered in turn,
            // along with any bytes it had gathered below its minimum.
            if (failure || ended) {
                completeReceive(r, ended, failure);
                receives.pop_front();
                continue;
            }
            const std::size_t have = r.content.size();
            // Grown to the maximum so recv() can append, then cut back to what arrived. With
            // minimum 4 and maximum 10, a first read of 3 bytes is kept and the loop reads again
            // with room for 7; 2 more make 5, which completes the receive.
            r.content.resize(r.maximum);
            const auto n = ::recv(fd, r.content.data() + have, r.maximum - have, MSG_DONTWAIT);
            if (n > 0) {
                r.content.resize(have + static_cast<std::size_t>(n));
                if (r.content.size() >= r.minimum) {
                    completeReceive(r, false, std::nullopt);
                    receives.pop_front();
                }
                continue;
            }
            r.content.resize(have);
            // There is always room for at least one byte, because an unfinished receive holds less
            // than its minimum, so 0 can only mean the end of the stream.
            if (n == 0) {
                ended = true;
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            if (errno == EINTR) continue;
            // The loop goes on and hands this failure to the waiting receives; serve() then closes
            // the socket.
            failure = tcpErrorFromErrno(errno);
            reportState(TcpState::failed, failure);
        }
    }

    void writeWhatIsQueued() {
        while (!sends.empty()) {
            auto& s = sends.front();
            if (failure) {
                if (s.completion) deliver([c = std::move(s.completion), e = failure] { c(e); });
                sends.pop_front();
                continue;
            }
            // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a
            // SIGPIPE, which by default ends the process.
            const auto n =
                ::send(fd, s.bytes.data() + s.offset, s.bytes.size() - s.offset, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0) {
                // The kernel may take only part: of 1000 bytes with 600 taken, the next call sends
                // the 400 from offset 600. An empty message completes at once, as 0 equals its
                // size.
                s.offset += static_cast<std::size_t>(n);
                if (s.offset == s.bytes.size()) {
                    if (s.completion) deliver([c = std::move(s.completion)] { c(std::nullopt); });
                    sends.pop_front();
                }
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            if (errno == EINTR) continue;
            failure = tcpErrorFromErrno(errno);
            reportState(TcpState::failed, failure);
        }
    }

    void fail(TcpError error) {
        // Set first because finishPending() passes it to the waiting requests, and it stays set to
        // answer later ones.
        failure = error;
        connecting = false;
        reportState(TcpState::failed, error);
        finishPending();
        closeSocket();
    }

    void finishPending() {
        for (auto& r : receives) completeReceive(r, ended, failure);
        receives.clear();
        // The fallback serves a close without a failure, as after cancel().
        const auto error = failure.value_or(tcpErrorFromErrno(ECANCELED));
        for (auto& s : sends) {
            if (s.completion) deliver([c = std::move(s.completion), error] { c(error); });
        }
        sends.clear();
    }

    void closeSocket() {
        // Must come before close(), as the reactor still needs the open descriptor to take it out
        // of epoll. It also drops the handler, whose shared pointer would otherwise keep this Core
        // alive.
        if (watchId != 0) reactor.unwatch(watchId);
        watchId = 0;
        if (fd >= 0) ::close(fd);
        // -2 marks a socket that is gone for good (cancelled or failed).
        fd = -2;
    }
};

// ============================================================================
// [SECTION] Handle
// ============================================================================

PosixTcpConnection::PosixTcpConnection(int fd, std::string remote) : core_(std::make_shared<Core>()) {
    // Takes over a descriptor that must already be connected: begin() reports it ready without
    // checking. closeSocket() closes it later.
    core_->fd = fd;
    core_->remote = std::move(remote);
}

PosixTcpConnection::PosixTcpConnection(std::string host, std::uint16_t port) : core_(std::make_shared<Core>()) {
    core_->host = std::move(host);
    core_->port = port;
    core_->remote = core_->host + ":" + std::to_string(port);
}

// The socket may close a little later, on the reactor thread; the Core lives on until then.
PosixTcpConnection::~PosixTcpConnection() { cancel(); }

void PosixTcpConnection::setStateHandler(StateHandler handler) { core_->stateHandler = std::move(handler); }

void PosixTcpConnection::start(MainQueue& queue) {
    if (!core_->handOff->attach(queue)) return;
    core_->reactor.run([core = core_] { core->begin(); });
}

void PosixTcpConnection::send(std::vector<std::uint8_t> message, SendCompletion completion) {
    // After cancel() the message is dropped and its completion is never called.
    if (core_->isCancelled()) return;
    core_->reactor.run([core = core_, message = std::move(message), completion = std::move(completion)]() mutable {
        core->sends.push_back({std::move(message), 0, std::move(completion)});
        // Before start() the message just waits in the queue, and begin() or the finished connect
        // sends it.
        if (core->started) core->serve();
    });
}

void PosixTcpConnection::receive(std::size_t minimumLength, std::size_t maximumLength, ReceiveCompletion completion) {
    if (core_->isCancelled()) return;
    if (maximumLength == 0) maximumLength = 1;
    // Clamped to 1 <= minimum <= maximum, which readWhatIsAsked() relies on: 0 and 0 become 1 and
    // 1, while 10 and 4 become 4 and 4.
    minimumLength = std::min(std::max<std::size_t>(minimumLength, 1), maximumLength);
    core_->reactor.run([core = core_, minimumLength, maximumLength, completion = std::move(completion)]() mutable {
        core->receives.push_back({minimumLength, maximumLength, std::move(completion), {}});
        if (core->started) core->serve();
    });
}

void PosixTcpConnection::cancel() {
    if (!core_->handOff->cancel()) return;
    core_->reactor.run([core = core_] {
        core->receives.clear();
        core->sends.clear();
        core->closeSocket();
    });
}

std::string PosixTcpConnection::remoteEndpoint() const { return core_->remote; }

std::shared_ptr<TcpConnection> makeTcpConnection(std::string host, std::uint16_t port) {
    return std::make_shared<PosixTcpConnection>(std::move(host), port);
}

}  // namespace orvane::platform
