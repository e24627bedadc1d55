// The client files cached for one host: one folder per host in the cache
// folder, the eight bundle files by their bare names. Every file is checked
// against the signed manifest before it is reported, kept or loaded; a cached
// entry that is no regular file (a symbolic link, a folder) counts as missing
// and is replaced by the next delivery.
#ifndef DM_TERMINAL_BUNDLE_CACHE_H
#define DM_TERMINAL_BUNDLE_CACHE_H

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/manifest.h"
#include "net/messages.h"
#include "net/sha256.h"
#include "terminal/file_hashers.h"
#include "terminal/verified_file.h"

namespace dm::term {

// A host's folder name: letters, digits, '.', '-' and '_' kept, anything else '_'.
std::string cacheFolderName(const std::string& hostKey);

class BundleCache {
 public:
  // Creates the folder (mode 700) when missing.
  explicit BundleCache(std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path pathOf(std::string_view name) const { return folder_ / std::string(name); }

  // Names of the manifest's files whose cached copy is missing, differs from
  // it or is no regular file; `tampered` gets those that are there but unusable,
  // `current` the checked bytes of the others.
  std::vector<std::string> staleFiles(const net::BundleManifest& manifest, std::vector<std::string>* tampered = nullptr,
                                      VerifiedFiles* current = nullptr) const;

  // What to tell the host: the version record and strings of the cached
  // dealdesk.dll and the hashes of the cached files, only of files that match
  // the manifest (a file that does not is fetched afresh).
  net::CacheReport report(const net::BundleManifest& manifest) const;

  // The whole cached copy of `entry`, read once, when it is the manifest's.
  std::optional<net::Bytes> verifiedBytes(const net::ManifestEntry& entry) const;

 private:
  std::filesystem::path folder_;
};

// One delivered file as it comes in: hashed as its bytes arrive (on one of the
// FileHashers' threads) and kept in memory in the pieces they came in; handed
// out only when its size and SHA-256 match the manifest (and the host's own
// hash). Nothing of it touches the disk: the checked bytes go to the game and
// to a CacheWriter.
class IncomingFile {
 public:
  // Nothing and `error` when the name is not a bundle file of the manifest or
  // the announced size is not the manifest's.
  static std::unique_ptr<IncomingFile> open(const net::BundleManifest& manifest, const std::string& name,
                                            std::uint32_t size, FileHashers& hashers, std::string& error);

  // Takes the next piece. False and `error` when the bytes run past the announced size.
  bool write(net::Bytes bytes, std::string& error);
  // True once every piece taken is hashed, so finish() does not wait.
  bool hashed() { return hash_->ready(); }
  // `done` runs once every piece taken so far is hashed (RunningHash::whenReady).
  void whenHashed(std::function<void()> done) { hash_->whenReady(std::move(done)); }
  // The checked bytes, once every piece is hashed; nothing and `error` on any difference.
  std::shared_ptr<const FileBytes> finish(const net::Sha256& hostHash, std::string& error);

  const std::string& name() const { return name_; }
  std::uint32_t received() const { return received_; }

 private:
  IncomingFile() = default;

  std::string name_;
  std::uint32_t size_ = 0, received_ = 0;
  net::Sha256 expected_{};
  FileBytes pieces_;
  // Last: it reads the pieces, so it goes (waiting for its thread) before they do.
  std::unique_ptr<RunningHash> hash_;
};

}  // namespace dm::term

#endif
