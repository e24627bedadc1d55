/*
 * Runs a top-level window: creates the native window on first show, routes input to controls,
 * tracks the focus and paints the control tree. Mouse events go to the captured control or else to
 * the one found by hit testing; keys go to the focused control and, if it leaves them, to
 * dialogKey. Invalidated areas gather in dirty_ until paintDirty hands them to paintNow, which
 * draws and presents them. Controls are held by raw pointers, so forgetControl must run before a
 * control is destroyed or leaves the tree.
 */
#include "platform/ui/form.h"

#include <algorithm>
#include <cassert>

#include "platform/ui/backend.h"
#include "platform/ui/button.h"

namespace dm::ui {
namespace {

WindowHandle nextHandle() {
  // The first form gets 0x1010, the next 0x1020.
  static WindowHandle last = 0x1000;
  return last += 0x10;
}

// True for the root itself as well as its descendants; a null control is within nothing.
bool isWithin(const Control* c, const Control& root) {
  for (; c; c = c->parent())
    if (c == &root) return true;
  return false;
}

// Searches in the reverse of the paint order: windowed children first, the last created foremost,
// then the windowless ones. The order must match paintChildren, or the pointer would reach a
// control that is drawn underneath another. With no child hit, the window itself is the answer.
Control* hit(WinControl& w, Point local) {
  const auto& kids = w.children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    Control& c = **it;
    if (!c.isWindowed() || !c.visible() || !c.boundsRect().contains(local)) continue;
    // A disabled window swallows the pointer; nothing beneath it sees the event.
    if (!c.enabled()) return nullptr;
    return hit(static_cast<WinControl&>(c), {local.x - c.left(), local.y - c.top()});
  }
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    Control& c = **it;
    // Unlike a disabled window, a disabled windowless control is passed over, so what lies beneath
    // it can still be hit.
    if (c.isWindowed() || !c.visible() || !c.enabled() || !c.boundsRect().contains(local)) continue;
    if (c.hitTest({local.x - c.left(), local.y - c.top()})) return &c;
  }
  return &w;
}

// Whether a child meets the part being painted; those outside it are passed
// over before any canvas work.
bool meets(const Control& c, const Rect& clip) { return c.visible() && !c.boundsRect().intersected(clip).empty(); }

// Walks the tree depth first, a parent before its children. A hidden or disabled control drops its
// whole subtree, while one that is merely no tab stop is still searched. The stable sort keeps
// controls of equal tabOrder in creation order.
void collectTabStops(const WinControl& w, std::vector<WinControl*>& out) {
  std::vector<WinControl*> list;
  for (const auto& c : w.children())
    if (auto* k = dynamic_cast<WinControl*>(c.get())) list.push_back(k);
  std::stable_sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->tabOrder() < b->tabOrder(); });
  for (WinControl* c : list) {
    if (!c->visible() || !c->enabled()) continue;
    if (c->tabStop()) out.push_back(c);
    collectTabStops(*c, out);
  }
}

}  // namespace

// Keeps a pointer to a control that an event handler may destroy.
class ControlWatch {
 public:
  // Registers the address of its own member, which forgetControl sets to null when the control
  // goes. The watch must therefore stay where it was constructed, and the form must outlive it.
  ControlWatch(Form& form, Control* c) : form_(form), control_(c) { form_.watches_.push_back(&control_); }
  ~ControlWatch() { std::erase(form_.watches_, &control_); }
  Control* get() const { return control_; }

 private:
  Form& form_;
  Control* control_;
};

Form::Form() : handle_(nextHandle()) {
  visible_ = false;
  parentColor_ = false;
  owner_ = app().ownerWindow();
  app().addForm(*this);
}

Form::~Form() {
  // Children go first, while watches_, buttons_ and the other members still exist. Left to the
  // base class destructor, they would be destroyed after those members.
  destroyChildren();
  app().removeForm(*this);
  native_.reset();
}

