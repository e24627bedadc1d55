#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/canvas.h"
#include "platform/gfx/picture.h"
#include "platform/ui/application.h"
#include "platform/ui/clock.h"
#include "platform/ui/events.h"
#include "platform/ui/form.h"
#include "platform/ui/rect.h"

namespace dm::ui {

class Form;

// One input event from the window system, in the window's client coordinates.
struct InputEvent {
  enum class Type { press, release, move, key, close };
  Type type = Type::move;
  WindowHandle window = 0;
  Point pos;
  MouseButton button = MouseButton::Left;
  Modifiers mods = Modifiers::none;
  bool doubleClick = false;
  KeyEvent key;
};

// A top-level window of the backend's window system, showing what its form presents.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  virtual void setTitle(const std::string& title) = 0;
  virtual void setIcon(const gfx::Picture& icon) = 0;
  // Places the client area at `screen` (position and size).
  virtual void setGeometry(const Rect& screen) = 0;
  // The frame and the title-bar buttons the window system may offer.
  virtual void setFrame(BorderStyle style, BorderIcons icons) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void raise() = 0;
  // Keeps this window above `owner` (a modal box above its owner); nullptr: none.
  virtual void setModalFor(NativeWindow* owner) = 0;
  // The window's own pixels, client-sized, when the form may paint straight into
  // them (then it has no back buffer and present() only shows the part); nullptr
  // when it may not. Asked before each paint: the pixels may move in between.
  virtual gfx::Canvas* frame() { return nullptr; }
  // Shows the part `rect` of `surface`: the form's back buffer (client-sized) or
  // the frame() it painted into.
  virtual void present(const gfx::Canvas& surface, const Rect& rect) = 0;
};

// The window system: its clock, windows and input.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual Clock& clock() = 0;
  virtual std::unique_ptr<NativeWindow> createWindow(Form& form) = 0;
  // The screen in the windows' own pixels (the screen's divided by scale()).
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;
  // Each window pixel is shown as scale x scale screen pixels (nearest
  // neighbour), the mouse mapped back; set before the first window exists.
  virtual void setScale(int) {}
  virtual int scale() const { return 1; }
  // Dots per inch of the screen, when the window system says.
  virtual std::optional<double> displayDpi() const { return std::nullopt; }
  // Hands input that is already waiting to Application::enqueueInput, without sleeping.
  virtual void poll() = 0;
  // Sleeps until input arrives (and is handed on), the clock reaches `deadline`
  // (nullopt: no deadline) or wake() is called.
  virtual void wait(std::optional<Millis> deadline) = 0;
  // Thread-safe: ends a wait() in progress, or the next one at once.
  virtual void wake() = 0;
};

std::unique_ptr<Backend> makeHeadlessBackend();
// nullptr when no display can be opened.
std::unique_ptr<Backend> makeSdlBackend();

}  // namespace dm::ui
