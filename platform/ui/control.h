#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/ui/events.h"
#include "platform/ui/rect.h"

namespace dm::ui {

class Form;
class WinControl;

// Docking of a control in its parent's client area: alTop and alBottom span the
// parent's width keeping the control's height, alLeft and alRight its height keeping
// the width, alClient fills what the others leave.
enum class Align { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Horizontal placement of a line of text in its box.
enum class Alignment { taLeftJustify, taRightJustify, taCenter };
gfx::TextAlign textAlign(Alignment alignment);

// The base of every control. A control belongs to its parent (a WinControl), the
// tree to its form; positions are relative to the parent's top-left pixel. Windowless
// controls (GraphicControl) paint on their parent's surface; windowed ones
// (WinControl) have their own and lie above every windowless sibling. UI thread only.
class Control {
 public:
  Control();
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  WinControl* parent() const { return parent_; }
  // Moves the control (and its ownership) to the end of `parent`'s children. A control
  // that has no parent yet must have been made with new: the parent takes it over.
  void setParent(WinControl& parent);
  // The form at the root of the tree, or nullptr while the control is in none.
  Form* form() const;
  virtual bool isWindowed() const { return false; }

  int left() const { return bounds_.left; }
  int top() const { return bounds_.top; }
  int width() const { return bounds_.width(); }
  int height() const { return bounds_.height(); }
  // The rectangle in the parent's coordinates.
  Rect boundsRect() const { return bounds_; }
  // (0, 0)-(width, height).
  Rect clientRect() const { return {0, 0, width(), height()}; }
  // The one geometry setter: moves and sizes, docks aligned children anew and
  // schedules a repaint of the old and the new place. The four below call it.
  void setBounds(int left, int top, int width, int height);
  void setLeft(int v) { setBounds(v, top(), width(), height()); }
  void setTop(int v) { setBounds(left(), v, width(), height()); }
  void setWidth(int v) { setBounds(left(), top(), v, height()); }
  void setHeight(int v) { setBounds(left(), top(), width(), v); }
  // The control's rectangle in its form's client coordinates.
  Rect formRect() const;
  // Converts between the control's coordinates and its form's.
  Point toForm(Point local) const;
  Point fromForm(Point formPos) const;

  bool visible() const { return visible_; }
  void setVisible(bool on);
  void show() { setVisible(true); }
  void hide() { setVisible(false); }
  // Visible, and so is every parent up to a form that is shown.
  bool showing() const;
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled, and so is every parent.
  bool effectivelyEnabled() const;

  // Background colour: the parent's while parentColor() (the default), else its own.
  gfx::TColor color() const;
  void setColor(gfx::TColor color);
  bool parentColor() const { return parentColor_; }

  // The font: the parent's until one is set (parentFont() false), else its own copy.
  const gfx::Font& font() const;
  void setFont(const gfx::Font& font);
  bool parentFont() const { return !font_.has_value(); }

  Align align() const { return align_; }
  void setAlign(Align align);

  // Schedules a repaint: the control's rectangle is painted on the next paint pass.
  void invalidate();
  // Schedules a repaint of `part` (the control's own coordinates) only.
  void invalidate(const Rect& part);
  // Repaints at once: what lies beneath the control, the control and what overlaps
  // it are drawn again and presented before the call returns.
  void repaint();

  // Paints the control. The canvas is translated to the control's top-left pixel and
  // clipped to its rectangle (and to the part being repainted); its clip and origin
  // must be as they were when paint returns.
  virtual void paint(gfx::Canvas& canvas);
  // Whether paint covers every pixel of the control's rectangle with a colour of
  // its own, so nothing beneath it needs painting first.
  virtual bool opaque() const { return false; }
  // The part of the control (its own coordinates) where a paint clipped to
  // `clip` lets what lies beneath show or reads it; a repaint of the control
  // alone draws what lies beneath only there. None for an opaque control, all
  // of it otherwise.
  virtual Rect beneathShown(const Rect& clip) const {
    (void)clip;
    return opaque() ? Rect{} : clientRect();
  }

  // Whether a point (local) belongs to the control for mouse input.
  virtual bool hitTest(Point local) const { return clientRect().contains(local); }

