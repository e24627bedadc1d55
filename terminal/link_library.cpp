#include "terminal/link_library.h"

#include <dlfcn.h>

#include "terminal/log_line.h"

namespace dm::term {

int runLinked(LinkStart& start) {
  // Global: the client module, which the library loads, resolves the Term*
  // services there. The library stays loaded until the program ends.
  void* handle = ::dlopen(kLinkLibrary, RTLD_NOW | RTLD_GLOBAL);
  auto entry = handle ? reinterpret_cast<LinkEntry>(::dlsym(handle, kLinkEntry)) : nullptr;
  if (!entry) {
    const char* why = ::dlerror();
    logLine(std::string("cannot load the terminal's session library ") + kLinkLibrary + " (" +
            (why ? why : "no reason given") + "): reinstall drawmaster");
    return 1;
  }
  return entry(&start);
}

}  // namespace dm::term
