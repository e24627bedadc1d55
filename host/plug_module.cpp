/*
 * Loads a plug-in library, looks up its entry points and refuses it when a required one is null.
 * The handle is not kept after a successful load, so nothing here unloads the library again.
 */
#include "host/plug_module.h"

#include <dlfcn.h>

#include <filesystem>

namespace dm::host {

std::unique_ptr<PlugModule> PlugModule::load(const std::string& path, std::string& error) {
  // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL keeps
  // modules that export the same names apart.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    error = "cannot load " + path + ": " + (why ? why : "unknown error");
    return nullptr;
  }
  auto m = std::make_unique<PlugModule>();
  m->path_ = path;
  m->name_ = std::filesystem::path(path).filename().string();
  m->entry_ = PlugEntryPoints::lookUp(handle);
  if (!m->entry_.PLUGTYPE || !m->entry_.PLUGPROCESS || !m->entry_.PLUGDESTROY) {
    error = path + " is not a host plug-in: it lacks PLUGTYPE, PLUGPROCESS or PLUGDESTROY";
    ::dlclose(handle);
    return nullptr;
  }
  return m;
}

}  // namespace dm::host