void Form::setCaption(std::string caption) {
  caption_ = std::move(caption);
  // Before the first show there is no native window; the stored value is applied when
  // visibleChanged creates one.
  if (native_) native_->setTitle(caption_);
}

void Form::setBorderStyle(BorderStyle style) {
  borderStyle_ = style;
  if (native_) native_->setFrame(borderStyle_, borderIcons_);
}

void Form::setBorderIcons(BorderIcons icons) {
  borderIcons_ = icons;
  if (native_) native_->setFrame(borderStyle_, borderIcons_);
}

void Form::setIcon(const gfx::Picture& icon) {
  icon_ = icon;
  if (native_) native_->setIcon(icon_);
}

void Form::setOwner(WindowHandle owner) {
  owner_ = owner;
  applyOwner();
}

void Form::applyOwner() {
  if (!native_) return;
  Form* o = app().formFromHandle(owner_);
  // A handle that belongs to no form, or to this form itself, results in no owner window.
  native_->setModalFor(o && o != this ? o->nativeWindow() : nullptr);
}

void Form::centre() {
  const int x = (app().screenWidth() - width()) / 2;
  const int y = (app().screenHeight() - height()) / 2;
  // Sets bounds_ directly, without boundsChanged; visibleChanged passes the geometry on right
  // afterwards. A form 1000 wide on a screen of 800 would start at -100 and is held at 0, keeping
  // its top-left corner on the screen.
  bounds_ = Rect::sized(std::max(x, 0), std::max(y, 0), width(), height());
}

void Form::visibleChanged() {
  if (!visible_) {
    capture_ = pressed_ = nullptr;
    // The native window is hidden but kept, so a later show reuses it.
    if (native_) native_->hide();
    if (onHide) onHide(*this);
    return;
  }
  if (position_ == Position::poScreenCenter) centre();
  if (!native_) {
    native_ = app().backend().createWindow(*this);
    native_->setTitle(caption_);
    native_->setFrame(borderStyle_, borderIcons_);
    if (!icon_.empty()) native_->setIcon(icon_);
  }
  native_->setGeometry(boundsRect());
  applyOwner();
  if (!active_ || !active_->canFocus()) {
    const auto stops = tabStops();
    if (!stops.empty()) setActiveControl(stops.front());
  }
  // While the form is hidden, paintDirty discards the dirty part without drawing it, so showing
  // must mark the whole client area again.
  invalidateRect(clientRect());
  native_->show();
  native_->raise();
  if (onShow) onShow(*this);
}

void Form::boundsChanged() {
  if (native_) native_->setGeometry(boundsRect());
  realign();
  invalidateRect(clientRect());
}

void Form::close() {
  bool canClose = true;
  if (onCloseQuery) onCloseQuery(*this, canClose);
  if (!canClose) return;
  CloseAction action = CloseAction::caHide;
  if (onClose) onClose(*this, action);
  if (action == CloseAction::caNone) return;
  // Set before hide(), so that onHide and the waiting showModal already find the result.
  if (inModalLoop() && modalResult_ == ModalResult::mrNone) modalResult_ = ModalResult::mrCancel;
  hide();
}

// The loop ends on a result or when the form is hidden, and being hidden without a result counts
// as mrCancel. An old result is cleared first, or a second call would end at once. The form must
// stay alive until the call returns, since the loop condition and the steps after it use its
// members.
ModalResult Form::showModal() {
  modalResult_ = ModalResult::mrNone;
  ++modalDepth_;
  app().pushModal(*this);
  show();
  app().pumpUntil([this] { return modalResult_ != ModalResult::mrNone || !visible_; });
  app().popModal(*this);
  --modalDepth_;
  hide();
  return modalResult_ == ModalResult::mrNone ? ModalResult::mrCancel : modalResult_;
}

