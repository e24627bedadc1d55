#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/picture.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"

namespace dm::ui {

class NativeWindow;
class Button;

// The frame a window system draws around a form. bsSingle and bsDialog cannot be
// resized; bsNone has no frame and no title bar.
enum class BorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };

// Title-bar buttons; a bit set. The game window has none.
enum class BorderIcons : unsigned { none = 0, biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
constexpr BorderIcons operator|(BorderIcons a, BorderIcons b) {
  return static_cast<BorderIcons>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool has(BorderIcons set, BorderIcons icon) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(icon)) != 0;
}

// Where show() puts the window: where left/top say, or at the centre of the screen.
enum class Position { poDesigned, poScreenCenter };

// What happens after the close handler: caNone keeps the window as it is, caHide hides it.
enum class CloseAction { caNone, caHide };

enum class ModalResult { mrNone, mrOk, mrCancel };

// A top-level window: the root of a control tree. left/top are the client area's
// position on the screen, width/height its size. Painting goes through a back buffer
// presented to the backend's window. A form created after Application::setOwnerWindow
// is owned by that window. Destroying a form destroys its controls.
class Form : public WinControl {
 public:
  Form();
  ~Form() override;

  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);

  int clientWidth() const { return width(); }
  int clientHeight() const { return height(); }
  void setClientSize(int width, int height) { setBounds(left(), top(), width, height); }

  BorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(BorderStyle style);
  BorderIcons borderIcons() const { return borderIcons_; }
  void setBorderIcons(BorderIcons icons);
  Position position() const { return position_; }
  void setPosition(Position position) { position_ = position; }

  // The window's icon, copied; an empty picture removes it.
  void setIcon(const gfx::Picture& icon);
  const gfx::Picture& icon() const { return icon_; }

  WindowHandle owner() const { return owner_; }
  void setOwner(WindowHandle owner);
  // This form's identity for owner relations and C interfaces.
  WindowHandle handle() const { return handle_; }

  // show() (setVisible(true)) makes the window visible and brings it to the front,
  // centred first when position() is poScreenCenter; the first tab stop takes the
  // focus if no control has it. hide() takes the window off the screen.

  // The window's close command: onCloseQuery may refuse; onClose may change the
  // action (caHide by default); a modal form without a result ends with mrCancel.
  void close();
  // Shows the form and runs a nested event loop until it has a modal result or is
  // hidden; input to every other window is refused meanwhile. Returns the result.
  ModalResult showModal();
  void setModalResult(ModalResult result) { modalResult_ = result; }
  bool inModalLoop() const { return modalDepth_ > 0; }

  // The control holding the keyboard focus, or nullptr.
  WinControl* activeControl() const { return active_; }
  // Moves the focus (nullptr: to no control); raises exit and enter notifications.
  void setActiveControl(WinControl* control);
  // Moves the focus to the next (or previous) tab stop in tab order, skipping
  // hidden, disabled and non-tab-stop controls; wraps around.
  enum class Direction { forward, backward };
  void selectNext(Direction direction);
  // The focusable controls that Tab visits, in the order it visits them.
  std::vector<WinControl*> tabStops() const;

  std::function<void(Form&)> onShow;
  std::function<void(Form&)> onHide;
  std::function<void(Form&, bool& canClose)> onCloseQuery;
  std::function<void(Form&, CloseAction& action)> onClose;

  // What was last painted: the window's frame where the form paints straight
  // into it, else the back buffer; the window shows what was presented.
  const gfx::Canvas& surface() const;
  // Paints the dirty part (if any) and presents it.
  void paintDirty();
  // Paints `rect` (client coordinates) at once and presents it.
  void paintNow(const Rect& rect);
  void invalidateRect(const Rect& rect);
  Rect dirtyRect() const { return dirty_; }

  // Input delivered by the backend, in client coordinates; refused while another
  // form runs a modal loop.
  void deliverMousePress(Point pos, MouseButton button, Modifiers mods, bool doubleClick);
  void deliverMouseRelease(Point pos, MouseButton button, Modifiers mods);
  void deliverMouseMove(Point pos, Modifiers mods);
  void deliverKey(const KeyEvent& e);
  // The window system's close command (refused while another form is modal).
  void deliverClose();
  // The window system moved the window (the user dragged it): left/top follow.
  void deliverMoved(Point screenPos);
  // The control that the pointer at `pos` (client coordinates) is over.
  Control* controlAt(Point pos) const;

  NativeWindow* nativeWindow() const { return native_.get(); }

  // Internal: a control of this tree is being destroyed or leaves it.
  void forgetControl(Control& control);

 protected:
  void boundsChanged() override;
  void visibleChanged() override;
  // Enter clicks the focused button or else the default button, Escape the cancel
  // button; Tab and Shift+Tab move the focus. Returns whether the key was used.
  virtual bool dialogKey(const KeyEvent& e);

 private:
  Form* asForm() override { return this; }
  bool acceptsInput() const;
  void paintControl(Control& control, gfx::Canvas& canvas);
  void paintChildren(WinControl& parent, gfx::Canvas& canvas);
  void applyOwner();
  gfx::Canvas& paintTarget();
  std::vector<Rect> uncoveredParts(const Rect& rect) const;
  void centre();
  Button* findButton(bool (*pick)(const Button&)) const;
  // Buttons enrol when they come into the form, so Enter and Escape find theirs.
  friend class Button;
  void enrol(Button& button) { buttons_.push_back(&button); }
  bool isButton(const Control* control) const;

  std::string caption_;
  BorderStyle borderStyle_ = BorderStyle::bsSizeable;
  BorderIcons borderIcons_ = BorderIcons::biSystemMenu | BorderIcons::biMinimize | BorderIcons::biMaximize;
  Position position_ = Position::poDesigned;
  gfx::Picture icon_;
  WindowHandle owner_ = 0;
  WindowHandle handle_ = 0;
  ModalResult modalResult_ = ModalResult::mrNone;
  int modalDepth_ = 0;
  WinControl* active_ = nullptr;
  Control* capture_ = nullptr;
  Control* pressed_ = nullptr;  // left press target that may still become a click
  bool pressedDouble_ = false;
  Rect dirty_;
  bool painting_ = false;
  std::vector<Control**> watches_;  // pointers that forgetControl() clears
  std::vector<Button*> buttons_;    // in the order they came into the form
  std::vector<Control*> meeting_;   // the children the paint in progress meets
  std::unique_ptr<gfx::Canvas> buffer_;
  std::unique_ptr<NativeWindow> native_;
  friend class ControlWatch;
};

}  // namespace dm::ui
