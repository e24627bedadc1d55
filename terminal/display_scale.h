// How many screen pixels each window pixel takes: the setting when given,
// else what the display's density asks for, never more than lets the game
// window fit on the screen.
#ifndef DM_TERMINAL_DISPLAY_SCALE_H
#define DM_TERMINAL_DISPLAY_SCALE_H

#include <optional>

namespace dm::term {

inline constexpr int kMaxScale = 4;

// `setting` 1..4 is taken as it is; 0 chooses from `dpi` (96 dots per inch is
// 1x) and the screen's size in its own pixels.
int chooseScale(int setting, std::optional<double> dpi, int screenWidth, int screenHeight);

}  // namespace dm::term

#endif
