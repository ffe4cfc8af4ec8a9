/*
 * Builds X.509 certificates in memory with libcrypto and writes them out as PEM files.
 * newCertificate() fills in the parts common to CA and server certificates; the caller then sets
 * the issuer, adds extensions and signs, in that order, because the signature covers everything
 * before it. TestCertificateAuthority keeps its key and certificate for as long as it issues.
 * TestCertificates uses two such authorities to lay out a folder with matching and deliberately
 * mismatching files.
 */
#include "tests/Stores/Support/TestCertificates.h"

#include <cstdio>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace orvane::testing {

namespace {

// The caller owns the key and releases it with EVP_PKEY_free().
EVP_PKEY* newKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (key == nullptr) throw std::runtime_error("cannot make a P-256 key");
    return key;
}

X509_NAME* nameOf(const std::string& commonName) {
    X509_NAME* name = X509_NAME_new();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    return name;
}

// The value uses OpenSSL's configuration syntax. The context supplies both certificates, because
// "hash" is computed from the subject's public key and "keyid" is copied from the issuer's key
// identifier. The public key must therefore be set before this is called.
void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (extension == nullptr) throw std::runtime_error("bad certificate extension " + value);
    X509_add_ext(certificate, extension, -1);
    // X509_add_ext() stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

/// A certificate for `subjectKey`, not yet signed; the issuer is set by the caller.
X509* newCertificate(const std::string& commonName, EVP_PKEY* subjectKey) {
    // Shared by both authorities, so certificates made one after another in a process get
    // different serial numbers.
    static long serial = 1;
    X509* certificate = X509_new();
    // The field counts from zero: 2 means version 3, the version that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_NAME* subject = nameOf(commonName);
    X509_set_subject_name(certificate, subject);
    // The certificate took a copy of the name. In the same way, the caller keeps its own reference
    // to subjectKey and must free it.
    X509_NAME_free(subject);
    X509_set_pubkey(certificate, subjectKey);
    return certificate;
}

// Lets a temporary unique_ptr close the file at the end of the statement that writes it, which
// also flushes the PEM text.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

std::unique_ptr<FILE, FileCloser> openForWriting(const std::filesystem::path& file) {
    std::unique_ptr<FILE, FileCloser> out(std::fopen(file.c_str(), "w"));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return out;
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority(const std::string& name) : key_(newKey()) {
    certificate_ = newCertificate(name, key_);
    // Issuer equal to subject, together with signing by its own key below, makes this a
    // self-signed root.
    X509_set_issuer_name(certificate_, X509_get_subject_name(certificate_));
    addExtension(certificate_, certificate_, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate_, certificate_, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Server certificates copy this identifier into their authority key identifier; without it
    // "keyid:always" would fail.
    addExtension(certificate_, certificate_, NID_subject_key_identifier, "hash");
    if (X509_sign(certificate_, key_, EVP_sha256()) == 0) throw std::runtime_error("cannot sign the CA");
}

TestCertificateAuthority::~TestCertificateAuthority() {
    X509_free(certificate_);
    EVP_PKEY_free(key_);
}

void TestCertificateAuthority::writeCertificate(const std::filesystem::path& file) const {
    PEM_write_X509(openForWriting(file).get(), certificate_);
}

void TestCertificateAuthority::issueServerCertificate(const std::vector<std::string>& dnsNames,
                                                      const std::vector<std::string>& ipAddresses,
                                                      const std::filesystem::path& certificateFile,
                                                      const std::filesystem::path& keyFile) const {
    EVP_PKEY* key = newKey();
    X509* certificate = newCertificate(dnsNames.empty() ? "server" : dnsNames.front(), key);
    X509_set_issuer_name(certificate, X509_get_subject_name(certificate_));
    std::string alternativeNames;
    for (const auto& name : dnsNames) alternativeNames += (alternativeNames.empty() ? "DNS:" : ",DNS:") + name;
    for (const auto& ip : ipAddresses) alternativeNames += (alternativeNames.empty() ? "IP:" : ",IP:") + ip;
    addExtension(certificate, certificate_, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate, certificate_, NID_key_usage, "critical,digitalSignature");
    addExtension(certificate, certificate_, NID_ext_key_usage, "serverAuth");
    addExtension(certificate, certificate_, NID_authority_key_identifier, "keyid:always");
    addExtension(certificate, certificate_, NID_subject_alt_name, alternativeNames);
    // Signed with the authority's key_, not the new key. The result is kept so that both objects
    // are freed before a failure is thrown.
    const bool signedOK = X509_sign(certificate, key_, EVP_sha256()) != 0;
    if (signedOK) {
        PEM_write_X509(openForWriting(certificateFile).get(), certificate);
        PEM_write_PrivateKey(openForWriting(keyFile).get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    }
    X509_free(certificate);
    EVP_PKEY_free(key);
    if (!signedOK) throw std::runtime_error("cannot sign a server certificate");
}

// The folder must already exist, since fopen() creates files but not directories. Both authorities
// are locals, so their private keys are gone when the constructor returns and nothing more can be
// issued under these CAs.
TestCertificates::TestCertificates(const std::filesystem::path& folder) : folder(folder) {
    TestCertificateAuthority trusted("Orvane Test CA");
    trusted.writeCertificate(ca());
    trusted.issueServerCertificate({"localhost"}, {"127.0.0.1"}, folder / "server.pem", folder / "server.key");
    // Has the right issuer but the wrong name, so a client connecting to localhost can fail on the
    // name check alone.
    trusted.issueServerCertificate({"elsewhere.invalid"}, {}, folder / "elsewhere.pem", folder / "elsewhere.key");
    TestCertificateAuthority other("Unrelated Test CA");
    other.writeCertificate(otherCA());
    // The reverse case: the names fit, but the issuer is not the trusted CA.
    other.issueServerCertificate({"localhost"}, {"127.0.0.1"}, folder / "stranger.pem", folder / "stranger.key");
}

}  // namespace orvane::testing