void Form::setActiveControl(WinControl* control) {
  if (control == active_) return;
  if (control && !control->canFocus()) return;
  WinControl* old = active_;
  active_ = control;
  if (old) old->focusExited();
  // focusExited may move the focus again or destroy the new control, which clears active_. The
  // entry notice is sent only if the control still holds the focus.
  if (active_ == control && control) control->focusEntered();
}

std::vector<WinControl*> Form::tabStops() const {
  std::vector<WinControl*> out;
  collectTabStops(*this, out);
  return out;
}

void Form::selectNext(Direction direction) {
  const auto stops = tabStops();
  if (stops.empty()) return;
  const auto n = static_cast<int>(stops.size());
  const auto at = std::find(stops.begin(), stops.end(), active_);
  int next;
  if (at == stops.end()) {
    next = direction == Direction::forward ? 0 : n - 1;
  } else {
    const int i = static_cast<int>(at - stops.begin());
    // Adding n before subtracting keeps the index from going negative: with 3 stops, going back
    // from 0 gives (0 + 3 - 1) % 3 = 2.
    next = direction == Direction::forward ? (i + 1) % n : (i + n - 1) % n;
  }
  setActiveControl(stops[next]);
}

const gfx::Canvas& Form::surface() const { return const_cast<Form*>(this)->paintTarget(); }

// Paints straight into the native frame when its size matches the form, and then drops the own
// buffer. Otherwise it uses a buffer that is recreated on a size change. Sizes are raised to at
// least 1, so an empty form still has a canvas.
gfx::Canvas& Form::paintTarget() {
  const int w = std::max(width(), 1);
  const int h = std::max(height(), 1);
  if (gfx::Canvas* frame = native_ ? native_->frame() : nullptr; frame && frame->width() == w && frame->height() == h) {
    buffer_.reset();
    return *frame;
  }
  if (!buffer_ || buffer_->width() != w || buffer_->height() != h) buffer_ = std::make_unique<gfx::Canvas>(w, h);
  return *buffer_;
}

void Form::invalidateRect(const Rect& rect) { dirty_ = unite(dirty_, rect.intersected(clientRect())); }

void Form::paintDirty() {
  if (dirty_.empty()) return;
  const Rect r = dirty_;
  dirty_ = {};
  paintNow(r);
}

// Draws back to front within the part: the form's colour, its own paint, windowless children, then
// windowed ones. The result is presented once, after the canvas state is restored.
void Form::paintNow(const Rect& rect) {
  const Rect r = rect.intersected(clientRect());
  if (r.empty() || !visible_ || !native_) return;
  if (painting_) {
    // A paint handler asked for a repaint: do it after this pass.
    invalidateRect(r);
    return;
  }
  painting_ = true;
  gfx::Canvas& c = paintTarget();
  c.save();
  c.clipTo(r);
  // The children the part meets, in creation order: all that this paint visits.
  meeting_.clear();
  for (const auto& child : children())
    if (meets(*child, r)) meeting_.push_back(child.get());
  // Beneath a windowless control that covers the whole part, only what it lets show.
  std::size_t cover = meeting_.size();
  // Searches from the top for the foremost windowless child that covers the whole part. With three
  // windowless children and the middle one covering, child 0 is painted in the narrowed clip and
  // children 1 and 2 in the full part. If none covers, cover stays at the list's size and the
  // first loop paints every windowless child.
  for (std::size_t i = meeting_.size(); i-- > 0;)
    if (!meeting_[i]->isWindowed() && meeting_[i]->boundsRect().intersected(r) == r) {
      cover = i;
      break;
    }
  {
    gfx::CanvasSaver beneath(c);
    if (cover < meeting_.size()) {
      const Control& top = *meeting_[cover];
      // beneathShown works in the covering control's own coordinates, so the part is shifted there
      // and the answer back. For a control at 10,20, a part starting at 15,30 is passed as
      // starting at 5,10.
      c.clipTo(top.beneathShown(r.translated(-top.left(), -top.top())).translated(top.left(), top.top()));
    }
    for (const Rect& part : uncoveredParts(c.clipRect())) c.fillRect(part, color());
    paint(c);
    for (std::size_t i = 0; i < cover; ++i)
      if (!meeting_[i]->isWindowed() && meets(*meeting_[i], c.clipRect())) paintControl(*meeting_[i], c);
  }
  for (std::size_t i = cover; i < meeting_.size(); ++i)
    if (!meeting_[i]->isWindowed()) paintControl(*meeting_[i], c);
  for (Control* child : meeting_)
    if (child->isWindowed()) paintControl(*child, c);
  c.restore();
  c.checkBalanced();
  painting_ = false;
  native_->present(c, r);
  if (dirty_.intersected(r) == dirty_) dirty_ = {};
}

