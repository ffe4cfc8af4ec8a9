/*
 * Carries commands and replies over one non-blocking socket, either directly or through OpenSSL.
 * open() looks up the host, connects and, if asked, completes the TLS handshake; command() then
 * formats a request, sends it through writeBytes() and takes the next reply from nextReply(),
 * which feeds the parser from readBytes(). Waits on the connected socket go through waitFor(),
 * which a timeout or the cancel signal can end. The first failure is kept in failure_, after which
 * reads and writes are refused, so a failed connection has to be replaced rather than reused.
 */
#include "Platform/Stores/RedisConnection.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <hiredis/hiredis.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "Platform/Stores/BoundedLookUp.h"
#include "Platform/Stores/CancelSignal.h"

namespace orvane::platform {

// Frees the whole reply tree, so element pointers taken from a reply die with its RedisReply.
void RedisReplyDeleter::operator()(redisReply* reply) const { freeReplyObject(reply); }

namespace {

// The size of one read or flush, not a limit on messages: 40000 bytes take at least three rounds.
constexpr std::size_t kChunkBytes = 16 * 1024;

/// Waits until `fd` is ready for `events`; false when `timeout` (zero: none)
/// ran out or `cancel` was raised.
bool waitFor(int fd, short events, std::chrono::milliseconds timeout, const CancelSignal* cancel) {
    // poll() takes an int and treats -1 as no limit, so zero becomes -1 and larger values are
    // capped at INT_MAX.
    const int ms = timeout.count() <= 0 ? -1 : static_cast<int>(std::min<long long>(timeout.count(), INT_MAX));
    // poll() skips entries with a negative descriptor, so -1 serves as "no cancel signal".
    pollfd entries[2] = {{fd, events, 0}, {cancel != nullptr ? cancel->fd() : -1, POLLIN, 0}};
    for (;;) {
        if (cancel != nullptr && cancel->raised()) return false;
        const int rc = ::poll(entries, 2, ms);
        if (rc < 0 && errno == EINTR) continue;
        // Checked again because the signal may be what woke poll(). It wins even if the socket
        // became ready at the same moment.
        if (cancel != nullptr && cancel->raised()) return false;
        // Errors and hang-ups count as ready too; the caller's next socket call then reports the
        // actual cause.
        return rc > 0;
    }
}

/// A connected non-blocking socket to `candidate`, or -1 with `why` set.
int connectTo(const addrinfo& candidate, std::chrono::milliseconds timeout, const CancelSignal* cancel,
              std::string& why) {
    const int fd =
        ::socket(candidate.ai_family, candidate.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, candidate.ai_protocol);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    if (::connect(fd, candidate.ai_addr, candidate.ai_addrlen) != 0) {
        int error = errno;
        if (error == EINPROGRESS) {
            if (waitFor(fd, POLLOUT, timeout, cancel)) {
                // Writable only means that the attempt has finished. SO_ERROR says how: 0 for
                // connected, otherwise an error such as ECONNREFUSED.
                socklen_t length = sizeof error;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
            } else {
                // A cancelled wait lands here too and is worded as a timeout.
                error = ETIMEDOUT;
            }
        }
        if (error != 0) {
            why = std::strerror(error);
            ::close(fd);
            return -1;
        }
    }
    // Commands are small and each waits for its reply, so they should not be held back to fill a
    // packet. Keepalive lets the system notice a dead peer on a connection that reads without a
    // time limit, as the change listener's does.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    return fd;
}

bool isAddressLiteral(const std::string& host) {
    in6_addr scratch{};
    return ::inet_pton(AF_INET, host.c_str(), &scratch) == 1 || ::inet_pton(AF_INET6, host.c_str(), &scratch) == 1;
}

}  // namespace

std::unique_ptr<RedisConnection> RedisConnection::open(const RedisAddress& address, const TlsClientContext* tls,
                                                       std::chrono::milliseconds connectTimeout,
                                                       std::chrono::milliseconds commandTimeout, Failure& failure,
                                                       const CancelSignal* cancel) {
    std::string why = "no address";
    // The look-up shares the connect timeout: a resolver that does not answer
    // is as unreachable as a server that does not.
    const AddressList found = lookUpHost(address.host, address.port, connectTimeout, cancel, why);
    if (!found) {
        failure = {Failure::Kind::unreachable, why};
        return nullptr;
    }
    int fd = -1;
    // Addresses are tried in the order of the look-up until one connects. If none does, why holds
    // the reason from the last one.
    for (const addrinfo* candidate = found.get(); candidate != nullptr && fd < 0; candidate = candidate->ai_next) {
        fd = connectTo(*candidate, connectTimeout, cancel, why);
    }
    if (fd < 0) {
        failure = {Failure::Kind::unreachable, "cannot connect (" + why + ")"};
        return nullptr;
    }
    // From here the object owns the descriptor, so the early returns below close it through the
    // destructor.
    std::unique_ptr<RedisConnection> connection(new RedisConnection(fd, commandTimeout, cancel));
    if (connection->reader_ == nullptr) {
        failure = {Failure::Kind::unreachable, "out of memory"};
        return nullptr;
    }
    if (tls != nullptr && !connection->handshake(*tls, address.host, failure)) return nullptr;
    return connection;
}

RedisConnection::RedisConnection(int fd, std::chrono::milliseconds commandTimeout, const CancelSignal* cancel)
    : fd_(fd),
      readTimeout_(commandTimeout),
      writeTimeout_(commandTimeout),
      cancel_(cancel),
      reader_(redisReaderCreate()) {}

RedisConnection::~RedisConnection() {
    if (ssl_ != nullptr) {
        // Skipped after a failure or an unfinished handshake, when the session is in no state for
        // an orderly close.
        if (failure_.empty() && SSL_is_init_finished(ssl_) == 1) {
            // A courtesy close_notify, sent only if the socket takes it at once.
            SSL_shutdown(ssl_);
            char alert[512];
            if (const int n = BIO_read(SSL_get_wbio(ssl_), alert, sizeof alert); n > 0) {
                ::send(fd_, alert, static_cast<std::size_t>(n), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        }
        // Also frees the two memory buffers, which SSL_set_bio() handed over to the session.
        SSL_free(ssl_);
    }
    if (reader_ != nullptr) redisReaderFree(reader_);
    ::close(fd_);
}

void RedisConnection::fail(const std::string& why) {
    // Later errors are usually consequences of the first, so the first reason is the one kept and
    // shown.
    if (failure_.empty()) failure_ = why;
}

// Shuts the socket down without closing it: a read blocked on another thread wakes and sees the
// end of the stream, while the descriptor number stays reserved until the destructor runs.
void RedisConnection::interrupt() { ::shutdown(fd_, SHUT_RDWR); }

// --- TLS ------------------------------------------------------------------------------

// OpenSSL works on memory buffers here and the socket is ours: every wait is
// bounded by our timeouts, and sends never raise SIGPIPE.
bool RedisConnection::handshake(const TlsClientContext& tls, const std::string& host, Failure& failure) {
    // SSL_get_error() looks at the thread's error queue, so entries left by earlier OpenSSL work
    // could be mistaken for a failure here.
    ERR_clear_error();
    ssl_ = SSL_new(tls.native());
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    // Ownership has not passed yet, so both buffers are freed by hand; BIO_free() accepts null.
    // ssl_ is left to the destructor.
    if (ssl_ == nullptr || in == nullptr || out == nullptr) {
        BIO_free(in);
        BIO_free(out);
        failure = {Failure::Kind::refused, "TLS cannot be set up (" + takeOpenSSLError("out of memory") + ")"};
        return false;
    }
    SSL_set_bio(ssl_, in, out);
    SSL_set_connect_state(ssl_);
    // The certificate has to name the host we were told: an address as an IP
    // entry, a name as a DNS entry.
    if (isAddressLiteral(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), host.c_str());
    } else {
        // Rejects certificate names such as "w*.example.org", while "*.example.org" still matches
        // one label. The name is also sent as SNI, which is defined for host names and not for
        // address literals.
        SSL_set_hostflags(ssl_, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        SSL_set1_host(ssl_, host.c_str());
        SSL_set_tlsext_host_name(ssl_, host.c_str());
    }

    for (;;) {
        const int rc = SSL_do_handshake(ssl_);
        // Read straight after the handshake call, because flushTls() makes further OpenSSL calls
        // that could disturb the result.
        const int error = rc == 1 ? SSL_ERROR_NONE : SSL_get_error(ssl_, rc);
        // What the handshake produced goes out, the alert of a refusal included.
        const bool sent = flushTls();
        if (!sent) {
            failure = {Failure::Kind::unreachable, "connection lost in the TLS handshake (" + failure_ + ")"};
            return false;
        }
        // Success is returned only after the flush, so the client's last handshake message has
        // gone out.
        if (rc == 1) return true;
        // The session has used up its input: fetch more bytes from the socket, put them in the
        // read buffer and try again.
        if (error == SSL_ERROR_WANT_READ) {
            char incoming[kChunkBytes];
            const long n = receiveSome(incoming, sizeof incoming);
            if (n <= 0) {
                failure = {Failure::Kind::unreachable, "no TLS handshake (" + failure_ + ")"};
                return false;
            }
            BIO_write(SSL_get_rbio(ssl_), incoming, static_cast<int>(n));
            continue;
        }
        // A certificate problem gets its own wording; anything else that stops the handshake is
        // described from OpenSSL's error queue.
        if (const long verified = SSL_get_verify_result(ssl_); verified != X509_V_OK) {
            failure = {Failure::Kind::refused, std::string("the server's certificate does not verify (") +
                                                   X509_verify_cert_error_string(verified) + ")"};
        } else {
            failure = {Failure::Kind::refused,
                       "the TLS handshake failed (" + takeOpenSSLError("the server does not speak TLS") + ")"};
        }
        ERR_clear_error();
        return false;
    }
}

bool RedisConnection::flushTls() {
    // Moves everything the session has produced from its memory buffer to the socket. Without this
    // step, encrypted data would stay in memory and the server would never see it.
    BIO* out = SSL_get_wbio(ssl_);
    char outgoing[kChunkBytes];
    while (BIO_ctrl_pending(out) > 0) {
        const int n = BIO_read(out, outgoing, sizeof outgoing);
        if (n <= 0) break;
        if (!sendAll(outgoing, static_cast<std::size_t>(n))) return false;
    }
    return true;
}

// --- bytes ------------------------------------------------------------------------------

bool RedisConnection::sendAll(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        // A send that returns 0 sets no errno, so it is treated as a broken pipe.
        const int error = n < 0 ? errno : EPIPE;
        if (error == EINTR) continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            // The limit applies to each wait, so a slow but steady transfer may take longer than
            // writeTimeout_ overall.
            if (waitFor(fd_, POLLOUT, writeTimeout_, cancel_)) continue;
            fail(cancel_ != nullptr && cancel_->raised() ? "closing" : "timed out sending");
            return false;
        }
        fail(std::strerror(error));
        return false;
    }
    return true;
}

long RedisConnection::receiveSome(char* buffer, std::size_t size) {
    // Returns the bytes read, 0 when the server closed, or -1 on an error, timeout or
    // cancellation. failure_ is set in both of the latter cases, so callers need only test for a
    // positive count.
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, size, 0);
        if (n > 0) return static_cast<long>(n);
        if (n == 0) {
            fail("the server closed the connection");
            return 0;
        }
        const int error = errno;
        if (error == EINTR) continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            if (waitFor(fd_, POLLIN, readTimeout_, cancel_)) continue;
            fail(cancel_ != nullptr && cancel_->raised() ? "closing" : "timed out waiting for the server");
            return -1;
        }
        fail(std::strerror(error));
        return -1;
    }
}

