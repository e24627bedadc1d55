/*
 * Loads the client module from checked bytes in memory and passes host messages to it. load()
 * compares size and hash with the signed entry, has sealedCopy() put the bytes into a sealed
 * memory file, opens that with dlopen and fills the inherited entry points. A failure at any step
 * returns null with one line in error.
 */
#include "terminal/client_library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dm::term {

int sealedCopy(const FileBytes& bytes, std::string& error) {
  int fd = ::memfd_create("dealdesk.dll", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) {
    error = std::string("cannot make a memory copy of the client module: ") + std::strerror(errno);
    return -1;
  }
  // Sealing comes after writing, since the write seal would block it; F_SEAL_SEAL then keeps the
  // set of seals fixed.
  if (!writePieces(fd, bytes) ||
      ::fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
    // The text is built before close, which could change errno.
    error = std::string("cannot seal the memory copy of the client module: ") + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

std::unique_ptr<ClientLibrary> ClientLibrary::load(const FileBytes& bytes, const net::ManifestEntry& signedAs,
                                                   std::string& error) {
  if (sizeOf(bytes) != signedAs.size || sha256Of(bytes) != signedAs.sha256) {
    error = badFileLine(signedAs.name);
    return nullptr;
  }
  int fd = sealedCopy(bytes, error);
  if (fd < 0) return nullptr;
  const std::string viaDescriptor = "/proc/self/fd/" + std::to_string(fd);
  // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a game. The mapping
  // does not need the descriptor afterwards.
  void* handle = dlopen(viaDescriptor.c_str(), RTLD_NOW | RTLD_LOCAL);
  ::close(fd);
  if (!handle) {
    const char* why = dlerror();
    error = std::string("cannot load the client module: ") + (why ? why : "unknown reason");
    return nullptr;
  }
  std::unique_ptr<ClientLibrary> lib(new ClientLibrary);
  lib->handle_ = handle;
  lib->sha256_ = signedAs.sha256;
  // Only the entry point base is assigned; handle_ and sha256_ keep their values.
  static_cast<DealdeskEntryPoints&>(*lib) = DealdeskEntryPoints::lookUp(handle);
  if (const char* missing = lib->firstMissing()) {
    error = std::string("the client module has no entry point ") + missing;
    return nullptr;
  }
  return lib;
}

std::uint16_t ClientLibrary::hostMessage(std::uint32_t inst, const net::Bytes& message) const {
  PLUGPROCESS(inst);
  return PLUGCOMMAND(inst, message.data(), static_cast<std::uint16_t>(message.size()));
}

// The module stays mapped for the life of the process: the UI library may still
// hold its forms, timers and module-wide objects, whose code would go with it.
ClientLibrary::~ClientLibrary() = default;

}  // namespace dm::term
