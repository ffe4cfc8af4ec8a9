#pragma once
// TCP as the kit sees it: a listener on a port that hands out incoming
// connections, and connections that start, send whole messages, receive
// chunks with an end-of-stream flag, and cancel.
//
// Every handler and completion runs on the main queue given to start().
// After cancel() nothing of that object runs any more, not even work that
// was already queued, so an owner may forget its handlers at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Core/MainQueue.h"

namespace orvane::platform {

/// A socket error: the errno value and its text.
struct TcpError {
    int code = 0;
    std::string description;
    bool operator==(const TcpError&) const = default;
};

enum class TcpState { setup, preparing, ready, failed, cancelled };

class TcpConnection {
 public:
    using StateHandler = std::function<void(TcpState state, const std::optional<TcpError>& error)>;
    /// `content` may be empty; `isComplete` marks the end of the peer's stream.
    using ReceiveCompletion =
        std::function<void(std::vector<std::uint8_t> content, bool isComplete, const std::optional<TcpError>& error)>;
    using SendCompletion = std::function<void(const std::optional<TcpError>& error)>;

    virtual ~TcpConnection() = default;

    /// Set before start(); reports ready, or failed with the error.
    virtual void setStateHandler(StateHandler handler) = 0;
    /// Connects (outgoing) or begins serving (accepted). Handlers run on `queue`.
    virtual void start(MainQueue& queue) = 0;
    /// Queues `message` to be written whole, after every earlier message.
    /// Never raises SIGPIPE: a closed peer shows up as an error here.
    virtual void send(std::vector<std::uint8_t> message, SendCompletion completion = {}) = 0;
    /// Asks for the next chunk of `minimumLength` … `maximumLength` bytes (less
    /// only when the stream ends). One completion per call, in call order.
    virtual void receive(std::size_t minimumLength, std::size_t maximumLength, ReceiveCompletion completion) = 0;
    /// Closes the socket; no handler of this connection runs afterwards.
    virtual void cancel() = 0;
    /// The peer as "host:port" ("[v6]:port"), or "" when unknown.
    virtual std::string remoteEndpoint() const = 0;
};

class TcpListener {
 public:
    using StateHandler = std::function<void(TcpState state, const std::optional<TcpError>& error)>;
    /// The connection is not started yet; the handler decides whether to.
    using NewConnectionHandler = std::function<void(std::shared_ptr<TcpConnection> connection)>;

    virtual ~TcpListener() = default;

    virtual void setStateHandler(StateHandler handler) = 0;
    virtual void setNewConnectionHandler(NewConnectionHandler handler) = 0;
    /// Begins accepting; handlers run on `queue`.
    virtual void start(MainQueue& queue) = 0;
    /// Stops accepting and closes the socket. Connections already handed out live on.
    virtual void cancel() = 0;
    /// The port the socket is bound to.
    virtual std::uint16_t port() const = 0;
};

/// A listener bound on every interface (IPv6 and IPv4 where the machine has
/// both) at `port`; 0 picks any free port. Nothing, with `error` set, when
/// the socket cannot be bound or listen.
std::shared_ptr<TcpListener> makeTcpListener(std::uint16_t port, TcpError* error);

/// An outgoing connection to `host` (a name or a numeric address) at `port`,
/// made when started. Names are resolved off the main thread.
std::shared_ptr<TcpConnection> makeTcpConnection(std::string host, std::uint16_t port);

}  // namespace orvane::platform
