/*
 * Builds the server and client TLS contexts, computes certificate fingerprints and generates a
 * self-signed pair. Both fingerprint functions obtain an X509 from their own source, a live
 * connection or a PEM file, and pass it to fingerprintOf, so the same certificate gives the same
 * string either way. Generation builds and signs the certificate in memory before either file is
 * opened, so a signing failure leaves existing files untouched.
 */
#include "net/tls.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <sodium.h>

#include "net/sha256.h"

namespace dm::net {

namespace {

std::string opensslError() {
  unsigned long e = ERR_get_error();
  if (e == 0) return "unknown OpenSSL error";
  char line[256];
  ERR_error_string_n(e, line, sizeof line);
  return line;
}

std::string fingerprintOf(X509* cert) {
  if (!cert) return {};
  unsigned char* der = nullptr;
  // Given a null pointer, i2d_X509 allocates the DER buffer itself, so it is released with
  // OPENSSL_free.
  int n = i2d_X509(cert, &der);
  if (n <= 0) return {};
  Sha256 h = sha256Of(ByteView(der, static_cast<std::size_t>(n)));
  OPENSSL_free(der);
  return "SHA256:" + toHex(h);
}

struct KeyDeleter {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertDeleter {
  void operator()(X509* c) const { X509_free(c); }
};

// Opens `path` for writing with `mode`, replacing what was there.
std::FILE* openPrivate(const std::string& path, mode_t mode) {
  // open() applies the mode only to a file it creates, and through the umask; the fchmod() below
  // sets it on an existing file as well.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return nullptr;
  ::fchmod(fd, mode);
  std::FILE* f = ::fdopen(fd, "w");
  if (!f) ::close(fd);
  return f;
}

}  // namespace

std::unique_ptr<asio::ssl::context> makeServerTlsContext(const std::string& certificatePath, const std::string& keyPath,
                                                         std::string& error) {
  auto ctx = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
  SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_3_VERSION);
  asio::error_code ec;
  ctx->use_certificate_chain_file(certificatePath, ec);
  if (ec) {
    error = "cannot load the TLS certificate " + certificatePath + ": " + ec.message();
    return nullptr;
  }
  ctx->use_private_key_file(keyPath, asio::ssl::context::pem, ec);
  if (ec) {
    error = "cannot load the TLS key " + keyPath + ": " + ec.message();
    return nullptr;
  }
  if (SSL_CTX_check_private_key(ctx->native_handle()) != 1) {
    error = "the TLS key " + keyPath + " does not belong to " + certificatePath;
    return nullptr;
  }
  return ctx;
}

std::unique_ptr<asio::ssl::context> makeClientTlsContext() {
  auto ctx = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
  SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_3_VERSION);
  ctx->set_verify_mode(asio::ssl::verify_none);
  return ctx;
}

std::string peerCertificateFingerprint(SSL* ssl) {
  if (!ssl) return {};
  // This call takes a reference, released below; a null certificate passes through both later
  // calls and yields an empty string.
  X509* cert = SSL_get1_peer_certificate(ssl);
  std::string fp = fingerprintOf(cert);
  X509_free(cert);
  return fp;
}

std::string certificateFileFingerprint(const std::string& certificatePath) {
  std::FILE* f = std::fopen(certificatePath.c_str(), "r");
  if (!f) return {};
  std::unique_ptr<X509, CertDeleter> cert(PEM_read_X509(f, nullptr, nullptr, nullptr));
  std::fclose(f);
  return fingerprintOf(cert.get());
}

bool createSelfSignedCertificate(const std::string& keyPath, const std::string& certificatePath,
                                 const std::string& commonName, std::string& error) {
  std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_EC_gen("P-256"));
  std::unique_ptr<X509, CertDeleter> cert(X509_new());
  if (!key || !cert) {
    error = "cannot create a TLS key: " + opensslError();
    return false;
  }
  unsigned char serial[16];
  initSodium();
  randombytes_buf(serial, sizeof serial);
  // Clearing the top bit keeps the DER integer within 16 bytes: a first byte of 0xFF becomes 0x7F,
  // whereas a set top bit would need an extra leading zero byte.
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  // The field counts from zero, so 2 means X.509 version 3.
  X509_set_version(cert.get(), 2);
  // A clock up to a minute behind this host's still finds the certificate valid.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                             -1, 0);
  // Issuer equals subject in a self-signed certificate; both must be set before X509_sign, whose
  // signature covers them.
  X509_set_issuer_name(cert.get(), name);
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
    error = "cannot sign the TLS certificate: " + opensslError();
    return false;
  }
  std::FILE* kf = openPrivate(keyPath, 0600);
  bool keyOk = kf && PEM_write_PrivateKey(kf, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  // fclose() comes first in the condition so the file is closed even after a failed PEM write; it
  // also flushes, so a full disk may only show up here.
  keyOk = (kf && std::fclose(kf) == 0) && keyOk;
  std::FILE* cf = keyOk ? openPrivate(certificatePath, 0644) : nullptr;
  bool certOk = cf && PEM_write_X509(cf, cert.get());
  certOk = (cf && std::fclose(cf) == 0) && certOk;
  if (!keyOk || !certOk) {
    ::unlink(keyPath.c_str());
    ::unlink(certificatePath.c_str());
    error = "cannot write " + (keyOk ? certificatePath : keyPath);
    return false;
  }
  return true;
}

}  // namespace dm::net
