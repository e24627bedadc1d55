// The client module, loaded from exactly the bytes that were verified: the
// file is read once into memory and checked there, the bytes are copied into a
// memory file sealed against any change, and dlopen reads that through
// /proc/self/fd/N. Rewriting or swapping the cached file after the check
// changes nothing that is loaded.
#ifndef DM_TERMINAL_CLIENT_LIBRARY_H
#define DM_TERMINAL_CLIENT_LIBRARY_H

#include <functional>
#include <memory>
#include <string>

#include "net/manifest.h"
#include "runtime_api/plugin_loader.h"

namespace dm::term {

// The four entry points are the inherited members PLUGINIT ... PLUGDESTROY.
class ClientLibrary : public DealdeskEntryPoints {
 public:
  // Nothing and `error` (one line) when the file cannot be read, is no regular
  // file, is not the size and SHA-256 it was signed with, the loader refuses it
  // or an entry point is missing.
  static std::unique_ptr<ClientLibrary> load(const std::string& path, const net::ManifestEntry& signedAs,
                                             std::string& error);
  // Leaves the module loaded (see client_library.cpp).
  ~ClientLibrary();
  ClientLibrary(const ClientLibrary&) = delete;
  ClientLibrary& operator=(const ClientLibrary&) = delete;

  const net::Sha256& sha256() const { return sha256_; }

  // Tests only: runs between the check of the bytes and the load, where a
  // rival process could rewrite the file. Empty in the program.
  static std::function<void(const std::string& path)> afterCheckForTest;

 private:
  ClientLibrary() = default;
  void* handle_ = nullptr;
  net::Sha256 sha256_{};
};

// A memory file holding `bytes`, sealed so that it can never be written, grown
// or shrunk again; its descriptor (close-on-exec), or -1 and `error`.
int sealedCopy(net::ByteView bytes, std::string& error);

}  // namespace dm::term

#endif
