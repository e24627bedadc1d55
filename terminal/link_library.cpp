#include "terminal/link_library.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/settings/folders.h"
#include "terminal/log_line.h"

namespace dm::term {

int runLinked(LinkStart& start) {
  // Global: the client module, which the library loads, resolves the Term*
  // services there. The library stays loaded until the program ends.
  // A path, not a name on the search path: a sanitizer's dlopen would search
  // its own runtime's path instead of the program's.
  const std::string path =
      (std::filesystem::path(dm::cfg::programFolder()) / ".." / "lib" / kLinkLibrary).lexically_normal().string();
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  auto entry = handle ? reinterpret_cast<LinkEntry>(::dlsym(handle, kLinkEntry)) : nullptr;
  if (!entry) {
    const char* why = ::dlerror();
    logLine("cannot load the terminal's session library " + path + " (" + (why ? why : "no reason given") +
            "): reinstall drawmaster");
    return 1;
  }
  return entry(&start);
}

}  // namespace dm::term
