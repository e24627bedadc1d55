#include "host/plug_module.h"

#include <dlfcn.h>

#include <filesystem>

namespace dm::host {

namespace {

template <typename Fn>
void lookUp(void* handle, const char* name, Fn& out) {
  out = reinterpret_cast<Fn>(::dlsym(handle, name));
}

}  // namespace

std::unique_ptr<PlugModule> PlugModule::load(const std::string& path, std::string& error) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    error = "cannot load " + path + ": " + (why ? why : "unknown error");
    return nullptr;
  }
  auto m = std::make_unique<PlugModule>();
  m->path_ = path;
  m->name_ = std::filesystem::path(path).filename().string();
  lookUp(handle, "PLUGTYPE", m->entry_.type);
  lookUp(handle, "PLUGPROCESS", m->entry_.process);
  lookUp(handle, "PLUGCOMMAND", m->entry_.command);
  lookUp(handle, "PLUGDESTROY", m->entry_.destroy);
  lookUp(handle, "PLUGDLLSIZE", m->entry_.dllSize);
  lookUp(handle, "PLUGNEXTDLL", m->entry_.nextDll);
  lookUp(handle, "PLUGDLLVERIFY", m->entry_.dllVerify);
  if (!m->entry_.type || !m->entry_.process || !m->entry_.destroy) {
    error = path + " is not a host plug-in: it lacks PLUGTYPE, PLUGPROCESS or PLUGDESTROY";
    ::dlclose(handle);
    return nullptr;
  }
  return m;
}

}  // namespace dm::host
