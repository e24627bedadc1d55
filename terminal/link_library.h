// The terminal's session code (the link to a host, the checks of what it sends,
// the game) lives in libdrawmaster-link.so, the one part of the program that
// needs OpenSSL and libsodium. drawmaster loads it once its window's first frame
// is shown, so that the start does not wait for those libraries to load.
#ifndef DM_TERMINAL_LINK_LIBRARY_H
#define DM_TERMINAL_LINK_LIBRARY_H

#include <memory>
#include <string>
#include <vector>

#include "terminal/private_host.h"

namespace dm::term {

struct Settings;
class TerminalWindow;

// What the start has checked and made ready for the session code.
struct LinkStart {
  const Settings* settings = nullptr;
  TerminalWindow* window = nullptr;  // shown, its first frame painted
  bool play = false;
  // connect: the HOST[:PORT] named, if any, and whether the window's form asks for the login.
  std::vector<std::string> positional;
  bool loginForm = false;
  // play: the host program (empty when none was found) and the private host
  // already starting for the first attempt.
  std::string hostProgram;
  PrivateHostOptions hostOptions;
  std::unique_ptr<PrivateHost> host;
};

// Looked for in ../lib from the program's own folder: the package's private
// library folder when installed, the build tree's lib folder in the build tree.
inline constexpr const char* kLinkLibrary = "libdrawmaster-link.so";
inline constexpr const char* kLinkEntry = "dm_term_run_link";
using LinkEntry = int (*)(LinkStart*);

// Loads the library and runs the rest of the program in it: the program's exit
// status, or 1 and one line when the library cannot be loaded.
int runLinked(LinkStart& start);

}  // namespace dm::term

#endif
