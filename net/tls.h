// TLS for links off loopback. The host has a self-signed certificate; a terminal
// does not check it against any authority but pins its fingerprint (first use
// is trusted, a change is refused), so the client context verifies nothing by
// itself and the connector hands the fingerprint to the terminal.
#ifndef DM_NET_TLS_H
#define DM_NET_TLS_H

#include <memory>
#include <string>

#include <asio/ssl.hpp>

namespace dm::net {

// TLS 1.3 with the host's key and certificate (PEM files). Nothing and `error`
// set when either cannot be loaded or they do not belong together.
std::unique_ptr<asio::ssl::context> makeServerTlsContext(const std::string& certificatePath, const std::string& keyPath,
                                                         std::string& error);
std::unique_ptr<asio::ssl::context> makeClientTlsContext();

// "SHA256:" and 64 lower-case hex digits of the peer certificate's DER bytes;
// empty when the peer sent none.
std::string peerCertificateFingerprint(SSL* ssl);
// The same for a PEM certificate file; empty when it cannot be read.
std::string certificateFileFingerprint(const std::string& certificatePath);

// Writes a fresh P-256 key (mode 0600) and a self-signed certificate for
// `commonName`, valid for ten years. False and `error` set on failure; nothing
// half-written is left behind.
bool createSelfSignedCertificate(const std::string& keyPath, const std::string& certificatePath,
                                 const std::string& commonName, std::string& error);

}  // namespace dm::net

#endif
