// The client side of the connection: the four entry points' logic and the
// module-wide game-window reference.
//
// [ui-thread] Everything here runs on the terminal's one UI thread, called from
// the entry points; nothing throws out of them (entry_points.cpp catches).
#ifndef DM_DEALDESK_PLUG_CLIENT_MODULE_H
#define DM_DEALDESK_PLUG_CLIENT_MODULE_H

#include <cstdint>
#include <memory>
#include <set>

#include "dealdesk/plug/game_window_port.h"

namespace dm {

class ClientModule {
 public:
  explicit ClientModule(GameWindowFactory factory);

  // Creates and shows the window unless one exists, binds it to `inst`, and
  // starts the announcement (csOpenPending). Returns 1.
  uint16_t init(uint32_t inst);
  // One step of the connection state machine; 0 or 1 as the state table says.
  // 1 and nothing else for an instance that init never bound.
  uint16_t process(uint32_t inst);
  // Acts on the code of a delivered message: 1, 2 (smCloseAck) or 0
  // (smReannounce). A message shorter than the header, or an unbound instance,
  // gives 1 and changes nothing.
  uint16_t command(uint32_t inst, const void* message, uint16_t length);
  // Closes and destroys the window when `inst` is bound to it; else nothing.
  void destroy(uint32_t inst);

  bool hasWindow() const { return window_ != nullptr; }

 private:
  // The module's window when the terminal's data for `inst` is that window and
  // init bound it; never a pointer taken from the terminal.
  GameWindowPort* boundWindow(uint32_t inst) const;
  // Sends the first `length` bytes of OutMessage with `code` written in; the
  // state is csIdle afterwards whatever the terminal did with them, unless the
  // window was destroyed during the send.
  void send(uint32_t inst, GameWindowPort& window, uint16_t code, uint16_t length);

  GameWindowFactory factory_;
  std::unique_ptr<GameWindowPort> window_;
  std::set<uint32_t> boundInstances_;
  uint64_t windowsDestroyed_ = 0;
};

// The score as the 16-bit field can carry it: credits above 65535 saturate
// instead of wrapping (70000 would otherwise reach the host as 4464).
uint16_t saturatedScore(int32_t credits);

}  // namespace dm

#endif
