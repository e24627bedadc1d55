/*
 * Copies a shared module into a private temporary directory, opens the copy, and hands out its
 * symbols until destruction closes it. Two free functions inspect modules apart from that: one
 * parses the output of nm, the other asks the dynamic linker which file holds an address. Failures
 * to load or to find a symbol surface as exceptions.
 */
#include "tests/common/host_runtime/loaded_module.h"

#include <dlfcn.h>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace dm::test {

LoadedModule::LoadedModule(const std::string& modulePath) {
  path_ = dir_.file(std::filesystem::path(modulePath).filename().string());
  std::filesystem::copy_file(modulePath, path_);
  // RTLD_NOW makes an unresolved function fail here rather than at its first call.
  handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error(std::string("cannot load module: ") + ::dlerror());
}

// The body runs before dir_ is destroyed, so the module is closed before its file is deleted.
LoadedModule::~LoadedModule() { ::dlclose(handle_); }

void* LoadedModule::symbol(const char* name) const {
  void* found = ::dlsym(handle_, name);
  if (!found) throw std::runtime_error(std::string("module does not export ") + name);
  return found;
}

std::set<std::string> definedDynamicSymbols(const std::string& modulePath) {
  const std::string command = "nm -D --defined-only '" + modulePath + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) throw std::runtime_error("cannot run nm");
  std::set<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get())) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    // A line such as "0000000000001139 T entry" yields "entry", the text after the last space.
    const auto space = text.rfind(' ');
    if (space != std::string::npos) names.insert(text.substr(space + 1));
  }
  return names;
}

std::string objectFileOf(const void* address) {
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || !info.dli_fname) return {};
  return info.dli_fname;
}

}  // namespace dm::test
