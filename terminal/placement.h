// Where the terminal's window goes while a game window is on the screen: never
// over it. Below the game when there is room, else above, else beside it; where
// none fits, the window shrinks to a strip; where not even that fits, it hides
// until the game ends.
#ifndef DM_TERMINAL_PLACEMENT_H
#define DM_TERMINAL_PLACEMENT_H

#include "platform/ui/rect.h"

namespace dm::term {

enum class Layout { Full, Strip, Hidden };

struct Placement {
  Layout layout = Layout::Full;
  ui::Rect rect;  // the client area on the screen; empty when hidden
};

// Room kept above every client area for the window system's title bar and frame.
constexpr int kFrameAllowance = 40;

// `game` is the game window's client area on the screen, `full` and `strip` the
// client sizes (width, height as a rect at 0,0) of the two layouts.
Placement placeAside(const ui::Rect& screen, const ui::Rect& game, const ui::Rect& full, const ui::Rect& strip);

}  // namespace dm::term

#endif
