#pragma once
// What every TLS connection to the cloud store's server trusts: the system's
// trust store, or the certificates of one CA file (a private CA). Peers are
// always verified, TLS 1.2 at least; the host name is checked per connection.
// Shared by the connections of a store, on any thread.

#include <filesystem>
#include <memory>
#include <string>

struct ssl_ctx_st;

namespace orvane::platform {

class TlsClientContext {
public:
    /// Trusts `caFile` when it is not empty, otherwise the system's trust
    /// store. Nothing when that cannot be set up; then `whyNot` says why.
    static std::shared_ptr<const TlsClientContext> create(const std::filesystem::path& caFile, std::string& whyNot);

    ~TlsClientContext();
    TlsClientContext(const TlsClientContext&) = delete;
    TlsClientContext& operator=(const TlsClientContext&) = delete;

    ssl_ctx_st* native() const { return context_; }

private:
    explicit TlsClientContext(ssl_ctx_st* context) : context_(context) {}
    ssl_ctx_st* context_;
};

/// The reason of the oldest error OpenSSL queued on this thread (and clears
/// the queue), or `fallback` when there is none.
std::string takeOpenSSLError(const std::string& fallback);

}  // namespace orvane::platform
