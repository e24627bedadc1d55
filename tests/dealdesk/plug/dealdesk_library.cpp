#include "tests/dealdesk/plug/dealdesk_library.h"

#include <dlfcn.h>

namespace dm::test {

namespace {

template <class Fn>
void lookUp(void* handle, const char* name, Fn& fn, std::string& error) {
  fn = reinterpret_cast<Fn>(dlsym(handle, name));
  if (!fn && error.empty()) {
    error = std::string("dealdesk.dll has no entry point ") + name;
  }
}

}  // namespace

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
  lookUp(handle_, "PLUGINIT", PLUGINIT, error_);
  lookUp(handle_, "PLUGPROCESS", PLUGPROCESS, error_);
  lookUp(handle_, "PLUGCOMMAND", PLUGCOMMAND, error_);
  lookUp(handle_, "PLUGDESTROY", PLUGDESTROY, error_);
}

}  // namespace dm::test