bool RedisConnection::writeBytes(const char* data, std::size_t size) {
    if (!failure_.empty()) return false;
    if (ssl_ == nullptr) return sendAll(data, size);
    while (size > 0) {
        const int chunk = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
        // This writes into memory, not the socket, so there is no full socket buffer to wait for
        // and a result of 0 or less is treated as final.
        const int n = SSL_write(ssl_, data, chunk);
        if (n <= 0) {
            fail("TLS write failed (" + takeOpenSSLError("unknown reason") + ")");
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        if (!flushTls()) return false;
    }
    return true;
}

long RedisConnection::readBytes(char* buffer, std::size_t size) {
    if (!failure_.empty()) return -1;
    if (ssl_ == nullptr) return receiveSome(buffer, size);
    for (;;) {
        const int n = SSL_read(ssl_, buffer, static_cast<int>(std::min<std::size_t>(size, INT_MAX)));
        if (n > 0) return n;
        const int error = SSL_get_error(ssl_, n);
        // No complete record is available yet. Several rounds may pass before one decrypts, so the
        // loop goes on until there is plain text or a failure.
        if (error == SSL_ERROR_WANT_READ) {
            // The session may have something to answer first (a key update).
            if (!flushTls()) return -1;
            char incoming[kChunkBytes];
            const long got = receiveSome(incoming, sizeof incoming);
            if (got <= 0) return -1;
            BIO_write(SSL_get_rbio(ssl_), incoming, static_cast<int>(got));
            continue;
        }
        // ZERO_RETURN is the peer's close_notify, an orderly end rather than an error.
        fail(error == SSL_ERROR_ZERO_RETURN ? "the server closed the connection"
                                            : "TLS read failed (" + takeOpenSSLError("unknown reason") + ")");
        return -1;
    }
}

// --- commands and replies ------------------------------------------------------------------

RedisReply RedisConnection::command(std::initializer_list<std::string_view> args) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    // Explicit lengths allow values with spaces or zero bytes. Only pointers are collected, which
    // is enough because the text is copied into the formatted command before this call returns.
    for (std::string_view a : args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
    }
    char* formatted = nullptr;
    const int length = redisFormatCommandArgv(&formatted, static_cast<int>(argv.size()), argv.data(), lengths.data());
    if (length < 0) {
        fail("out of memory");
        return nullptr;
    }
    const bool sent = writeBytes(formatted, static_cast<std::size_t>(length));
    redisFreeCommand(formatted);
    if (!sent) return nullptr;
    // Pairs the request with whatever reply comes next. On a subscribed connection that could be a
    // notice, so such a connection should only be read with nextReply().
    return nextReply();
}

RedisReply RedisConnection::nextReply() {
    for (;;) {
        if (!failure_.empty()) return nullptr;
        void* reply = nullptr;
        // The parser is asked before the socket because one read may have brought several replies.
        // Success with a null reply means that the bytes so far are incomplete; a Redis nil
        // arrives as a non-null reply of its own type.
        if (redisReaderGetReply(reader_, &reply) != REDIS_OK) {
            fail("the server's reply does not parse");
            return nullptr;
        }
        if (reply != nullptr) return RedisReply(static_cast<redisReply*>(reply));
        char incoming[kChunkBytes];
        const long n = readBytes(incoming, sizeof incoming);
        if (n <= 0) return nullptr;
        if (redisReaderFeed(reader_, incoming, static_cast<std::size_t>(n)) != REDIS_OK) {
            // After malformed data there is no telling where the next reply begins, so the whole
            // connection is marked as failed.
            fail("the server's reply does not parse");
            return nullptr;
        }
    }
}

}  // namespace orvane::platform
