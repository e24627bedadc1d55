/*
 * Stores one decimal number per host identity and treats the larger of the new and the older file
 * as the version accepted. The session asks accepted() when a manifest arrives and calls record()
 * only once the client module has loaded.
 */
#include "terminal/rollback_guard.h"

#include <algorithm>
#include <fstream>

#include "net/sha256.h"
#include "terminal/bundle_cache.h"

namespace dm::term {

namespace fs = std::filesystem;

namespace {

std::uint64_t readVersion(const fs::path& file) {
  std::ifstream in(file);
  std::uint64_t v = 0;
  // A missing, empty or non-numeric file counts as 0, the same as nothing accepted yet.
  return in >> v ? v : 0;
}

}  // namespace

std::string hostIdentity(const std::string& tlsFingerprint, const net::SigningPublicKey& signer) {
  if (!tlsFingerprint.empty()) return cacheFolderName("cert-" + tlsFingerprint);
  return "key-" + net::toHex(net::ByteView(signer.data(), signer.size()));
}

RollbackGuard::RollbackGuard(const fs::path& cacheRoot, const std::string& identity, fs::path hostCacheFolder)
    : file_(cacheRoot / "accepted" / cacheFolderName(identity)),
      legacyFile_(std::move(hostCacheFolder) / "accepted-bundle") {}

std::uint64_t RollbackGuard::accepted() const { return std::max(readVersion(file_), readVersion(legacyFile_)); }

bool RollbackGuard::record(std::uint64_t version) const {
  // Compared with the new file alone, so a version known just from the older file gets written
  // here too.
  if (version <= readVersion(file_)) return true;
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  fs::path temp = file_;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << version << "\n";
    if (!out.flush()) return false;
  }
  fs::rename(temp, file_, ec);
  return !ec;
}

}  // namespace dm::term
