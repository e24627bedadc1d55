// What the entry points need of the module's one game window. Keeping it this
// small lets the connection logic live apart from the window and its controls.
#ifndef DM_DEALDESK_PLUG_GAME_WINDOW_PORT_H
#define DM_DEALDESK_PLUG_GAME_WINDOW_PORT_H

#include <cstdint>
#include <functional>
#include <memory>

#include "common/plug_message.h"

namespace dm {

class GameWindowPort {
 public:
  virtual ~GameWindowPort() = default;

  // The window's ConnectionState; its own handlers write it too.
  virtual uint16_t connectionState() const = 0;
  virtual void setConnectionState(uint16_t state) = 0;

  // The window's OutMessage, the only buffer the client sends from. It keeps its
  // bytes between messages; the sender writes only the fields of each message.
  virtual TPlugMessage& outMessage() = 0;

  // Asks the window to close as the platform would; its close handler runs and
  // hides it. The window still exists afterwards.
  virtual void close() = 0;

  // The address the terminal keeps as the instance's data.
  virtual void* address() = 0;
};

// Creates the game window (its creation handler runs), owned by the terminal's
// window `ownerWindow` (a dm::ui::Form* as an integer, 0 for none), and shows it.
using GameWindowFactory = std::function<std::unique_ptr<GameWindowPort>(uintptr_t ownerWindow)>;

}  // namespace dm

#endif
