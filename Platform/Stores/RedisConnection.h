#pragma once
// One connection to a Redis server: TCP, optionally wrapped in TLS, with
// hiredis formatting the commands and parsing the replies over whatever
// bytes the connection carries (Debian's hiredis has no TLS of its own).
//
// Every wait is bounded: connecting by the connect timeout, each command by
// the command timeout, unless the read timeout is set to zero for a
// subscription that waits for messages without end. A connection that failed
// once (reset, timed out, protocol error) stays failed. Nothing is written to
// the socket before the TLS handshake, which verifies the server's
// certificate and host name, has succeeded. Never raises SIGPIPE.
//
// One thread uses a connection at a time; interrupt() alone may be called
// from another.

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Stores/RedisAddress.h"
#include "Platform/Stores/TlsClientContext.h"

struct redisReply;
struct redisReader;
struct ssl_st;

namespace orvane::platform {

class CancelSignal;

struct RedisReplyDeleter {
    void operator()(redisReply* reply) const;
};
using RedisReply = std::unique_ptr<redisReply, RedisReplyDeleter>;

class RedisConnection {
public:
    struct Failure {
        enum class Kind {
            unreachable,  // no answer, refused or reset: the server may be down; try again later
            refused,      // it answered but cannot be used as set up (certificate, TLS, password)
        };
        Kind kind = Kind::unreachable;
        std::string reason;  // for people; never holds a password
    };

    /// Connects to the host and port of `address`, with TLS when `tls` is
    /// given; the host's look-up and the connect each take at most
    /// `connectTimeout`. Nothing on failure, described in `failure`. Every
    /// wait of the connection, this one included, ends when `cancel` (which
    /// must outlive the connection) is raised.
    static std::unique_ptr<RedisConnection> open(const RedisAddress& address, const TlsClientContext* tls,
                                                 std::chrono::milliseconds connectTimeout,
                                                 std::chrono::milliseconds commandTimeout, Failure& failure,
                                                 const CancelSignal* cancel = nullptr);
    ~RedisConnection();
    RedisConnection(const RedisConnection&) = delete;
    RedisConnection& operator=(const RedisConnection&) = delete;

    /// Sends one command given as separate (binary-safe) arguments and waits
    /// for its reply. Nothing when the connection failed; an error reply is a
    /// reply.
    RedisReply command(std::initializer_list<std::string_view> args);

    /// Waits for the next reply or pushed message.
    RedisReply nextReply();

    /// How long a read may wait; zero waits without end.
    void setReadTimeout(std::chrono::milliseconds timeout) { readTimeout_ = timeout; }

    /// Makes a read in progress on another thread (and every later one) end
    /// with nothing.
    void interrupt();

    /// Why the connection failed, once it has.
    const std::string& failure() const { return failure_; }

private:
    RedisConnection(int fd, std::chrono::milliseconds commandTimeout, const CancelSignal* cancel);
    bool handshake(const TlsClientContext& tls, const std::string& host, Failure& failure);
    bool sendAll(const char* data, std::size_t size);
    long receiveSome(char* buffer, std::size_t size);
    bool flushTls();
    bool writeBytes(const char* data, std::size_t size);
    long readBytes(char* buffer, std::size_t size);
    void fail(const std::string& why);

    const int fd_;
    std::chrono::milliseconds readTimeout_;
    const std::chrono::milliseconds writeTimeout_;
    const CancelSignal* const cancel_;
    ssl_st* ssl_ = nullptr;
    redisReader* reader_ = nullptr;
    std::string failure_;
};

}  // namespace orvane::platform
