// The client module, loaded from the very file that was verified: the file is
// opened once, the open descriptor is hashed, and dlopen reads it through
// /proc/self/fd/N, so nothing can swap the file between the check and the load.
#ifndef DM_TERMINAL_CLIENT_LIBRARY_H
#define DM_TERMINAL_CLIENT_LIBRARY_H

#include <memory>
#include <optional>
#include <string>

#include "net/messages.h"
#include "runtime_api/plugin_loader.h"

namespace dm::term {

// The four entry points are the inherited members PLUGINIT ... PLUGDESTROY.
class ClientLibrary : public DealdeskEntryPoints {
 public:
  // Nothing and `error` (one line) when the file cannot be opened, its bytes do
  // not hash to `expected`, the loader refuses it or an entry point is missing.
  static std::unique_ptr<ClientLibrary> load(const std::string& path, const net::Sha256& expected,
                                             std::string& error);
  // Leaves the module loaded (see client_library.cpp).
  ~ClientLibrary();
  ClientLibrary(const ClientLibrary&) = delete;
  ClientLibrary& operator=(const ClientLibrary&) = delete;

  const net::Sha256& sha256() const { return sha256_; }

 private:
  ClientLibrary() = default;
  void* handle_ = nullptr;
  net::Sha256 sha256_{};
};

// SHA-256 of everything an open descriptor holds, read from offset 0 with pread
// (the descriptor's own offset is not moved). Nothing when it cannot be read.
std::optional<net::Sha256> sha256OfDescriptor(int fd);

}  // namespace dm::term

#endif
