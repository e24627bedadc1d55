#include "terminal/client_library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net/sha256.h"

namespace dm::term {

std::optional<net::Sha256> sha256OfDescriptor(int fd) {
  net::Sha256Hasher hasher;
  std::vector<std::uint8_t> buffer(1 << 16);
  off_t offset = 0;
  while (true) {
    ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    hasher.update(net::ByteView(buffer.data(), static_cast<std::size_t>(n)));
    offset += n;
  }
  return hasher.finish();
}

std::unique_ptr<ClientLibrary> ClientLibrary::load(const std::string& path, const net::Sha256& expected,
                                                   std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    error = "cannot open the client module " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  auto hash = sha256OfDescriptor(fd);
  if (!hash || *hash != expected) {
    ::close(fd);
    error = "bad file: the client module " + path + " does not match the signed manifest: refused";
    return nullptr;
  }
  const std::string viaDescriptor = "/proc/self/fd/" + std::to_string(fd);
  void* handle = dlopen(viaDescriptor.c_str(), RTLD_NOW | RTLD_LOCAL);
  ::close(fd);
  if (!handle) {
    const char* why = dlerror();
    error = std::string("cannot load the client module: ") + (why ? why : "unknown reason");
    return nullptr;
  }
  std::unique_ptr<ClientLibrary> lib(new ClientLibrary);
  lib->handle_ = handle;
  lib->sha256_ = *hash;
  static_cast<DealdeskEntryPoints&>(*lib) = DealdeskEntryPoints::lookUp(handle);
  if (const char* missing = lib->firstMissing()) {
    error = std::string("the client module has no entry point ") + missing;
    return nullptr;
  }
  return lib;
}

// The module stays mapped for the life of the process: the UI library may still
// hold its forms, timers and module-wide objects, whose code would go with it.
ClientLibrary::~ClientLibrary() = default;

}  // namespace dm::term
