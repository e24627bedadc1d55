#pragma once

#include <string>

#include "platform/ui/form.h"

// Input for tests through SDL's own event queue (dm_ui_testing, not the platform library).
namespace dm::ui::sdl {

// Queues a left press and release at `at` (form coordinates) in SDL's own event
// queue, as a real mouse would deliver them; they are handled by the next pumps.
void pushLeftClick(const Form& form, Point at);
// Queues the key and text events of typing `text` (single-byte characters)
// into `form`, and of pressing `key` (Enter, Tab, Escape, Space, Backspace).
void pushText(const Form& form, const std::string& text);
void pushKey(const Form& form, Key key);

}  // namespace dm::ui::sdl