  // Press of any mouse button; the default raises onMouseDown.
  virtual void mousePressed(const MouseEvent& e);
  // Release of any mouse button (the left one also off the control while captured);
  // the default raises onMouseUp.
  virtual void mouseReleased(const MouseEvent& e);
  // Pointer moved over the control, or anywhere while it holds the capture.
  virtual void mouseMoved(const MoveEvent& e);
  // A left press and release inside the control, raised before the release handling.
  // The default raises onClick.
  virtual void clicked();
  // The second press of a left double click, raised before its press handling.
  virtual void doubleClicked();
  // Raises the click as the mouse would (for buttons worked by the keyboard, tests).
  void click() { clicked(); }

  std::function<void(Control&)> onClick;
  std::function<void(Control&)> onDblClick;
  std::function<void(Control&, const MouseEvent&)> onMouseDown;
  std::function<void(Control&, const MouseEvent&)> onMouseUp;
  std::function<void(Control&, const MoveEvent&)> onMouseMove;

 protected:
  // Notifications after a change; the defaults schedule a repaint where it shows.
  virtual void boundsChanged() {}
  virtual void visibleChanged();
  virtual void fontChanged();
  virtual void colorChanged();
  virtual void enabledChanged();
  // Stores `next` in `field` and schedules a repaint, unless they are equal: the
  // setter of a property that only changes the looks.
  template <typename T>
  void change(T& field, T next) {
    if (field == next) return;
    field = std::move(next);
    invalidate();
  }

 private:
  friend class WinControl;
  friend class Form;
  virtual Form* asForm() { return nullptr; }
  void attach(WinControl* parent) { parent_ = parent; }
  // The control (and what it holds) now lies inside `form`.
  virtual void joinedForm(Form&) {}
  // Schedules a repaint of the control's place whether or not it is visible itself.
  void invalidateArea();
  void dropFocusIfUnfocusable();

  std::string name_;
  WinControl* parent_ = nullptr;
  Rect bounds_;
  bool visible_ = true;
  bool enabled_ = true;
  bool parentColor_ = true;
  gfx::TColor color_;
  std::optional<gfx::Font> font_;
  Align align_ = Align::alNone;
};

// A control without a window of its own: it paints on its parent's surface inside
// its rectangle, takes no keyboard focus and has no children.
class GraphicControl : public Control {};

// A control with its own surface (cleared to the parent's colour before each paint),
// children, keyboard focus and a place in its parent's tab order.
class WinControl : public Control {
 public:
  WinControl();
  ~WinControl() override;
  bool isWindowed() const override { return true; }

  // Creates a child of type T, appended after the existing children, and returns it;
  // the child belongs to this control.
  template <class T, class... Args>
  T& add(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *child;
    adopt(std::move(child));
    return ref;
  }
  // Takes a child made elsewhere.
  void adopt(std::unique_ptr<Control> child);
  // Hands a child out of the tree (it is no longer painted or sent input).
  std::unique_ptr<Control> release(Control& child);
  // Children in creation order.
  const std::vector<std::unique_ptr<Control>>& children() const { return children_; }
  // The first control of this subtree with that name, or nullptr.
  Control* findControl(std::string_view name) const;

  // Position among the windowed siblings when Tab moves the focus; a new control
  // comes after those already there. Setting it moves the siblings that were at or
  // after that place one further.
  int tabOrder() const { return tabOrder_; }
  void setTabOrder(int order);
  bool tabStop() const { return tabStop_; }
  void setTabStop(bool on) { tabStop_ = on; }

  // Showing, enabled and in a form.
  bool canFocus() const;
  bool focused() const;
  // Makes this control its form's active control (does nothing when it cannot be focused).
  void setFocus();

  // A key went down while this control has the focus; returns whether it was used.
  // Unused Tab, Enter and Escape go on to the form's dialog handling. The default
  // raises onKeyDown.
  virtual bool keyDown(const KeyEvent& e);

  std::function<void(Control&)> onEnter;
  std::function<void(Control&)> onExit;
  // Returns whether it used the key.
  std::function<bool(Control&, const KeyEvent&)> onKeyDown;

  // Lays aligned children out again in the client area.
  void realign();

 protected:
  // Focus gained or lost; the defaults raise onEnter / onExit and repaint.
  virtual void focusEntered();
  virtual void focusExited();
  void fontChanged() override;
  void colorChanged() override;
  void boundsChanged() override;

 private:
  void joinedForm(Form& form) override;
  friend class Form;
  friend class Control;
  void destroyChildren();
  void renumberTabOrder();
  std::vector<WinControl*> windowedChildrenInTabOrder() const;
  std::vector<std::unique_ptr<Control>> children_;
  bool aligning_ = false;
  int tabOrder_ = 0;
  bool tabStop_ = false;
};

}  // namespace dm::ui
