#pragma once

#include <cstdint>

#include "platform/gfx/geometry.h"

namespace dm::ui {

// Positions are in pixels, local to the control that receives the event.
using Point = gfx::Point;

enum class MouseButton : std::uint8_t { Left, Right, Middle };

// Modifier keys held while an event happened; a bit set.
enum class Modifiers : std::uint8_t { none = 0, shift = 1, ctrl = 2, alt = 4 };
constexpr Modifiers operator|(Modifiers a, Modifiers b) {
  return static_cast<Modifiers>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool has(Modifiers set, Modifiers m) {
  return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(m)) != 0;
}

// Press, release or double-click press of one mouse button. `doubleClick` marks the
// second press of a double click (and the release that follows it).
struct MouseEvent {
  Point pos;
  MouseButton button = MouseButton::Left;
  Modifiers mods = Modifiers::none;
  bool doubleClick = false;
};

struct MoveEvent {
  Point pos;
  Modifiers mods = Modifiers::none;
};

enum class Key : std::uint16_t {
  Unknown,
  Tab,
  Enter,
  Escape,
  Space,
  Backspace,
  Delete,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  PageUp,
  PageDown,
  F1,
  Character
};

// A key going down. `ch` is the character it types (Key::Character, Key::Space),
// 0 for keys that type nothing. `repeat`: the key is held and the window system
// repeats it; forms take such repeats only for editing and moving keys, so a
// held key never presses one button after another.
struct KeyEvent {
  Key key = Key::Unknown;
  Modifiers mods = Modifiers::none;
  char32_t ch = 0;
  bool repeat = false;
};

}  // namespace dm::ui
