#pragma once
// Certificates made on the spot with libcrypto for the TLS tests: a CA of
// our own that issues server certificates for chosen names and addresses.
// Keys are P-256; everything is valid from a minute ago for a day.

#include <filesystem>
#include <string>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

namespace orvane::testing {

class TestCertificateAuthority {
public:
    /// A new self-signed CA called `name`.
    explicit TestCertificateAuthority(const std::string& name);
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    /// Writes the CA's certificate as PEM (what a client is told to trust).
    void writeCertificate(const std::filesystem::path& file) const;

    /// Issues a server certificate naming `dnsNames` and `ipAddresses` and
    /// writes it and its new key as PEM.
    void issueServerCertificate(const std::vector<std::string>& dnsNames, const std::vector<std::string>& ipAddresses,
                                const std::filesystem::path& certificateFile,
                                const std::filesystem::path& keyFile) const;

private:
    EVP_PKEY* key_ = nullptr;
    X509* certificate_ = nullptr;
};

/// The files of a private TLS set-up in `folder`:
///  - ca.pem: the CA the tests trust, which issued server.pem (localhost and
///    127.0.0.1) and elsewhere.pem (elsewhere.invalid only);
///  - other-ca.pem: an unrelated CA, which issued stranger.pem (localhost
///    and 127.0.0.1), so that stranger.pem does not verify against ca.pem.
/// Each certificate X.pem has its key in X.key.
struct TestCertificates {
    explicit TestCertificates(const std::filesystem::path& folder);

    std::filesystem::path folder;
    std::filesystem::path ca() const { return folder / "ca.pem"; }
    std::filesystem::path otherCA() const { return folder / "other-ca.pem"; }
};

}  // namespace orvane::testing
