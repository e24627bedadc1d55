// The newest client bundle version accepted from a host, so that a host (or
// someone in its place) can never hand an older, perhaps flawed bundle back.
// It is kept per host identity, not per address: the pinned certificate's
// fingerprint on a TLS link, else the key that signed the bundle. A host that
// moves to another port or name keeps its guard.
//
// Store: <cache root>/accepted/<identity>, one decimal version. Earlier
// terminals kept "accepted-bundle" in each host's cache folder; that is still
// read, so no guard is lost, but no longer written.
#ifndef DM_TERMINAL_ROLLBACK_GUARD_H
#define DM_TERMINAL_ROLLBACK_GUARD_H

#include <cstdint>
#include <filesystem>
#include <string>

#include "net/manifest.h"

namespace dm::term {

// The identity the guard is kept under: "cert-<fingerprint>" when the link is
// TLS (`tlsFingerprint` not empty), else "key-<signing key in hex>".
std::string hostIdentity(const std::string& tlsFingerprint, const net::SigningPublicKey& signer);

class RollbackGuard {
 public:
  RollbackGuard(const std::filesystem::path& cacheRoot, const std::string& identity,
                std::filesystem::path hostCacheFolder);

  // The newest version accepted from this identity (or, before, in this
  // host's cache folder); 0 when none.
  std::uint64_t accepted() const;
  // Keeps `version` as the newest accepted (never lowers it). False when it
  // cannot be written.
  bool record(std::uint64_t version) const;

 private:
  std::filesystem::path file_, legacyFile_;
};

}  // namespace dm::term

#endif