// The form's colour shows only where no opaque windowless child lies over it.
std::vector<Rect> Form::uncoveredParts(const Rect& rect) const {
  std::vector<Rect> parts{rect}, rest;
  for (const Control* child : meeting_) {
    if (child->isWindowed() || child->boundsRect().intersected(rect).empty() || !child->opaque()) continue;
    rest.clear();
    for (const Rect& part : parts) subtract(part, child->boundsRect(), rest);
    parts.swap(rest);
    if (parts.empty()) break;
  }
  return parts;
}

// Windowless children first, in creation order, then the windowed ones above them.
void Form::paintChildren(WinControl& parent, gfx::Canvas& canvas) {
  const Rect clip = canvas.clipRect();
  for (const auto& c : parent.children())
    if (meets(*c, clip) && !c->isWindowed()) paintControl(*c, canvas);
  for (const auto& c : parent.children())
    if (meets(*c, clip) && c->isWindowed()) paintControl(*c, canvas);
}

void Form::paintControl(Control& control, gfx::Canvas& canvas) {
  gfx::CanvasSaver saver(canvas);
  // The origin moves before the clip is set, because clientRect is in the control's own
  // coordinates. The saver undoes both, so the next sibling starts from the parent's state.
  canvas.translate(control.left(), control.top());
  canvas.clipTo(control.clientRect());
  if (canvas.clipRect().empty()) return;
  if (control.isWindowed()) canvas.fillRect(control.clientRect(), control.parent()->color());
  [[maybe_unused]] const int depth = canvas.saveDepth();
  control.paint(canvas);
  assert(canvas.saveDepth() == depth && "a paint left the canvas's clip/origin stack changed");
  if (control.isWindowed()) paintChildren(static_cast<WinControl&>(control), canvas);
}

// With nested modal forms, just the one that modalForm() reports takes input; the outer ones wait.
bool Form::acceptsInput() const {
  const Form* modal = app().modalForm();
  return visible_ && (!modal || modal == this);
}

Control* Form::controlAt(Point pos) const {
  if (!clientRect().contains(pos)) return nullptr;
  return hit(const_cast<Form&>(*this), pos);
}

void Form::deliverMousePress(Point pos, MouseButton button, Modifiers mods, bool doubleClick) {
  if (!acceptsInput()) return;
  // A captured control gets the press wherever the pointer is, so a second button pressed during a
  // drag reaches the same control.
  ControlWatch target(*this, capture_ ? capture_ : controlAt(pos));
  if (!target.get()) return;
  const MouseEvent e{target.get()->fromForm(pos), button, mods, doubleClick};
  if (button == MouseButton::Left) {
    capture_ = pressed_ = target.get();
    pressedDouble_ = doubleClick;
    if (doubleClick) target.get()->doubleClicked();
  }
  // doubleClicked may have destroyed the control, in which case the watch is null.
  if (target.get()) target.get()->mousePressed(e);
}

