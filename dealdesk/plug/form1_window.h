// The module's game window behind the entry points: TForm1 as a GameWindowPort.
#ifndef DM_DEALDESK_PLUG_FORM1_WINDOW_H
#define DM_DEALDESK_PLUG_FORM1_WINDOW_H

#include "dealdesk/game/card_dealer.h"
#include "dealdesk/plug/game_window_port.h"

namespace dm {

// Makes the application's owner window the terminal's `ownerWindow` (a
// dm::ui::Form* as an integer, 0 for none), creates Form1 with its deck seeded
// from `seedSource` and shows it.
std::unique_ptr<GameWindowPort> createForm1Window(uintptr_t ownerWindow, SeedSource seedSource);

}  // namespace dm

#endif
