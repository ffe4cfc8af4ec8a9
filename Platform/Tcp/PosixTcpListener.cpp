// TcpListener over a non-blocking POSIX socket served by the socket reactor.

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Platform/Tcp/MainQueueHandOff.h"
#include "Platform/Tcp/PosixSocketReactor.h"
#include "Platform/Tcp/PosixTcpConnection.h"
#include "Platform/Tcp/Tcp.h"

namespace orvane::platform {

namespace {

// The handle keeps only the port and a shared Core. Jobs and the reactor's watch hold the Core,
// not the handle, so the owner may drop the handle while reactor work is still under way.
class PosixTcpListener final : public TcpListener {
 public:
    PosixTcpListener(int fd, std::uint16_t port) : core_(std::make_shared<Core>()) {
        core_->fd = fd;
        port_ = port;
    }
    // The watch set in begin() holds a reference to the Core, so letting go of core_ alone would
    // not end it; cancel() has to run here.
    ~PosixTcpListener() override { cancel(); }

    void setStateHandler(StateHandler handler) override { core_->stateHandler = std::move(handler); }
    void setNewConnectionHandler(NewConnectionHandler handler) override {
        core_->newConnectionHandler = std::move(handler);
    }

    void start(MainQueue& queue) override {
        if (!core_->handOff->attach(queue)) return;
        // Captures the Core rather than this, since the listener may be destroyed before the
        // reactor gets to the job.
        core_->reactor.run([core = core_] { core->begin(); });
    }

    // May be called explicitly and then again by the destructor; closeSocket() does nothing the
    // second time. The close is handed to the reactor because fd belongs to its thread once
    // started.
    void cancel() override {
        if (!core_->handOff->cancel()) return;
        core_->reactor.run([core = core_] { core->closeSocket(); });
    }

    std::uint16_t port() const override { return port_; }

 private:
    struct Core : std::enable_shared_from_this<Core> {
        PosixSocketReactor& reactor = PosixSocketReactor::shared();
        StateHandler stateHandler;                  // main thread
        NewConnectionHandler newConnectionHandler;  // main thread
        const std::shared_ptr<MainQueueHandOff> handOff = std::make_shared<MainQueueHandOff>();
        int fd = -1;  // reactor thread from start() on
        std::uint64_t watchId = 0;
        // Held open so that running out of descriptors can still be answered
        // by accepting and closing, instead of the socket staying readable
        // and the reactor spinning on it.
        int spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

        // Closes only the spare; the listening socket is closed through closeSocket().
        ~Core() {
            if (spare >= 0) ::close(spare);
        }

        void deliver(std::function<void()> job) { handOff->post(std::move(job)); }

        void reportState(TcpState state, std::optional<TcpError> error) {
            deliver([self = shared_from_this(), state, error] {
                // The handler is looked up when the job runs, not when it is posted, so
                // stateHandler is read on the main thread only.
                if (self->stateHandler) self->stateHandler(state, error);
            });
        }

        void begin() {
            if (fd < 0) return;
            watchId = reactor.watch(fd, EPOLLIN, [self = shared_from_this()](std::uint32_t) { self->acceptAll(); });
            reportState(TcpState::ready, std::nullopt);
        }

        // Accepts until the queue of waiting connections is empty, which accept4 reports as
        // EAGAIN. A continue inside the switch goes on with this loop, and closeSocket() ends it
        // by setting fd to -1.
        void acceptAll() {
            while (fd >= 0) {
                sockaddr_storage peer{};
                socklen_t length = sizeof peer;
                const int s = ::accept4(fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (s >= 0) {
                    int one = 1;
                    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    std::shared_ptr<TcpConnection> connection =
                        std::make_shared<PosixTcpConnection>(s, describeSocketAddress(peer));
                    // The job shares ownership of the connection. If no handler is set, or the
                    // handler does not keep it, the last reference goes with the job and dropping
                    // the handle cancels the connection.
                    deliver([self = shared_from_this(), connection] {
                        if (self->newConnectionHandler) self->newConnectionHandler(connection);
                    });
                    continue;
                }
                switch (errno) {
                    // The two names may be the same number, and a switch cannot hold the same case
                    // twice, hence the preprocessor check.
                    case EAGAIN:
#if EAGAIN != EWOULDBLOCK
                    case EWOULDBLOCK:
#endif
                        return;
                    // These concern one call or one incoming connection, not the listening socket,
                    // so the next accept is tried at once.
                    case EINTR:
                    case ECONNABORTED:
                    case EPROTO:
                    case EPERM:
                        continue;
                    case EMFILE:
                    case ENFILE:
                    case ENOBUFS:
                    case ENOMEM:
                        shedOneConnection();
                        // Without a spare there is no descriptor left to shed with, so looping on
                        // would meet the same error again; wait for the next event instead.
                        if (spare < 0) return;
                        continue;
                    default: {
                        // errno is copied first, because the close that follows may overwrite it.
                        const auto error = tcpErrorFromErrno(errno);
                        closeSocket();
                        reportState(TcpState::failed, error);
                        return;
                    }
                }
            }
        }

        // Closing the spare frees one descriptor, accept4 takes the waiting connection with it,
        // and closing that makes room to reopen the spare. The peer sees its connection closed
        // instead of hanging in the queue. If the reopen fails, spare stays -1 and acceptAll()
        // stops.
        void shedOneConnection() {
            if (spare < 0) return;
            ::close(spare);
            spare = -1;
            const int s = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (s >= 0) ::close(s);
            spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        }

        void closeSocket() {
            // The watch goes before the descriptor is closed, as the system may give the same
            // number to the next file or socket opened.
            if (watchId != 0) reactor.unwatch(watchId);
            watchId = 0;
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
    };

    std::shared_ptr<Core> core_;
    std::uint16_t port_ = 0;
};

// Returns a bound, listening descriptor that the caller owns, or -1 with `error` filled in when it
// is not null.
int openListeningSocket(int family, std::uint16_t port, TcpError* error) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = tcpErrorFromErrno(errno);
        return -1;
    }
    // Must be set before bind; lets a restarted program take its port again while old connections
    // linger in TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET6) {
        // Turns off IPv6-only mode, whose default is a system setting, so that this one socket
        // takes IPv4 peers too.
        int zero = 0;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
        auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_any;
        v6.sin6_port = htons(port);
        length = sizeof v6;
    } else {
        auto& v4 = reinterpret_cast<sockaddr_in&>(address);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_ANY);
        v4.sin_port = htons(port);
        length = sizeof v4;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        // Read before close, which may change errno.
        if (error) *error = tcpErrorFromErrno(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::shared_ptr<TcpListener> makeTcpListener(std::uint16_t port, TcpError* error) {
    // Dual-stack where the machine has IPv6, plain IPv4 where it has not.
    int fd = openListeningSocket(AF_INET6, port, error);
    // Any IPv6 failure leads here, and a second failure overwrites the first error. When IPv4
    // succeeds, `error` still holds the IPv6 failure, so callers must judge success by the
    // returned pointer.
    if (fd < 0) fd = openListeningSocket(AF_INET, port, error);
    if (fd < 0) return nullptr;
    // Asks the system for the port actually bound: with `port` 0 it picks one, say 49152, and
    // port() must return that instead of 0.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    const std::uint16_t boundPort = bound.ss_family == AF_INET6
                                        ? ntohs(reinterpret_cast<sockaddr_in6&>(bound).sin6_port)
                                        : ntohs(reinterpret_cast<sockaddr_in&>(bound).sin_port);
    return std::make_shared<PosixTcpListener>(fd, boundPort);
}

}  // namespace orvane::platform
