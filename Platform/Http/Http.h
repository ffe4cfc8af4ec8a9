#pragma once
// HTTP GET. A request either yields a response (any status, with its body)
// or a transport error: no network, refused connection, time-out, a TLS
// certificate that does not verify, too many redirects, a body over the cap,
// a scheme other than http/https, or cancellation. A call blocks its thread
// until one of these, so callers run it off the main thread.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace orvane::platform {

struct HttpRequest {
    std::string url;
    /// For the whole exchange, from connecting to the last body byte.
    std::chrono::milliseconds timeout{4000};
    /// Redirects followed at most; one more is a transport error.
    int maxRedirects = 5;
    /// Largest body accepted, inclusive; a longer body is a transport error.
    std::size_t maxBodyBytes = 1 << 20;
};

struct HttpResponse {
    long status = 0;
    std::string body;
    std::string effectiveURL;  // after redirects
};

enum class HttpError {
    none,
    transport,     // could not connect, TLS failure, protocol error, refused scheme
    timedOut,
    tooManyRedirects,
    bodyTooLarge,
    cancelled,
};

struct HttpResult {
    std::optional<HttpResponse> response;  // set exactly when error is none
    HttpError error = HttpError::none;
    std::string detail;  // the library's own words, for diagnostics
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    /// Performs a GET. A stop requested through `stop` ends it at once with
    /// HttpError::cancelled. Thread-safe: calls on different threads run
    /// side by side.
    virtual HttpResult get(const HttpRequest& request, std::stop_token stop = {}) = 0;
};

/// The libcurl client (certificates checked against the system's store;
/// redirects from https stay on https).
std::shared_ptr<HttpClient> makeHttpClient();

/// Readable name of an error ("timed out").
const char* describe(HttpError error);

}  // namespace orvane::platform
