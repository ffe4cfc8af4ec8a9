#include "Platform/Http/WebAddress.h"

#include <curl/curl.h>

#include <memory>
#include <string>

namespace orvane::platform {

namespace {
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct StringDeleter {
    void operator()(char* text) const { curl_free(text); }
};
}  // namespace

bool isOpenableWebAddress(std::string_view text) {
    // curl reads up to the first NUL; one inside the text would hide the rest.
    if (text.find('\0') != std::string_view::npos) return false;
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) return false;
    const std::string copy(text);
    // No default scheme and no guessing: only a complete address counts.
    if (curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) return false;
    char* rawScheme = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &rawScheme, 0) != CURLUE_OK) return false;
    const std::unique_ptr<char, StringDeleter> scheme(rawScheme);
    const std::string_view s(scheme.get());
    if (s != "http" && s != "https") return false;
    char* rawHost = nullptr;
    if (curl_url_get(url.get(), CURLUPART_HOST, &rawHost, 0) != CURLUE_OK) return false;
    const std::unique_ptr<char, StringDeleter> host(rawHost);
    return host && host.get()[0] != '\0';
}

}  // namespace orvane::platform