void Form::deliverMouseRelease(Point pos, MouseButton button, Modifiers mods) {
  const bool left = button == MouseButton::Left;
  if (!acceptsInput()) {
    // A press whose release falls under another form's modal loop must not leave the mouse
    // captured.
    if (left) capture_ = pressed_ = nullptr;
    return;
  }
  ControlWatch target(*this, capture_ ? capture_ : controlAt(pos));
  if (!target.get()) return;
  const MouseEvent e{target.get()->fromForm(pos), button, mods, left && pressedDouble_};
  if (left) {
    // A click needs press and release on the same control, with the pointer still inside it.
    // Dragging out and letting go gives just mouseReleased, and a double click was already
    // reported at the press.
    const bool click = pressed_ == target.get() && !pressedDouble_ && target.get()->clientRect().contains(e.pos);
    // Cleared before clicked(), because the handler may open a modal form and run a nested event
    // loop.
    capture_ = pressed_ = nullptr;
    pressedDouble_ = false;
    if (click) target.get()->clicked();
  }
  if (target.get()) target.get()->mouseReleased(e);
}

void Form::deliverMouseMove(Point pos, Modifiers mods) {
  if (!acceptsInput()) return;
  Control* target = capture_ ? capture_ : controlAt(pos);
  // No watch is needed here, since the control is not touched after the call.
  if (target) target->mouseMoved({target->fromForm(pos), mods});
}

namespace {

// Characters, Enter and Tab are not in the list, so a held letter is typed once and a held Enter
// clicks its button once.
bool repeatable(Key key) {
  switch (key) {
    case Key::Backspace:
    case Key::Delete:
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
    case Key::Home:
    case Key::End:
    case Key::PageUp:
    case Key::PageDown: return true;
    default: return false;
  }
}

}  // namespace

void Form::deliverKey(const KeyEvent& e) {
  if (!acceptsInput() || (e.repeat && !repeatable(e.key))) return;
  WinControl* target = active_ && active_->canFocus() ? active_ : nullptr;
  // Without a focusable active control the form's own keyDown gets the key. A key used there never
  // reaches dialogKey.
  if (target ? target->keyDown(e) : keyDown(e)) return;
  dialogKey(e);
}

void Form::deliverClose() {
  if (acceptsInput()) close();
}

// Only the stored position changes; going through setBounds would send the geometry back to the
// window that has just reported it.
void Form::deliverMoved(Point screenPos) { bounds_ = Rect::sized(screenPos.x, screenPos.y, width(), height()); }

// The first match in enrolment order wins. Visibility is checked for the button and its ancestors
// up to, but not including, the form.
Button* Form::findButton(bool (*pick)(const Button&)) const {
  for (Button* b : buttons_) {
    bool shown = true;
    for (const Control* c = b; c && c != this; c = c->parent()) shown = shown && c->visible();
    if (shown && b->effectivelyEnabled() && pick(*b)) return b;
  }
  return nullptr;
}

bool Form::isButton(const Control* control) const {
  return std::find(buttons_.begin(), buttons_.end(), control) != buttons_.end();
}

bool Form::dialogKey(const KeyEvent& e) {
  switch (e.key) {
    case Key::Tab: selectNext(has(e.mods, Modifiers::shift) ? Direction::backward : Direction::forward); return true;
    case Key::Enter:
      if (Button* b = findButton([](const Button& b) { return b.isDefault(); })) {
        b->click();
        return true;
      }
      return false;
    case Key::Escape:
      if (Button* b = findButton([](const Button& b) { return b.cancel(); })) {
        b->click();
        return true;
      }
      return false;
    default: return false;
  }
}

// Covers the control and everything inside it by walking parent links, so it must be called while
// those links are intact. The focus is dropped without a focusExited call.
void Form::forgetControl(Control& control) {
  if (isWithin(active_, control)) active_ = nullptr;
  if (isWithin(capture_, control)) capture_ = nullptr;
  if (isWithin(pressed_, control)) pressed_ = nullptr;
  for (Control** w : watches_)
    if (isWithin(*w, control)) *w = nullptr;
  std::erase_if(buttons_, [&](Button* b) { return isWithin(b, control); });
}

}  // namespace dm::ui
