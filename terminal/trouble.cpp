/*
 * Maps each kind of trouble to the fixed headline and advice that showTrouble() puts in the
 * window.
 */
#include "terminal/trouble.h"

namespace dm::term {

Advice adviceFor(Trouble trouble) {
  switch (trouble) {
    // Both texts are empty, as there is nothing to tell.
    case Trouble::None: return {};
    case Trouble::Unreachable:
      return {"Cannot reach the host", "Check the host's name and your network, then press Retry."};
    case Trouble::LoginRefused:
      return {"Wrong user name or password", "The host did not accept them. Check both and press Retry."};
    case Trouble::HostBusy: return {"The host is busy", "It asks you to try again shortly. Press Retry, or Quit."};
    case Trouble::HostChanged:
      return {"This is not the host you played on before",
              "Its certificate has changed; someone may be in between. Ask the host's owner before you retry."};
    case Trouble::LinkLost:
      return {"The connection to the host was lost",
              "A result counts only after Exit in the game. Press Retry to connect again."};
    case Trouble::BadGameFiles:
      return {"The game files could not be verified", "Nothing of them was run. Press Retry to fetch them again."};
    // "The line below" is the technical line showTrouble() places under the advice, so this
    // wording, like that of Local and Script, depends on that arrangement.
    case Trouble::HostFault:
      return {"The host sent something this program cannot use",
              "Press Retry, or Quit and tell the host's owner what the line below says."};
    case Trouble::Local:
      return {"The game cannot start on this computer", "The line below says why. Put it right, then press Retry."};
    case Trouble::Script: return {"The test script stopped", "See its line below."};
  }
  // Reached only by a value outside the enumeration. Leaving out a default label lets compilers
  // warn when a new Trouble has no case.
  return {};
}

}  // namespace dm::term
