// The client module, loaded from exactly the bytes that were verified: the
// bytes in memory (as delivered, or read once from the cache) are checked, then
// copied into a memory file sealed against any change, and dlopen reads that
// through /proc/self/fd/N. The cached file is never read again, so rewriting or
// swapping it after the check changes nothing that is loaded.
#ifndef DM_TERMINAL_CLIENT_LIBRARY_H
#define DM_TERMINAL_CLIENT_LIBRARY_H

#include <cstdint>
#include <memory>
#include <string>

#include "net/manifest.h"
#include "runtime_api/plugin_loader.h"
#include "terminal/verified_file.h"

namespace dm::term {

// The four entry points are the inherited members PLUGINIT ... PLUGDESTROY.
class ClientLibrary : public DealdeskEntryPoints {
 public:
  // Nothing and `error` (one line) when `bytes` are not the size and SHA-256
  // the module was signed with, the loader refuses them or an entry point is missing.
  static std::unique_ptr<ClientLibrary> load(const FileBytes& bytes, const net::ManifestEntry& signedAs,
                                             std::string& error);
  // Leaves the module loaded (see client_library.cpp).
  ~ClientLibrary();
  ClientLibrary(const ClientLibrary&) = delete;
  ClientLibrary& operator=(const ClientLibrary&) = delete;

  const net::Sha256& sha256() const { return sha256_; }

  // Hands the game a message from the host; what PLUGCOMMAND returns. The game
  // is stepped first, as after any event: a request its window wrote since the
  // last step (the score Exit takes) leaves before the message can replace it,
  // as an announcement's answer coming while the Exit box opens would.
  std::uint16_t hostMessage(std::uint32_t inst, const net::Bytes& message) const;

 private:
  ClientLibrary() = default;
  void* handle_ = nullptr;
  net::Sha256 sha256_{};
};

// A memory file holding `bytes`, sealed so that it can never be written, grown
// or shrunk again; its descriptor (close-on-exec), or -1 and `error`.
int sealedCopy(const FileBytes& bytes, std::string& error);

}  // namespace dm::term

#endif
