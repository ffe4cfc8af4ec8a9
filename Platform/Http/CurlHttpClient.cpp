// libcurl client. Each request gets its own easy handle inside its own multi
// handle, so the wait for network activity can be woken from another thread:
// a stop request calls curl_multi_wakeup and the transfer is abandoned at
// once instead of at libcurl's next progress tick.

#include <curl/curl.h>

#include <mutex>

#include "Platform/Http/Http.h"

namespace orvane::platform {

namespace {

// Several threads may make their first request together; call_once lets one of them run the global
// setup while the others wait for it to finish.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Per-request state that onBody reaches through its user pointer. It lives on the stack of get,
// which also drives the transfer, so it needs no lock.
struct Transfer {
    std::string body;
    std::size_t maxBodyBytes = 0;
    bool overCap = false;
};

// Counts bytes after decompression, so it also stops a small compressed reply that unpacks beyond
// the cap. With a cap of 10 and 8 bytes held, a chunk of 2 is accepted and a chunk of 3 sets
// overCap.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* userdata) {
    auto* transfer = static_cast<Transfer*>(userdata);
    const std::size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->maxBodyBytes) {
        transfer->overCap = true;
        return 0;  // anything short of `bytes` makes libcurl abort the transfer
    }
    transfer->body.append(data, bytes);
    return bytes;
}

bool startsWithHttps(const std::string& url) {
    return url.size() >= 8 && curl_strnequal(url.c_str(), "https://", 8);
}

HttpResult failure(HttpError error, std::string detail) {
    HttpResult result;
    result.error = error;
    result.detail = std::move(detail);
    return result;
}

// Has no members; all state of a request is local to get, so concurrent calls share nothing but
// the global setup.
class CurlHttpClient final : public HttpClient {
public:
    HttpResult get(const HttpRequest& request, std::stop_token stop) override {
        initialiseCurlOnce();
        if (stop.stop_requested()) return failure(HttpError::cancelled, "cancelled before sending");

        // Destruction runs in reverse order: the stop callback declared further down goes first,
        // then the multi handle, then the easy handle. The callback therefore never wakes a freed
        // multi handle.
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
        std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), &curl_multi_cleanup);
        if (!easy || !multi) return failure(HttpError::transport, "libcurl could not start");

        Transfer transfer;
        transfer.maxBodyBytes = request.maxBodyBytes;
        char errorText[CURL_ERROR_SIZE] = {};
        CURL* e = easy.get();
        curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Never let a redirect downgrade an https request to plain http.
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, startsWithHttps(request.url) ? "https" : "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // libcurl reads 0 as no time limit.
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
        // Keeps libcurl from using signals for timeouts, which is not workable in a program with
        // several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // Rejects early when the server announces a larger size; onBody covers replies whose size
        // is not known beforehand.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // whatever libcurl can decode
        curl_multi_add_handle(multi.get(), e);

        CURLM* m = multi.get();
        // If the stop came in already, the callback runs right here, and the wakeup is remembered
        // so that the next poll returns at once.
        std::stop_callback wake(stop, [m] { curl_multi_wakeup(m); });
        int running = 1;
        while (running > 0) {
            if (curl_multi_perform(m, &running) != CURLM_OK) break;
            if (running == 0) break;
            if (stop.stop_requested()) {
                curl_multi_remove_handle(m, e);
                return failure(HttpError::cancelled, "cancelled");
            }
            // Sleeps until there is network activity, a wakeup or a libcurl timer, and for at most
            // 1000 ms.
            if (curl_multi_poll(m, nullptr, 0, 1000, nullptr) != CURLM_OK) break;
            if (stop.stop_requested()) {
                curl_multi_remove_handle(m, e);
                return failure(HttpError::cancelled, "cancelled");
            }
        }

        // Stays in place when the loop broke off on a multi error and no completion message
        // exists, so that case ends as a transport failure.
        CURLcode code = CURLE_RECV_ERROR;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == e) code = message->data.result;
        }
        // Must follow the reading of messages, because removing the handle discards those still
        // queued for it.
        curl_multi_remove_handle(m, e);

        if (code != CURLE_OK) {
            std::string detail = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
            // An abort from onBody reaches this point as a general write error, so only the flag
            // tells that the cap was the cause.
            if (transfer.overCap || code == CURLE_FILESIZE_EXCEEDED) {
                return failure(HttpError::bodyTooLarge, std::move(detail));
            }
            if (code == CURLE_OPERATION_TIMEDOUT) return failure(HttpError::timedOut, std::move(detail));
            if (code == CURLE_TOO_MANY_REDIRECTS) return failure(HttpError::tooManyRedirects, std::move(detail));
            return failure(HttpError::transport, std::move(detail));
        }

        // Any completed exchange counts as success, including a status such as 404 or 500; judging
        // the status is up to the caller.
        HttpResult result;
        HttpResponse response;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &response.status);
        char* effective = nullptr;
        // The string belongs to the easy handle, so it is copied before that handle is cleaned up.
        if (curl_easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
            response.effectiveURL = effective;
        }
        response.body = std::move(transfer.body);
        result.response = std::move(response);
        return result;
    }
};

}  // namespace

std::shared_ptr<HttpClient> makeHttpClient() { return std::make_shared<CurlHttpClient>(); }

const char* describe(HttpError error) {
    switch (error) {
        case HttpError::none: return "no error";
        case HttpError::transport: return "transport error";
        case HttpError::timedOut: return "timed out";
        case HttpError::tooManyRedirects: return "too many redirects";
        case HttpError::bodyTooLarge: return "body too large";
        case HttpError::cancelled: return "cancelled";
    }
    // Reached only for a value outside the enum. With no default case in the switch, compilers can
    // warn when a new enumerator is not handled.
    return "unknown error";
}

}  // namespace orvane::platform
