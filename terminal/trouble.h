// What went wrong with a session, as the terminal's window tells a player: a
// headline and what to do about it. Standard error keeps the technical line.
#ifndef DM_TERMINAL_TROUBLE_H
#define DM_TERMINAL_TROUBLE_H

#include <string>

namespace dm::term {

enum class Trouble {
  None,
  Unreachable,   // no link came up: name, network, port, timeout
  LoginRefused,  // the host said no to the user name or password
  HostBusy,      // the host asks to come back later
  HostChanged,   // the host's certificate is not the one pinned
  LinkLost,      // the link went down after login
  BadGameFiles,  // the signed bundle or a delivered file did not verify
  HostFault,     // the host sent what this terminal cannot use
  Local,         // this computer: no host program, a folder that cannot be made
  Script,        // a test script's step failed
};

struct Advice {
  std::string headline;
  std::string whatToDo;
};

Advice adviceFor(Trouble trouble);

}  // namespace dm::term

#endif
