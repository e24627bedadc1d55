/*
 * Loads the module on the first call to instance() and copies the entry points found by name into
 * the base class part; a failed load or a missing name ends up in error_.
 */
#include "tests/dealdesk/plug/dealdesk_library.h"

#include <dlfcn.h>

namespace dm::test {

const char* DealdeskLibrary::path() { return DM_DEALDESK_DLL; }

DealdeskLibrary& DealdeskLibrary::instance() {
  static DealdeskLibrary library;
  return library;
}

DealdeskLibrary::DealdeskLibrary() {
  handle_ = dlopen(path(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    error_ = dlerror();
    return;
  }
  static_cast<DealdeskEntryPoints&>(*this) = DealdeskEntryPoints::lookUp(handle_);
  if (const char* missing = firstMissing()) error_ = std::string("dealdesk.dll has no entry point ") + missing;
}

}  // namespace dm::test
