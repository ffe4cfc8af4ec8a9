#include "Platform/Stores/TlsClientContext.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <openssl/err.h>
#include <openssl/ssl.h>

namespace orvane::platform {

std::string takeOpenSSLError(const std::string& fallback) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return fallback;
    if (const char* reason = ERR_reason_error_string(code); reason != nullptr) return reason;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

std::shared_ptr<const TlsClientContext> TlsClientContext::create(const std::filesystem::path& caFile,
                                                                 std::string& whyNot) {
    // No clean-up at exit: a store's listener thread may still be in a
    // handshake while the process ends, and OpenSSL torn down under it would
    // fail it strangely or crash. The process's end frees everything anyway.
    OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT | OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS,
                     nullptr);
    ERR_clear_error();
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (context == nullptr) {
        whyNot = "TLS cannot be set up (" + takeOpenSSLError("no TLS client method") + ")";
        return nullptr;
    }
    std::shared_ptr<TlsClientContext> made(new TlsClientContext(context));
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    if (caFile.empty()) {
        if (SSL_CTX_set_default_verify_paths(context) != 1) {
            whyNot = "the system's trust store cannot be loaded (" + takeOpenSSLError("unknown reason") + ")";
            return nullptr;
        }
        return made;
    }
    // Opened once by hand only for a clearer reason than OpenSSL gives for a missing file.
    if (std::ifstream probe(caFile); !probe) {
        whyNot = "the CA file " + caFile.string() + " cannot be read (" + std::strerror(errno) + ")";
        return nullptr;
    }
    if (SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr) != 1) {
        whyNot = "the CA file " + caFile.string() + " holds no usable certificate (" +
                 takeOpenSSLError("unknown reason") + ")";
        return nullptr;
    }
    return made;
}

TlsClientContext::~TlsClientContext() { SSL_CTX_free(context_); }

}  // namespace orvane::platform
